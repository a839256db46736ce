/*
 * Tests RecoveryFolder, which returns the recovery folder below the XDG state home, falling back
 * to HOME/.local/state when XDG_STATE_HOME is not absolute. The tests check that the folder and
 * its parent end with mode 0700, are narrowed back after being widened, and are refused with an
 * error text when the folder belongs to another user or is a plain file. TStateHome swaps both
 * variables for one test, and modeOf reads the resulting permission bits.
 */
#include "platform/StateFolder.h"
#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Keeps the set-id and sticky bits too, so only exactly 0700 matches; a path that stat cannot
// reach reads as 0, which never equals 0700.
unsigned modeOf(const QString& Path) {
    struct stat s {};
    return ::stat(QFile::encodeName(Path).constData(), &s) == 0 ? unsigned(s.st_mode & 07777) : 0u;
}

// Points XDG_STATE_HOME (and HOME) somewhere else for the life of the object.
class TStateHome {
public:
    // Both old values are read before anything is set, so the destructor puts back what was there
    // before the test.
    TStateHome(const QByteArray& State, const QByteArray& Home)
        : FState(qgetenv("XDG_STATE_HOME")), FHome(qgetenv("HOME")) {
        qputenv("XDG_STATE_HOME", State);
        qputenv("HOME", Home);
    }
    ~TStateHome() {
        qputenv("XDG_STATE_HOME", FState);
        qputenv("HOME", FHome);
    }

private:
    QByteArray FState, FHome;
};
} // namespace

TEST(StateFolder, TheRecoveryFolderIsMadeForThisUserOnly) {
    QTemporaryDir root;
    // HOME and the state home both lie inside the temporary folder, so the expected path is
    // root/state/vellumix/recovery.
    TStateHome env(QFile::encodeName(root.filePath(QStringLiteral("state"))), QFile::encodeName(root.path()));
    QString error;
    const QString folder = RecoveryFolder(&error);
    EXPECT_EQ(folder, root.filePath(QStringLiteral("state/vellumix/recovery")));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(root.filePath(QStringLiteral("state/vellumix"))), 0700u);
    // Opened up by someone: narrowed again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // Called without an error pointer; the same path comes back and the 0755 set above is 0700
    // again.
    EXPECT_EQ(RecoveryFolder(), folder);
    EXPECT_EQ(modeOf(folder), 0700u);
}

TEST(StateFolder, ARelativeStateHomeCountsAsUnset) {
    QTemporaryDir root;
    // "relativ/state" has no leading slash and is ignored, so the folder goes below HOME instead.
    TStateHome env("relativ/state", QFile::encodeName(root.path()));
    EXPECT_EQ(RecoveryFolder(), root.filePath(QStringLiteral(".local/state/vellumix/recovery")));
}

TEST(StateFolder, AFolderOfAnotherUserOrAFileInItsPlaceIsRefused) {
    QTemporaryDir root;
    TStateHome env(QFile::encodeName(root.path()), QFile::encodeName(root.path()));
    // The folder exists before RecoveryFolder runs, so the ownership check, not the creation,
    // decides.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("vellumix/recovery")));
    // We run as root: the folder goes to nobody.
    ASSERT_EQ(::chown(QFile::encodeName(root.filePath(QStringLiteral("vellumix/recovery"))).constData(),
                      65534, 65534),
              0);
    QString error;
    // A refusal returns an empty path and an error that starts by quoting the folder.
    EXPECT_EQ(RecoveryFolder(&error), QString());
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("Ordner \"") + root.filePath(QStringLiteral("vellumix/recovery"))))
        << error.toStdString();
    ASSERT_TRUE(QDir(root.filePath(QStringLiteral("vellumix/recovery"))).removeRecursively());
    // The directory is replaced by an empty file of the same name, which is refused with another
    // message.
    QFile file(root.filePath(QStringLiteral("vellumix/recovery")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(RecoveryFolder(&error), QString());
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht verwendet werden"))) << error.toStdString();
}
