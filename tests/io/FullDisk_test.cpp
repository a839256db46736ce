// A really full disk: a file system of 1 MiB in memory, mounted where the system allows it (as root).
// Saving and backups through the window's menu entries.

#include "IOWindow.h"
#include "io/uIO.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Mounts a 1 MiB tmpfs at the folder "klein" so that writes run out of room for real. The tests
// are skipped where mounting is not permitted.
class FullDiskTest : public IOWindowTest {
protected:
    void SetUp() override {
        IOWindowTest::SetUp();
        folder = path("klein");
        ASSERT_TRUE(QDir().mkpath(folder));
        // MS_NOSUID and MS_NODEV restrict the mount. "size=1m" caps it at 1 MiB, which the byte
        // counts in fill are worked against.
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=1m") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (" << std::strerror(errno)
                         << "); the full disk is tested through the file size limit instead";
        mounted = true;
    }
    // The base fixture is torn down first, closing the window. MNT_DETACH then unmounts lazily, so
    // the mount goes even if something still holds it open.
    void TearDown() override {
        IOWindowTest::TearDown();
        if (mounted) ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    }
    QString file(const QString& Name) const { return folder + "/" + Name; }
    // A document of Size bytes, and ballast that leaves about 220 KiB free.
    QByteArray fill(const QString& Name, qsizetype Size) {
        QByteArray bytes;
        while (bytes.size() < Size)
            bytes += "Zeile " + QByteArray::number(bytes.size()) + " mit etwas Text\n";
        write("klein/" + Name, bytes);
        write("klein/ballast", QByteArray(1024 * 1024 - Size - 220 * 1024, 'b'));
        return bytes;
    }
    static ino_t inodeOf(const QString& Path) {
        // Zero-initialised, so a failed stat yields inode 0.
        struct stat s {};
        ::stat(QFile::encodeName(Path).constData(), &s);
        return s.st_ino;
    }
    // Hidden files are included, so a leftover temporary dot-file from a failed save would show up
    // in the comparison.
    QStringList entries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

    QString folder;
    bool mounted = false;
};
} // namespace

TEST_F(FullDiskTest, SavingOnAFullDiskKeepsTheFileAndTheDocumentAndSaysWhy) {
    struct TCase {
        const char* Name;
        bool HardLink; // another name for the file: written in place, with the copy aside elsewhere
    } cases[] = {{"written beside and renamed", false}, {"written in place", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ::unlink(QFile::encodeName(file("zweiter.txt")).constData());
        // Rewrites both the document and the ballast, restoring about 220 KiB of free room for
        // each case.
        const QByteArray original = fill("doc.txt", 400 * 1024);
        if (c.HardLink) {
            ASSERT_EQ(::link(QFile::encodeName(file("doc.txt")), QFile::encodeName(file("zweiter.txt"))), 0);
        }
        const QStringList before = entries();
        form->IO()->OpenFile(file("doc.txt"));
        // 300 KiB more than there was: more than the free room, in either way of writing.
        form->SynEdit->SetSelText(QString(300 * 1024, QLatin1Char('x')));
        prompts.Asked.clear();
        click("SaveMenu");

        // Exactly one prompt, an error naming the file and the lack of space.
        ASSERT_EQ(prompts.Asked.size(), 1);
        EXPECT_EQ(prompts.Asked[0].Type, mtError);
        EXPECT_EQ(prompts.Asked[0].Text, "Datei \"" + file("doc.txt") +
                                             "\" kann nicht erstellt werden. Auf dem Datenträger ist nicht "
                                             "genug Platz.");
        // The file keeps its old bytes and the folder its old entries, so a failed save leaves no
        // partial or temporary file. The document stays modified, with the asterisk in the title
        // and the same file name.
        EXPECT_TRUE(read("klein/doc.txt") == original);
        EXPECT_EQ(entries(), before);
        EXPECT_TRUE(form->SynEdit->Document().Modified());
        EXPECT_EQ(form->windowTitle(), "doc.txt* - Vellumix 1.0.0");
        EXPECT_EQ(share.FileName(), file("doc.txt"));

        // Closing still asks about the changes.
        prompts.Asked.clear();
        // The close query returns false, and the first prompt asks whether to save the changes.
        EXPECT_FALSE(form->FormCloseQuery());
        ASSERT_FALSE(prompts.Asked.isEmpty());
        EXPECT_TRUE(prompts.Asked[0].Text.endsWith("Änderungen speichern?"));
        // Cleared so the next case can reopen the file without this document's changes pending.
        form->SynEdit->Document().SetModified(false);
    }
}

// Code 28 is the system's no-space error. The message names the backup copy, not the source, and
// afterwards only ballast and doc.txt remain, so the partly written copy is gone.
TEST_F(FullDiskTest, ABackupThatDoesNotFitNamesTheCopyAndLeavesNothing) {
    fill("doc.txt", 400 * 1024);
    form->IO()->OpenFile(file("doc.txt"));
    expectBackupFailure("Systemfehler.  Code: 28.\r\nAuf dem Datenträger ist nicht genug Platz.\r\nDatei: \"" +
                        file("doc.txt.bak.000") + "\"");
    EXPECT_EQ(entries(), (QStringList{"ballast", "doc.txt"}));
}

// Another whole 400 KiB file would not fit in about 220 KiB, but six added bytes do when written
// into the existing file. The unchanged inode shows that it was written in place.
TEST_F(FullDiskTest, ASmallChangeStillFitsWhenASecondWholeFileWouldNot) {
    fill("doc.txt", 400 * 1024);
    const ino_t inode = inodeOf(file("doc.txt"));
    form->IO()->OpenFile(file("doc.txt"));
    form->SynEdit->SetSelText("Hallo ");
    click("SaveMenu");
    EXPECT_TRUE(prompts.Asked.isEmpty()) << prompts.Messages().join('|').toStdString();
    EXPECT_TRUE(read("klein/doc.txt").startsWith("Hallo Zeile 0 mit etwas Text\n"));
    EXPECT_EQ(inodeOf(file("doc.txt")), inode) << "written in place";
    EXPECT_EQ(entries(), (QStringList{"ballast", "doc.txt"}));
    EXPECT_FALSE(form->SynEdit->Document().Modified());
}
