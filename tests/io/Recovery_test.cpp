// The unsaved work of runs that ended, offered through the real window: opening a file with a
// recovery asks, "Ja" brings the text back modified, "Nein" drops it after a second question,
// "Abbrechen" keeps it; a start without a file offers unnamed recoveries one window each; damaged files
// are named, never fatal; a clean end leaves nothing behind.

#include "IOWindow.h"
#include "document/RecoveryJournal.h"
#include "document/TextDocument.h"
#include "io/Recovery.h"
#include "platform/NativeFileName.h"
#include "platform/StateFolder.h"
#include "shell/DocumentRecovery.h"
#include "support/EndedRun.h"
#include "support/RawFiles.h"

#include <QDir>
#include <QFileInfo>

namespace {
class RecoveryTest : public IOWindowTest {
protected:
    void SetUp() override {
        // The run's recovery folder, empty for each test.
        folder = RecoveryFolder();
        ASSERT_FALSE(folder.isEmpty());
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(QDir(folder).filePath(name));
        IOWindowTest::SetUp();
        form->Recovery()->Offers()->StartWindow = [this](const QString& Path) { started << Path; };
    }

    // A recovery file of a run that ended, for the file Name (empty: unnamed) with Text.
    QString orphan(const QString& Name, const QByteArray& Text, const QDateTime& Time,
                   const QString& Tag = {}) {
        TRecoveryRecord r;
        r.FileName = Name.isEmpty() ? QByteArray() : NativeFileName(path(Name));
        r.LineBreak = 2;
        r.Charset = 1;
        r.Caret = 4;
        r.Time = Time;
        r.Process = ended;
        if (!Name.isEmpty()) {
            TFileStatus status;
            StatusOf(NativeFileName(path(Name)), status);
            r.DiskFile = status.Identity;
        }
        const QString file = QDir(folder).filePath(RecoveryFileName(ended, Tag));
        WriteRecoveryFile(file, r, Text);
        return file;
    }

    QByteArray text() const { return form->SynEdit->Document().Utf8Text(); }
    QString question(const QString& Name, const QDateTime& Time) const {
        return QStringLiteral("Für \"%1\" gibt es ungesicherte Änderungen vom %2. Wiederherstellen?")
            .arg(Name, RecoveryTimeText(Time));
    }
    // The files of the recovery folder, without temporary ones.
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }

    QString folder;
    TProcessIdentity ended = EndedRun();
    QStringList started;
    const QDateTime then = QDateTime(QDate(2025, 3, 5), QTime(14, 3, 27), Qt::LocalTime);
};
} // namespace

TEST_F(RecoveryTest, JaBringsTheTextBackModifiedAndUndoGivesTheFileOnDisk) {
    write("brief.txt", "Alt\r\n");
    const QString recovery = orphan("brief.txt", "Neu \xE2\x82\xAC und \xE2\x86\x92\r\nungesichert", then);
    prompts.Answer(mrYes);
    form->OpenCommandLine({path("brief.txt")});
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text, question(path("brief.txt"), then));
    EXPECT_EQ(prompts.Asked[0].Type, mtConfirmation);
    EXPECT_EQ(prompts.Asked[0].Buttons, mbYesNoCancel);
    EXPECT_EQ(prompts.Asked[0].Default, mbYes);
    EXPECT_EQ(text(), "Neu \xE2\x82\xAC und \xE2\x86\x92\r\nungesichert");
    EXPECT_TRUE(form->SynEdit->Document().Modified());
    EXPECT_TRUE(share.Modified());
    EXPECT_EQ(form->windowTitle(), "brief.txt* - Vellumix " + form->Version());
    EXPECT_EQ(form->IO()->LineBreak(), 2);
    EXPECT_EQ(form->IO()->Charset(), 1);
    EXPECT_EQ(form->SynEdit->CaretPosition(), 4);
    // The recovery is this run's journal now: the other run's file is gone, this run's holds the text.
    EXPECT_FALSE(QFile::exists(recovery));
    EXPECT_EQ(files(), QStringList{QFileInfo(form->Recovery()->Journal()->Path()).fileName()});
    form->SynEdit->Document().Undo();
    EXPECT_EQ(text(), "Alt\r\n");
}

TEST_F(RecoveryTest, NeinDropsTheRecoveryOnlyAfterASecondQuestionAndAbbrechenKeepsIt) {
    struct TCase {
        const char* Name;
        QList<int> Answers;
        bool Kept;
    };
    const TCase cases[] = {
        {"Nein, then Ja", {mrNo, mrYes}, false},
        {"Nein, then Nein", {mrNo, mrNo}, true},
        {"Abbrechen", {mrCancel}, true},
    };
    write("brief.txt", "Alt\r\n");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString recovery = orphan("brief.txt", "Neu", then);
        prompts.Asked.clear();
        for (int a : c.Answers)
            prompts.Answer(a);
        form->IO()->OpenFile(path("brief.txt"));
        ASSERT_EQ(prompts.Asked.size(), c.Answers.size());
        if (c.Answers.size() == 2) {
            EXPECT_EQ(prompts.Asked[1].Text, "Die ungesicherten Änderungen an \"" + path("brief.txt") +
                                                 "\" werden endgültig verworfen. Fortfahren?");
            EXPECT_EQ(prompts.Asked[1].Default, mbNo);
        }
        // The file is opened as it is on disk.
        EXPECT_EQ(text(), "Alt\r\n");
        EXPECT_FALSE(form->SynEdit->Document().Modified());
        EXPECT_EQ(QFile::exists(recovery), c.Kept);
        QFile::remove(recovery);
    }
}

