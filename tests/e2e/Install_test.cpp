// `cmake --install` into a fresh prefix: the program with its data files in one folder, a link in bin,
// the desktop entry and the icon; the installed program answers on the console.

#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct RRun {
    int code = -1;
    QString out;
};

RRun run(const QString& Program, const QStringList& Arguments) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // the console answers need no display
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(Program, Arguments);
    RRun r;
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Prefix = new QTemporaryDir;
        const RRun r =
            run(QStringLiteral(VX_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(VX_BUILD_DIR),
                                                   QStringLiteral("--prefix"), Prefix->path()});
        InstallOutput = r.out;
        InstallCode = r.code;
    }
    static void TearDownTestSuite() {
        delete Prefix;
        Prefix = nullptr;
    }
    static QString at(const QString& Relative) { return QDir(Prefix->path()).filePath(Relative); }
    // The folder that holds the installed program (where the link in bin points).
    static QString programFolder() {
        return QFileInfo(QFileInfo(at("bin/vellumix")).canonicalFilePath()).absolutePath();
    }

    static inline QTemporaryDir* Prefix = nullptr;
    static inline QString InstallOutput;
    static inline int InstallCode = -1;
};

TEST_F(Installed, ProgramAnswersVersionAndHelpThroughTheLinkInBin) {
    ASSERT_EQ(InstallCode, 0) << InstallOutput.toStdString();
    const QFileInfo link(at("bin/vellumix"));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_TRUE(QFileInfo(link.canonicalFilePath()).isExecutable());

    const RRun version = run(at("bin/vellumix"), {QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("Vellumix " VELLUMIX_VERSION "\n"));

    const RRun help = run(at("bin/vellumix"), {QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Aufruf: vellumix [DATEI]"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("Vellumix.pas"))) << "where the user script goes";
}

TEST_F(Installed, EveryDataFileLiesBesideTheProgramUnchanged) {
    ASSERT_EQ(InstallCode, 0) << InstallOutput.toStdString();
    const QDir data(QStringLiteral(VX_SOURCE_DIR "/data"));
    const QStringList files = data.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile shipped(data.filePath(name));
        QFile installed(QDir(programFolder()).filePath(name));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly)) << name.toStdString() << " is missing";
        EXPECT_EQ(installed.readAll(), shipped.readAll()) << name.toStdString();
    }
}

TEST_F(Installed, DesktopEntryStartsTheProgramWithOurIconForTheRegisteredEndings) {
    ASSERT_EQ(InstallCode, 0) << InstallOutput.toStdString();
    const QString entry = at("share/applications/vellumix.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    // key=value lines of the [Desktop Entry] group.
    QFile raw(entry);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    QMap<QString, QString> keys;
    for (const QByteArray& line : raw.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QStringLiteral("vellumix %f"));
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), QStringLiteral("vellumix"));
    const QStringList types =
        keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char* type :
         {"text/plain", "text/html", "application/x-php", "application/javascript", "text/css",
          "text/x-pascal", "text/x-java", "application/xml", "application/x-shellscript", "text/x-tex",
          "application/x-ruby", "text/vbscript"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;

    const QString icon = at("share/icons/hicolor/scalable/apps/vellumix.svg");
    QFile svg(icon);
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << "the icon named by the entry";
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

} // namespace
