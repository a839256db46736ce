// The installed program, two ways: `cmake --install` into a fresh prefix, and the Debian package
// unpacked with `dpkg -x` into a fresh root (prefix <root>/usr). Both give the programs with their data
// files in one folder, links in bin, the desktop entry, MIME types, icon and copyright file; the
// installed programs answer on the console. The package's control fields are checked with dpkg-deb,
// and on a throwaway machine (as root, VELLUMIX_TEST_APT_INSTALL=1) the package is installed with
// apt-get, started and purged again.

#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Installs the program into a fresh temporary root for each test, either with `cmake --install`
// from the build folder or by unpacking the package with `dpkg -x`, then checks the installed
// files and runs the installed programs on the console. Every child process goes through run(),
// and each result lands in an RRun: the exit code stays -1 unless the process ended normally
// within its time, and out holds standard output followed by standard error. The Installed fixture
// does the install in SetUp, and at() and programFolder() locate files under the chosen prefix.
// The two DebPackage tests need no install; one reads control fields with dpkg-deb, the other
// installs with apt-get and purges again through a guard that also purges on early exit.
struct RRun {
    int code = -1;
    QString out;
};

// TimeoutMs defaults to two minutes; apt-get calls pass five. Output is read only after the wait,
// so a program that never starts gives code -1 and an empty text.
RRun run(const QString& Program, const QStringList& Arguments, int TimeoutMs = 120000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY")); // the console answers need no display
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Keeps dpkg and apt-get from stopping on a debconf question when no one can answer it.
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    p.setProcessEnvironment(env);
    p.start(Program, Arguments);
    RRun r;
    // A timeout or a crash both leave code at -1, so every `code == 0` check fails on either.
    if (p.waitForFinished(TimeoutMs) && p.exitStatus() == QProcess::NormalExit) r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return r;
}