TEST_F(RecoveryTest, TheQuestionSaysWhenTheFileChangedOnDiskAndSavingAsksAgain) {
    write("brief.txt", "Alt\r\n");
    orphan("brief.txt", "Neu", then);
    write("brief.txt", "Von einem anderen Programm\r\n");
    prompts.Answer(mrYes);
    form->IO()->OpenFile(path("brief.txt"));
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text,
              question(path("brief.txt"), then) +
                  "\r\n\r\nDie Datei wurde seitdem von einem anderen Programm geändert.");
    EXPECT_EQ(text(), "Neu");
    // Saving over the other program's change is asked about.
    prompts.Answer(mrNo);
    EXPECT_FALSE(form->IO()->Save());
    EXPECT_EQ(prompts.Asked.last().Text, "Die Datei \"" + path("brief.txt") +
                                             "\" wurde seit dem Öffnen von einem anderen Programm geändert. "
                                             "Trotzdem speichern?");
    EXPECT_EQ(read("brief.txt"), "Von einem anderen Programm\r\n");

    // A file that is gone since: the question says so; the recovered text still comes back.
    write("weg.txt", "Alt\r\n");
    orphan("weg.txt", "Noch da", then, QStringLiteral("c9"));
    QFile::remove(path("weg.txt"));
    prompts.Asked.clear();
    prompts.Answer(mrYes);
    prompts.Answer(mrOk); // "konnte nicht gefunden werden"
    form->IO()->OpenFile(path("weg.txt"));
    ASSERT_EQ(prompts.Asked.size(), 2);
    EXPECT_TRUE(prompts.Asked[0].Text.endsWith("\r\n\r\nDie Datei gibt es inzwischen nicht mehr."));
    EXPECT_EQ(text(), "Noch da");
}

TEST_F(RecoveryTest, AStartWithoutAFileOffersUnnamedRecoveriesOneWindowEachAndNamesDamagedFiles) {
    const QString older = orphan(QString(), "Erster Entwurf", then, QStringLiteral("c1"));
    const QString newer = orphan(QString(), "Zweiter Entwurf", then.addSecs(60), QStringLiteral("c2"));
    orphan("brief.txt", "nicht jetzt", then, QStringLiteral("c3")); // a named one waits for its file
    const QString damaged = QDir(folder).filePath(QStringLiteral("notizen.txt"));
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(damaged), "fremd"));
    prompts.Answer(mrYes);
    form->OpenCommandLine({});
    // Another window for the newer one; this window asks about the older, and names the damaged file.
    EXPECT_EQ(started, QStringList{newer});
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text,
              question("unbenannte Datei", then) + "\r\n\r\nDie Datei \"" + damaged +
                  "\" ist keine lesbare Wiederherstellungsdatei von Vellumix; sie bleibt "
                  "liegen und wird übersprungen.");
    EXPECT_EQ(text(), "Erster Entwurf");
    EXPECT_TRUE(share.FileName().isEmpty());
    EXPECT_TRUE(form->SynEdit->Document().Modified());
    EXPECT_EQ(share.File().LineBreak(), 2);
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(damaged)) << "left for the user to look at";
}

TEST_F(RecoveryTest, AWindowStartedForOneRecoveryAsksOnlyAboutThatOne) {
    orphan(QString(), "Erster", then, QStringLiteral("c1"));
    const QString mine = orphan(QString(), "Zweiter", then.addSecs(60), QStringLiteral("c2"));
    ASSERT_TRUE(
        WriteRawFile(QFile::encodeName(QDir(folder).filePath(QStringLiteral("notizen.txt"))), "fremd"));
    qputenv(RecoveryEnvironment, mine.toUtf8());
    prompts.Answer(mrYes);
    form->OpenCommandLine({});
    EXPECT_FALSE(qEnvironmentVariableIsSet(RecoveryEnvironment)) << "its own new windows start as any other";
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text, question("unbenannte Datei", then.addSecs(60)));
    EXPECT_EQ(text(), "Zweiter");
}

TEST_F(RecoveryTest, DamagedFilesAloneAreNamedInAWarningAndTheStartGoesOn) {
    const QString damaged = QDir(folder).filePath(RecoveryFileName(ended));
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(damaged), "Vellumix-Recovery: 1\nFile: \n\nkaputt"));
    form->OpenCommandLine({});
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Type, mtWarning);
    EXPECT_EQ(prompts.Asked[0].Text,
              "Die Datei \"" + damaged +
                  "\" ist keine lesbare Wiederherstellungsdatei von Vellumix; sie bleibt "
                  "liegen und wird übersprungen.");
    EXPECT_TRUE(text().isEmpty());
}

TEST_F(RecoveryTest, ACleanEndLeavesNothingBehindAndCancellingTheCloseKeepsTheJournal) {
    form->show();
    form->SynEdit->Document().ReplaceBytes(0, 0, "ungesichert");
    ASSERT_TRUE(form->Recovery()->Journal()->WriteNow());
    const QString journal = form->Recovery()->Journal()->Path();
    ASSERT_TRUE(QFile::exists(journal));
    prompts.Answer(mrCancel);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(QFile::exists(journal));
    // "Nein": the changes are given up on purpose.
    prompts.Answer(mrNo);
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_TRUE(files().isEmpty());
}
