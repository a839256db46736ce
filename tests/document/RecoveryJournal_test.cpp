// The recovery journal keeps the unsaved text of a document on disk: after a pause, at the latest
// after the longest wait while changes go on, at once when asked; never the text of a script call in
// progress; and not at all once nothing is unsaved.

#include "document/FileState.h"
#include "document/PlainDocument.h"
#include "document/RecoveryJournal.h"
#include "io/Recovery.h"
#include "io/TextCodec.h"
#include "support/VxTest.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
// Short waits, so the test runs quickly; the journal's rules are the same.
constexpr TRecoveryTiming fast{80, 400};

class RecoveryJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        file.SetFileName(QStringLiteral("/home/anna/brief.txt"));
        file.SetLineBreak(TextCodec::lbUnix);
        file.SetCharset(TextCodec::csCp1252);
        document.LoadUtf8("Anfang\r\n");
        journal =
            std::make_unique<TRecoveryJournal>(document, file, &view, folder.path(), WriteRecoveryFile, fast);
        QObject::connect(journal.get(), &TRecoveryJournal::Failed,
                         [this](const QString& M) { failures << M; });
    }

    // The text in the journal's file, decoded; empty when there is none.
    QByteArray journalText(TRecoveryRecord* Record = nullptr) const {
        TRecoveryRecord r;
        QByteArray bytes;
        if (!ReadRecoveryFile(journal->Path(), r, bytes)) return QByteArray();
        if (Record) *Record = r;
        return TextCodec::Decode(bytes, r.TextCharset);
    }

    void type(const QByteArray& Text) {
        document.ReplaceBytes(document.ByteLength(), document.ByteLength(), Text);
    }

    QTemporaryDir folder;
    TPlainDocument document;
    TPlainView view{document};
    TFileState file;
    std::unique_ptr<TRecoveryJournal> journal;
    QStringList failures;
};
} // namespace

TEST_F(RecoveryJournalTest, AfterAPauseTheUnsavedTextIsKeptInTheDocumentsFormat) {
    EXPECT_FALSE(QFile::exists(journal->Path())) << "nothing unsaved, nothing kept";
    type("Zeile \xE2\x82\xAC\r\nzwei");
    view.SetCaretPosition(3);
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(journal->Path()); }));
    TRecoveryRecord r;
    EXPECT_EQ(journalText(&r), "Anfang\r\nZeile \xE2\x82\xAC\r\nzwei");
    EXPECT_EQ(r.FileName, "/home/anna/brief.txt");
    EXPECT_EQ(r.LineBreak, TextCodec::lbUnix);
    EXPECT_EQ(r.Charset, TextCodec::csCp1252);
    EXPECT_EQ(r.TextCharset, TextCodec::csCp1252) << "the euro sign is in code page 1252";
    EXPECT_EQ(r.Caret, 3);
    EXPECT_EQ(r.Process, ThisProcess());
    EXPECT_LE(qAbs(r.Time.secsTo(QDateTime::currentDateTimeUtc())), 60);
    // The file holds what saving would write: Unix line breaks, code page 1252.
    QByteArray bytes;
    ReadRecoveryFile(journal->Path(), r, bytes);
    EXPECT_EQ(bytes, "Anfang\nZeile \x80\nzwei");
    EXPECT_EQ(QFile::permissions(journal->Path()) & 0x0077, 0) << "for this user only";
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(RecoveryJournalTest, TextThatCodePage1252CannotHoldIsKeptAsUtf8) {
    type("\xE2\x86\x92 Pfeil");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(journal->Path()); }));
    TRecoveryRecord r;
    EXPECT_EQ(journalText(&r), "Anfang\r\n\xE2\x86\x92 Pfeil");
    EXPECT_EQ(r.Charset, TextCodec::csCp1252);
    EXPECT_EQ(r.TextCharset, TextCodec::csUtf8);
}