// An unreadable or missing file reads as empty, so callers that must tell the two apart check
// existence first, as the data file test does.
QByteArray readAll(const QString& Path) {
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A script that shows the engine runs: the checker prints what the script shows.
constexpr const char* helloScript = "begin\n  Tools.ShowMessage('Hallo ' + IntToStr(6 * 7));\nend.\n";

// Chooses the install route of the parameterised tests; PrintTo gives gtest a readable name for
// the value in failure messages.
enum class TFrom { CMakeInstall, DebPackage };
void PrintTo(TFrom From, std::ostream* Os) {
    *Os << (From == TFrom::CMakeInstall ? "cmake --install" : "dpkg -x");
}

// gtest makes a new fixture for every test, so each test installs afresh into its own
// QTemporaryDir, which is removed with the fixture.
class Installed : public ::testing::TestWithParam<TFrom> {
protected:
    void SetUp() override {
        ASSERT_TRUE(Root.isValid());
        RRun r;
        if (GetParam() == TFrom::CMakeInstall) {
            Prefix = Root.path();
            r = run(QStringLiteral(VX_CMAKE_COMMAND),
                    {QStringLiteral("--install"), QStringLiteral(VX_BUILD_DIR), QStringLiteral("--prefix"),
                     Prefix});
        } else {
            // The package's paths start with usr, so after unpacking into Root the prefix is
            // Root/usr, the same layout the cmake route gives directly in Root.
            Prefix = QDir(Root.path()).filePath(QStringLiteral("usr"));
            r = run(QStringLiteral("dpkg"),
                    {QStringLiteral("-x"), QStringLiteral(VX_PACKAGE_FILE), Root.path()});
        }
        // An ASSERT failure in SetUp skips the test body, so no test runs on a broken install.
        ASSERT_EQ(r.code, 0) << r.out.toStdString();
    }
    QString at(const QString& Relative) const { return QDir(Prefix).filePath(Relative); }
    // The folder that holds the installed program (where the link in bin points).
    QString programFolder() const {
        // canonicalFilePath follows the link in bin to the real program, and absolutePath takes
        // its folder, where the data files and the script checker must lie.
        return QFileInfo(QFileInfo(at("bin/vellumix")).canonicalFilePath()).absolutePath();
    }

    QTemporaryDir Root;
    QString Prefix;
};

TEST_P(Installed, ProgramAnswersVersionAndHelpThroughTheLinkInBin) {
    const QFileInfo link(at("bin/vellumix"));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_TRUE(QFileInfo(link.canonicalFilePath()).isExecutable());
    // Both sides are canonical, so this still holds if lib/vellumix is itself reached through a
    // link.
    EXPECT_EQ(programFolder(), QFileInfo(at("lib/vellumix")).canonicalFilePath());

    const RRun version = run(at("bin/vellumix"), {QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    // Standard error is appended to the output, so this exact match also proves nothing else was
    // printed.
    EXPECT_EQ(version.out, QStringLiteral("Vellumix " VELLUMIX_VERSION "\n"));

    const RRun help = run(at("bin/vellumix"), {QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Aufruf: vellumix [DATEI]"))) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("Vellumix.pas"))) << "where the user script goes";
}

TEST_P(Installed, ScriptCheckerRunsThroughTheLinkInBinAndAcceptsTheShippedScript) {
    const QFileInfo link(at("bin/vellumix-script"));
    ASSERT_TRUE(link.isSymLink());
    EXPECT_EQ(QFileInfo(link.canonicalFilePath()).absolutePath(), programFolder());

    // The shipped script is checked where the program itself finds it, beside the program.
    const RRun check =
        run(at("bin/vellumix-script"),
            {QStringLiteral("--check"), QDir(programFolder()).filePath(QStringLiteral("Vellumix.pas"))});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();

    const QString script = QDir(Root.path()).filePath(QStringLiteral("hallo.pas"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(helloScript);
    f.close();
    // Without --check the script is run; 6 * 7 gives 42, so the expected output is "Hallo 42" and
    // a newline.
    const RRun hello = run(at("bin/vellumix-script"), {script});
    EXPECT_EQ(hello.code, 0);
    EXPECT_EQ(hello.out, QStringLiteral("Hallo 42\n"));
}

TEST_P(Installed, EveryDataFileLiesBesideTheProgramUnchanged) {
    const QDir data(QStringLiteral(VX_SOURCE_DIR "/data"));
    // Only plain files of the source data folder are listed; subfolders and their contents are not
    // compared.
    const QStringList files = data.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const QString installed = QDir(programFolder()).filePath(name);
        ASSERT_TRUE(QFileInfo::exists(installed)) << name.toStdString() << " is missing";
        EXPECT_EQ(readAll(installed), readAll(data.filePath(name))) << name.toStdString();
    }
}

TEST_P(Installed, DesktopEntryStartsTheProgramWithOurIconForTheRegisteredEndings) {
    const QString entry = at("share/applications/vellumix.desktop");
    ASSERT_TRUE(QFileInfo::exists(entry));
    // key=value lines of the [Desktop Entry] group.
    QMap<QString, QString> keys;
    // Lines without "=", like the group header, are skipped; a key that appears again later
    // replaces the earlier value in the map.
    for (const QByteArray& line : readAll(entry).split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    EXPECT_EQ(keys.value(QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(keys.value(QStringLiteral("Exec")), QStringLiteral("vellumix %f"));
    EXPECT_EQ(keys.value(QStringLiteral("Icon")), QStringLiteral("vellumix"));
    // The list ends with ";", and SkipEmptyParts drops the empty piece after it.
    const QStringList types =
        keys.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const char* type :
         {"text/plain", "text/html", "application/x-php", "application/javascript", "text/css",
          "text/x-pascal", "text/x-java", "application/xml", "application/x-shellscript", "text/x-tex",
          "application/x-ruby", "text/vbscript"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;

    // The types we define for endings the desktop does not know are offered to Vellumix as well.
    const QByteArray mime = readAll(at("share/mime/packages/vellumix.xml"));
    ASSERT_TRUE(mime.contains("<mime-info")) << "the MIME types of the package";
    QStringList defined;
    const QRegularExpression typeAttribute(QStringLiteral("<mime-type type=\"([^\"]+)\""));
    // Collects every type defined in the package's MIME file; each one must also be listed in the
    // desktop entry's MimeType.
    for (auto it = typeAttribute.globalMatch(QString::fromUtf8(mime)); it.hasNext();)
        defined << it.next().captured(1);
    EXPECT_TRUE(defined.contains(QStringLiteral("text/x-delphi-form"))) << defined.join(' ').toStdString();
    for (const QString& type : defined)
        EXPECT_TRUE(types.contains(type)) << type.toStdString();

    const QString icon = at("share/icons/hicolor/scalable/apps/vellumix.svg");
    EXPECT_TRUE(readAll(icon).contains("<svg")) << "the icon named by the entry";
}

TEST_P(Installed, CopyrightFileIsInTheDocumentationFolder) {
    const QByteArray copyright = readAll(at("share/doc/vellumix/copyright"));
    EXPECT_TRUE(
        copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/"));
    // The newlines on both sides make this match a whole line, not part of another field.
    EXPECT_TRUE(copyright.contains("\nUpstream-Name: Vellumix\n"));
    EXPECT_TRUE(copyright.contains("\nLicense: ")) << copyright.toStdString();
}

INSTANTIATE_TEST_SUITE_P(From, Installed, ::testing::Values(TFrom::CMakeInstall, TFrom::DebPackage),
                         [](const ::testing::TestParamInfo<TFrom>& Info) {
                             return Info.param == TFrom::CMakeInstall ? "CMakeInstall" : "DebPackage";
                         });

TEST(DebPackage, ControlFieldsNameTheProgramItsVersionArchitectureAndLibraries) {
    const QString deb = QStringLiteral(VX_PACKAGE_FILE);
    // `dpkg-deb -f` prints just the value of the named field; trimmed() removes the trailing
    // newline before comparing.
    const auto field = [&](const char* Name) {
        return run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb, QString::fromLatin1(Name)})
            .out.trimmed();
    };
    const QString architecture =
        run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")}).out.trimmed();
    ASSERT_FALSE(architecture.isEmpty());
    // The file name is built from the version and the host architecture: with "amd64" from dpkg it
    // must read vellumix_VERSION_amd64.deb, with VERSION the value of VELLUMIX_VERSION.
    EXPECT_EQ(QFileInfo(deb).fileName(),
              QStringLiteral("vellumix_" VELLUMIX_VERSION "_%1.deb").arg(architecture));
    EXPECT_EQ(field("Package"), QStringLiteral("vellumix"));
    EXPECT_EQ(field("Version"), QStringLiteral(VELLUMIX_VERSION));
    EXPECT_EQ(field("Architecture"), architecture);
    // Worked out from the programs' libraries, so the Qt and QScintilla packages are named.
    const QString depends = field("Depends");
    // contains() is a substring test, so "libqscintilla2-qt6-" and "libicu" accept any suffix the
    // real package names carry.
    for (const char* library : {"libqt6core6", "libqt6widgets6", "libqt6printsupport6", "libqscintilla2-qt6-",
                                "libicu", "qt6-translations-l10n", "libhunspell"})
        EXPECT_TRUE(depends.contains(QString::fromLatin1(library)))
            << library << " in: " << depends.toStdString();
    // The dictionaries are recommended: without them the program runs and says so.
    const QString recommends = field("Recommends");
    for (const char* dictionary : {"hunspell-de-de", "hunspell-de-at", "hunspell-de-ch", "hunspell-en-us"})
        EXPECT_TRUE(recommends.contains(QString::fromLatin1(dictionary)))
            << dictionary << " in: " << recommends.toStdString();
    // A summary line, then an English and a German paragraph.
    const QString description = field("Description");
    EXPECT_TRUE(description.startsWith(QStringLiteral("German-language text editor")))
        << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("Texteditor für Programmierer")))
        << description.toStdString();
}

// Installs the package on this machine for real: only on a throwaway machine (CI), as root.
TEST(DebPackage, InstallsWithAptStartsAndPurgesWithoutLeftovers) {
    if (geteuid() != 0 || qgetenv("VELLUMIX_TEST_APT_INSTALL") != "1")
        GTEST_SKIP() << "only as root with VELLUMIX_TEST_APT_INSTALL=1 (it installs into /usr)";
    const auto installed = [] {
        // The format prints only the status; "install ok installed" shows only when the package is
        // fully installed, so an unknown package gives false.
        return run(QStringLiteral("dpkg-query"),
                   {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("vellumix")})
            .out.contains(QStringLiteral("install ok installed"));
    };
    // The test ends with a purge, so it refuses to start when a vellumix package is already
    // present.
    ASSERT_FALSE(installed()) << "a vellumix package is installed already; the test would remove it";
    const QStringList apt = {QStringLiteral("-y"), QStringLiteral("-o"),
                             QStringLiteral("DPkg::Lock::Timeout=120")};
    const auto purge = [&] {
        return run(QStringLiteral("apt-get"), apt + QStringList{"purge", "vellumix"}, 300000);
    };
    // If a failed ASSERT returns early, the destructor still purges the package; the guard is
    // disarmed before the explicit purge so it runs only once.
    struct TPurgeAtEnd {
        std::function<RRun()> Purge;
        bool Armed = true;
        ~TPurgeAtEnd() {
            if (Armed) Purge();
        }
    } purgeAtEnd{purge};

    // Without the recommended packages, so the purge leaves the machine's packages as they were.
    const RRun install =
        run(QStringLiteral("apt-get"),
            apt + QStringList{"install", "--no-install-recommends", VX_PACKAGE_FILE}, 300000);
    ASSERT_EQ(install.code, 0) << install.out.toStdString();
    ASSERT_TRUE(installed());
    // The package's file list is taken while it is installed; after the purge every path on it is
    // checked for leftovers.
    const QStringList files = run(QStringLiteral("dpkg"), {QStringLiteral("-L"), QStringLiteral("vellumix")})
                                  .out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(files.contains(QStringLiteral("/usr/bin/vellumix"))) << files.join(' ').toStdString();

    const RRun version = run(QStringLiteral("/usr/bin/vellumix"), {QStringLiteral("--version")});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, QStringLiteral("Vellumix " VELLUMIX_VERSION "\n"));
    const RRun check = run(QStringLiteral("/usr/bin/vellumix-script"),
                           {QStringLiteral("--check"), QStringLiteral("/usr/lib/vellumix/Vellumix.pas")});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();

    purgeAtEnd.Armed = false;
    const RRun purged = purge();
    ASSERT_EQ(purged.code, 0) << purged.out.toStdString();
    EXPECT_FALSE(installed());
    // Every file and folder of ours is gone; folders shared with other packages (/usr/bin, ...) stay.
    for (const QString& path : files) {
        const QFileInfo left(path);
        if (left.isDir() && !path.contains(QStringLiteral("vellumix"))) continue;
        // isSymLink catches a dangling link, which exists() reports as missing.
        EXPECT_FALSE(left.exists() || left.isSymLink()) << path.toStdString();
    }
}

} // namespace
