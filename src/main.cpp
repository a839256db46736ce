// Program entry: the application titled "Vellumix", German throughout, one main window.

#include "common/ShortcutText.h"
#include "platform/NativeFileName.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <string_view>

namespace {
// Answers "--version" and "--help" on the console before any window or display is needed; true when
// the program should end then.
bool AnswerConsoleOptions(int argc, char* argv[]) {
    if (argc != 2) return false;
    const std::string_view option = argv[1];
    if (option == "--version") {
        std::printf("Vellumix %s\n", VELLUMIX_VERSION);
        return true;
    }
    if (option == "--help" || option == "-h") {
        std::printf(
            "Aufruf: vellumix [DATEI]\n"
            "       vellumix DATEI:ZEILE[:SPALTE]\n"
            "       vellumix '*highlighter*'\n"
            "       vellumix --version | --help\n"
            "\n"
            "Vellumix ist ein Texteditor für Programmierer und Web-Autoren; jedes Fenster bearbeitet\n"
            "eine Datei.\n"
            "\n"
            "  DATEI            die Datei öffnen (eine fehlende Datei entsteht beim ersten Speichern)\n"
            "  DATEI:ZEILE[:SPALTE]\n"
            "                   die Datei öffnen, die Schreibmarke in dieser Zeile und Spalte\n"
            "                   (beide ab 1); gibt es eine Datei mit dem ganzen Namen, wird sie geöffnet\n"
            "  '*highlighter*'  die Liste der verfügbaren Syntaxen zeigen\n"
            "  --version        die Version ausgeben\n"
            "  --help, -h       diese Hilfe ausgeben\n"
            "\n"
            "Das Benutzer-Script Vellumix.pas und die Batch-Datei Vellumix.sh werden in diesen Ordnern\n"
            "gesucht, der erste Fund gilt ($XDG_CONFIG_HOME ist meist ~/.config):\n"
            "  $XDG_CONFIG_HOME/org.vellumix/Vellumix/   $XDG_CONFIG_HOME/org.vellumix/\n"
            "  $XDG_CONFIG_HOME/Vellumix/                $XDG_CONFIG_HOME/\n"
            "  <Dokumente>/Vellumix/                     <Dokumente>/\n"
            "  der Ordner des Programms\n");
        return true;
    }
    return false;
}
} // namespace

int main(int argc, char* argv[]) {
    if (AnswerConsoleOptions(argc, argv)) return 0;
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
    // Qt has taken its own options out of argv; a file name keeps its bytes, UTF-8 or not.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FileNameFromNative(argv[i]);
    form.OpenCommandLine(arguments);

    // `make run` on a machine without a display: show that the editor comes up, then end.
    const QString screenshot = qEnvironmentVariable("VELLUMIX_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QTimer::singleShot(1500, &form, [&form, screenshot] {
            const QPixmap shot = form.grab();
            if (shot.save(screenshot))
                std::printf("%s\n", qPrintable(QDir::toNativeSeparators(screenshot)));
            else
                std::fprintf(stderr, "Bildschirmfoto konnte nicht gespeichert werden: %s\n",
                             qPrintable(screenshot));
            QApplication::exit(0);
        });
    }
    return app.exec();
}
