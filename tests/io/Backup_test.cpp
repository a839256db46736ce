/*
 * Tests for the backup menu entry, driven through the IOWindowTest window fixture and its scripted
 * prompts. A backup copies the file as saved on disk to "<name>.bak.NNN" in the same folder,
 * taking the lowest number not already present. Any existing entry, even a dangling link, counts
 * as present. Failures appear as prompts, success as the message in status panel 4.
 */
#include "IOWindow.h"
#include "io/Backup.h"
#include "io/uIO.h"

#include <QFileInfo>

// With no file open, the menu only shows an error prompt and leaves the status panel empty.
TEST_F(IOWindowTest, BackupNeedsASavedFile) {
    click("BackupMenu");
    EXPECT_EQ(prompts.Messages(),
              QStringList{"Backup kann nur von bereits gespeicherten Dateien angelegt werden."});
    EXPECT_EQ(prompts.Asked[0].Type, mtError);
    EXPECT_EQ(form->StatusText(4), "");
}

TEST_F(IOWindowTest, BackupTakesTheFirstFreeNumberAndNeverOverwrites) {
    write("seite.html", "gespeichert");
    write("seite.html.bak.000", "null");
    write("seite.html.bak.002", "zwei");
    // A dangling link at 001 counts as taken: following it would create a file elsewhere.
    ASSERT_TRUE(QFile::link(path("anderswo"), path("seite.html.bak.001")));
    form->IO()->OpenFile(path("seite.html"));
    form->SynEdit->SetSelText("ungespeichert "); // only the state on disk is copied

    click("BackupMenu");
    // 000 and 002 exist and the link holds 001, so 003 is the lowest free number. The earlier
    // backups keep their contents and nothing is created at the link's target.
    EXPECT_EQ(read("seite.html.bak.003"), "gespeichert");
    EXPECT_EQ(form->StatusText(4), "Backup \"seite.html.bak.003\" erstellt in \"" + dir.path() + "/\"");
    EXPECT_FALSE(QFileInfo::exists(path("anderswo")));
    EXPECT_EQ(read("seite.html.bak.000"), "null");
    EXPECT_EQ(read("seite.html.bak.002"), "zwei");

    // Gaps are filled.
    ASSERT_TRUE(QFile::remove(path("seite.html.bak.000")));
    // After 000 is removed, the next backup goes back to 000 rather than past the highest number,
    // without any prompt.
    click("BackupMenu");
    EXPECT_EQ(read("seite.html.bak.000"), "gespeichert");
    EXPECT_TRUE(prompts.Asked.isEmpty());
}

TEST_F(IOWindowTest, BackupAfterNumber999HasFourDigits) {
    write("a.txt", "inhalt");
    // BackupName builds each numbered name; all of 000 to 999 are made taken.
    for (int n = 0; n <= 999; ++n)
        write(QFileInfo(BackupName(path("a.txt"), n)).fileName(), "alt");
    ASSERT_TRUE(QFileInfo::exists(path("a.txt.bak.999")));
    form->IO()->OpenFile(path("a.txt"));
    click("BackupMenu");
    // The number simply grows to four digits, 1000, and 999 keeps its old contents.
    EXPECT_EQ(read("a.txt.bak.1000"), "inhalt");
    EXPECT_EQ(read("a.txt.bak.999"), "alt");
    EXPECT_TRUE(form->StatusText(4).startsWith("Backup \"a.txt.bak.1000\""));
}

TEST_F(IOWindowTest, BackupOfAFileNotOnDiskShowsTheSystemError) {
    form->IO()->OpenFile(path("fehlt.txt")); // named, not yet saved
    // The message gives the system error code and text, separated by CRLF, and names the source
    // file, which does not exist. No backup file is left behind.
    expectBackupFailure("Systemfehler.  Code: 2.\r\nDie Datei oder der Ordner existiert nicht.\r\nDatei: \"" +
                        path("fehlt.txt") + "\"");
    EXPECT_FALSE(QFileInfo::exists(path("fehlt.txt.bak.000")));
}