TEST_F(RecoveryJournalTest, WhileChangesGoOnTheTextIsKeptAtTheLatestAfterTheLongestWait) {
    // A change every 20 ms never leaves a pause of 80 ms; after 400 ms at the latest the text is kept.
    QElapsedTimer clock;
    clock.start();
    int changes = 0;
    while (!QFile::exists(journal->Path()) && clock.elapsed() < 5000) {
        type("x");
        ++changes;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(20);
    }
    ASSERT_TRUE(QFile::exists(journal->Path()));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_GE(journalText().count('x'), 1);
    EXPECT_LT(journalText().count('x'), changes + 1);
}

TEST_F(RecoveryJournalTest, WhenNothingIsUnsavedAnyMoreTheFileGoes) {
    type("neu");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(journal->Path()); }));
    // Saved (or reloaded, or undone back to the saved text): the document is no longer modified.
    document.SetModified(false);
    EXPECT_TRUE(WaitUntil([&] { return !QFile::exists(journal->Path()); }));
    // Changes that are removed again before they were written leave nothing either.
    type("kurz");
    document.SetModified(false);
    QThread::msleep(200);
    QCoreApplication::processEvents();
    journal->WriteNow();
    EXPECT_FALSE(QFile::exists(journal->Path()));
    // A clean end takes the file with it.
    type("bis zum Ende");
    ASSERT_TRUE(journal->WriteNow());
    EXPECT_TRUE(QFile::exists(journal->Path()));
    const QString path = journal->Path();
    journal.reset();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(RecoveryJournalTest, DuringAScriptCallTheTextFromBeforeTheCallStays) {
    type(" vorher");
    // The call begins before the pause is over: the text as it is now is written at once.
    journal->Hold();
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(journal->Path()); }));
    type(" vom Skript");
    QThread::msleep(500); // longer than the longest wait
    QCoreApplication::processEvents();
    EXPECT_TRUE(journal->WriteNow()); // as on a signal: still the text from before the call
    EXPECT_EQ(journalText(), "Anfang\r\n vorher");
    journal->Release();
    EXPECT_TRUE(WaitUntil([&] { return journalText().endsWith(" vom Skript"); }));
}

TEST_F(RecoveryJournalTest, AFailedWriteIsReportedAndTriedAgain) {
    // The folder is gone: every write fails until it is back.
    journal.reset();
    QTemporaryDir parent;
    const QString gone = parent.filePath(QStringLiteral("weg"));
    journal = std::make_unique<TRecoveryJournal>(document, file, &view, gone, WriteRecoveryFile, fast);
    QObject::connect(journal.get(), &TRecoveryJournal::Failed, [this](const QString& M) { failures << M; });
    type("wichtig");
    EXPECT_FALSE(journal->WriteNow());
    ASSERT_TRUE(WaitUntil([&] { return !failures.isEmpty(); }));
    EXPECT_TRUE(failures.first().contains(QStringLiteral("kann nicht erstellt werden")))
        << failures.first().toStdString();
    ASSERT_TRUE(QDir().mkpath(gone));
    // No further change: the text is written again after the longest wait.
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(journal->Path()); }));
    EXPECT_EQ(journalText(), "Anfang\r\nwichtig");
}

TEST_F(RecoveryJournalTest, ALargeTextIsKeptExactlyWhileChangesComeBetweenThePiecesOfItsCopy) {
    // Large texts are copied in pieces after a pause; a change in between starts the copy over, and the
    // longest wait takes it whole. Changes every few milliseconds at both ends, then a pause.
    QByteArray large;
    while (large.size() < (9 << 20))
        large += "Eine Zeile eines großen Textes.\r\n";
    document.LoadUtf8(large);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; clock.elapsed() < 1500; ++i) {
        document.ReplaceBytes(0, 0, "a");
        type("z");
        if (i % 7 == 0) QThread::msleep(90); // now and then a pause: a copy in pieces begins
        QCoreApplication::processEvents();
        QThread::msleep(3);
    }
    ASSERT_TRUE(WaitUntil([&] { return journalText() == document.Utf8Text(); })) << "the text, exactly";
    EXPECT_GE(journal->Writes(), 2);
}
