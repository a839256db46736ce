// `make screenshots`: starts the built program on the sample documents, opens its main dialogs with
// the keys a user would press, and saves each window as a PNG picture.
//
//   vellumix-screenshots SAMPLES_FOLDER OUTPUT_FOLDER
//
// Needs an X server (the make target starts Xvfb). Every window is saved once its picture stops
// changing, so late painting never ends up half drawn.

#include "e2e/VellumixInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <cstdio>

namespace {

QString outputFolder;
int failures = 0;

void fail(const QString& What) {
    std::fprintf(stderr, "vellumix-screenshots: %s\n", qPrintable(What));
    ++failures;
}

void save(const QImage& Picture, const char* Name) {
    const QString path = QDir(outputFolder).filePath(QString::fromLatin1(Name));
    if (Picture.isNull() || !Picture.save(path))
        fail(QStringLiteral("%1 nicht gespeichert").arg(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// One dialog: opened with Keys in the main window, brought to the state shown with PageKeys (to the
// dialog), saved, closed with CloseKeys (to the dialog, or to the main window when CloseInMain).
struct RDialogShot {
    const char* file;
    QStringList keys;
    const char* title;
    QStringList closeKeys;
    bool closeInMain = false;
    QStringList pageKeys = {};
};

void shootDialog(TVellumixInstance& App, const RDialogShot& Shot) {
    const QString pattern = QString::fromUtf8(Shot.title);
    const QStringList before = App.Windows(pattern);
    App.Keys(App.MainWindow, Shot.keys);
    const QString dialog = App.WaitForWindow(pattern, before);
    if (dialog.isEmpty()) {
        fail(QStringLiteral("Fenster \"%1\" für %2 erschien nicht")
                 .arg(pattern, QString::fromLatin1(Shot.file)));
        App.Keys(App.MainWindow, {QStringLiteral("Escape")});
        return;
    }
    TVellumixInstance::Focus(dialog);
    if (!Shot.pageKeys.isEmpty()) App.Keys(dialog, Shot.pageKeys);
    save(TVellumixInstance::GrabStable(dialog), Shot.file);
    App.Keys(Shot.closeInMain ? App.MainWindow : dialog, Shot.closeKeys);
    if (!WaitUntil([&] { return !App.Windows(pattern).contains(dialog); }, 10000))
        fail(QStringLiteral("Fenster \"%1\" schloss sich nicht").arg(pattern));
}

// A menu of the main window, opened with its Alt key: the picture covers the window and the menu.
void shootMenu(TVellumixInstance& App, const char* File, const QString& AltKey) {
    const QStringList before = App.Windows(QStringLiteral(".*"));
    App.Keys(App.MainWindow, {AltKey});
    const QString menu = App.WaitForWindow(QStringLiteral(".*"), before);
    if (menu.isEmpty()) {
        fail(QStringLiteral("Menü für %1 erschien nicht").arg(QString::fromLatin1(File)));
        return;
    }
    const QRect menus = TVellumixInstance::Geometry(menu);
    save(TVellumixInstance::GrabStable(App.MainWindow, menus), File);
    App.Keys(App.MainWindow, {QStringLiteral("Escape"), QStringLiteral("Escape")});
}

bool start(TVellumixInstance& App, const QString& Document) {
    if (App.Start({Document}) && App.WaitForTitle(QRegularExpression::escape(QFileInfo(Document).fileName())))
        return TVellumixInstance::Focus(App.MainWindow);
    fail(QStringLiteral("Vellumix startete nicht auf %1: %2").arg(Document, App.Error()));
    return false;
}

// A picture for the image map sample, drawn here so the repository needs no binary file.
void drawSamplePicture(const QString& Path) {
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(QColor(0xE8, 0xF0, 0xF8));
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x4A, 0x90, 0xC0));
    p.drawRect(20, 30, 120, 80);
    p.setBrush(QColor(0xE0, 0x70, 0x40));
    p.drawEllipse(QPoint(230, 110), 60, 60);
    p.end();
    picture.save(Path);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: vellumix-screenshots BEISPIELORDNER ZIELORDNER\n");
        return 2;
    }
    const QDir samples(QString::fromLocal8Bit(argv[1]));
    outputFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outputFolder);
    // The pointer waits in the screen's corner, off every window, so that no control shows its hover
    // state in a picture.
    RunXdotool({QStringLiteral("mousemove"), QStringLiteral("9999"), QStringLiteral("9999")});

