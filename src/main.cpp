// Program entry: the application titled "Vellumix", German throughout, one main window.

#include "common/ShortcutText.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumix"));
    QApplication::setApplicationVersion(QStringLiteral(VELLUMIX_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/vellumix/vellumix.svg")));

    // Qt's own dialogs and buttons speak German, and shortcuts read "Strg+", "Umsch+".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto* qtTranslator = new QTranslator(&app);
    if (qtTranslator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTranslator);
    InstallGermanShortcutNames(&app);

    TMainForm form;
    form.show();
    form.OpenCommandLine(app.arguments().mid(1));

    // `make run` on a machine without a display: show that the editor comes up, then end.
    const QString screenshot = qEnvironmentVariable("VELLUMIX_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1500, &form, [&form, screenshot] {
            const QPixmap shot = form.grab();
            if (shot.save(screenshot))
                std::printf("%s\n", qPrintable(QDir::toNativeSeparators(screenshot)));
            else
                std::fprintf(stderr, "Bildschirmfoto konnte nicht gespeichert werden: %s\n", qPrintable(screenshot));
            QApplication::exit(0);
        });
    }
    return app.exec();
}