    {
        // A web page: the main window, its menus and the dialogs for web authors.
        TVellumixInstance App;
        for (const QString& name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), App.DocumentPath(name));
        drawSamplePicture(App.DocumentPath(QStringLiteral("karte.png")));
        if (start(App, App.DocumentPath(QStringLiteral("index.html")))) {
            save(TVellumixInstance::GrabStable(App.MainWindow), "hauptfenster-html.png");
            shootMenu(App, "menue-datei.png", QStringLiteral("alt+d"));
            shootMenu(App, "menue-bearbeiten.png", QStringLiteral("alt+b"));
            shootMenu(App, "menue-tools.png", QStringLiteral("alt+t"));
            const QStringList esc{QStringLiteral("Escape")};
            const RDialogShot shots[] = {
                {"suchen.png", {QStringLiteral("ctrl+f")}, "^Suchen", esc},
                {"ersetzen.png", {QStringLiteral("ctrl+r")}, "^Suchen", esc},
                {"farbe.png", {QStringLiteral("ctrl+shift+c")}, "^Farbe", esc},
                {"zeichentabelle.png",
                 {QStringLiteral("ctrl+e")},
                 "^Zeichentabelle",
                 {QStringLiteral("ctrl+e")},
                 true},
                {"meta-angabe.png", {QStringLiteral("ctrl+shift+m")}, "^Meta-Angabe", esc},
                {"html-geruest.png", {QStringLiteral("ctrl+shift+n")}, "^HTML-Ger", esc},
                {"verzeichnis-listing.png",
                 {QStringLiteral("alt+t"), QStringLiteral("v")},
                 "^Verzeichnis-Listing",
                 esc},
                {"lineal.png", {QStringLiteral("ctrl+shift+r")}, "Lineal$", esc},
                // Printing: "Seiteneinstellungen..." and "Druckvorschau..." in the File menu.
                {"seiteneinstellungen.png",
                 {QStringLiteral("alt+d"), QStringLiteral("t")},
                 "^Seiteneinstellungen",
                 esc},
                {"kopf-fusszeilen.png",
                 {QStringLiteral("alt+d"), QStringLiteral("t")},
                 "^Seiteneinstellungen",
                 esc,
                 false,
                 {QStringLiteral("ctrl+Tab")}},
                {"druckvorschau.png", {QStringLiteral("alt+d"), QStringLiteral("r")}, "^Druckvorschau", esc},
            };
            for (const RDialogShot& shot : shots)
                shootDialog(App, shot);
            // Closing a changed document asks first; an unnamed one, so that no local folder shows.
            App.Keys(App.MainWindow, {QStringLiteral("ctrl+n")});
            App.WaitForTitle(QStringLiteral("^Vellumix"));
            App.Type(App.MainWindow, QStringLiteral("x"));
            shootDialog(App, {"frage-speichern.png", {QStringLiteral("alt+F4")}, "^Warnung$", esc});
        }
    }
    {
        // The image map editor on a map that names its picture.
        TVellumixInstance App;
        for (const QString& name : samples.entryList(QDir::Files))
            QFile::copy(samples.filePath(name), App.DocumentPath(name));
        drawSamplePicture(App.DocumentPath(QStringLiteral("karte.png")));
        if (start(App, App.DocumentPath(QStringLiteral("karte.html")))) {
            App.Keys(App.MainWindow, {QStringLiteral("ctrl+a")});
            shootDialog(App, {"imagemap.png",
                              {QStringLiteral("alt+t"), QStringLiteral("i")},
                              "^ImageMap",
                              {QStringLiteral("Escape")}});
        }
    }
    {
        // A Pascal unit with its procedure list.
        TVellumixInstance App;
        QFile::copy(samples.filePath(QStringLiteral("Werkzeuge.pas")),
                    App.DocumentPath(QStringLiteral("Werkzeuge.pas")));
        if (start(App, App.DocumentPath(QStringLiteral("Werkzeuge.pas")))) {
            save(TVellumixInstance::GrabStable(App.MainWindow), "hauptfenster-pascal.png");
            shootDialog(App, {"prozedurliste.png",
                              {QStringLiteral("ctrl+g")},
                              "^Prozeduren-Liste",
                              {QStringLiteral("Escape")}});
        }
    }
    {
        // The output panel: a console run checks a Pascal file; its messages name their lines, and F8
        // goes to the first one. The user script of this run starts the run.
        TVellumixInstance App;
        const QString scriptFolder = QDir(App.ConfigHome()).filePath(QStringLiteral("org.vellumix/Vellumix"));
        QDir().mkpath(scriptFolder);
        // The checker is found on the search path, as an installed one would be.
        const QString programs = QFileInfo(TVellumixInstance::ProgramPath()).absolutePath();
        qputenv("PATH", (programs + QLatin1Char(':') + qEnvironmentVariable("PATH")).toLocal8Bit());
        WriteFileBytes(
            QDir(scriptFolder).filePath(QStringLiteral("Vellumix.pas")),
            QStringLiteral("procedure Check;\n"
                           "begin\n"
                           "  Editor.RunConsoleApp('/bin/sh -c \"vellumix-script --check fehler.pas; "
                           "grep -Hn Result fehler.pas; printf ''\\033[32mfertig\\033[0m\\n''\"');\n"
                           "end;\n"
                           "begin\n"
                           "  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\n"
                           "  Editor.RegisterScript('ScriptsMenu', 'Prüfen', 'Strg+Umsch+J', 'Check');\n"
                           "end.\n")
                .toUtf8());
        QFile::copy(samples.filePath(QStringLiteral("fehler.pas")),
                    App.DocumentPath(QStringLiteral("fehler.pas")));
        if (start(App, App.DocumentPath(QStringLiteral("fehler.pas")))) {
            App.Keys(App.MainWindow, {QStringLiteral("ctrl+shift+j")});
            // The run has ended once the final line (the last text of the panel) is there: the panel
            // then shows more than four lines of text.
            QList<QPair<int, int>> bands;
            if (!WaitUntil([&] {
                    bands = TVellumixInstance::OutputTextBands(TVellumixInstance::GrabStable(App.MainWindow));
                    return bands.size() >= 2 && bands.last().first - bands.first().first > 60;
                }))
                fail(QStringLiteral("Die Ausgabe erschien nicht"));
            App.Keys(App.MainWindow, {QStringLiteral("F8")});
            save(TVellumixInstance::GrabStable(App.MainWindow), "ausgabe.png");
        }
    }
    for (const char* name : {"stil.css", "skript.js"}) {
        // More syntaxes in the main window.
        TVellumixInstance App;
        const QString file = QString::fromLatin1(name);
        QFile::copy(samples.filePath(file), App.DocumentPath(file));
        if (start(App, App.DocumentPath(file)))
            save(TVellumixInstance::GrabStable(App.MainWindow),
                 qPrintable(QStringLiteral("hauptfenster-%1.png").arg(QFileInfo(file).suffix())));
    }
    return failures == 0 ? 0 : 1;
}
