/*
 * Tests TIO, which opens, reloads and saves the document of a TSynEdit under the file name held by
 * a TShare. It works on real files in a temporary directory. Questions go through
 * TScriptedPrompts: queued answers are used in order, and every question is recorded, so a test
 * can check both the wording and what the answer did. The fixture counts OnUpdate signals to show
 * which actions change what the menus display. Errors arrive as EFileError, and errorOf turns them
 * into their message text.
 */
#include "document/uShare.h"
#include "io/uIO.h"
#include "support/VxTest.h"
#include "ui/Exceptions.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace TextCodec;

namespace {
class IOTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Every OnUpdate must come from this TIO; the count lets tests tell format or name changes
        // from plain saves.
        QObject::connect(&io, &TIO::OnUpdate, [this](TIO* Sender) {
            EXPECT_EQ(Sender, &io);
            ++updates;
        });
    }
    QString path(const QString& Name) const { return dir.filePath(Name); }
    void write(const QString& Name, const QByteArray& Bytes) {
        QFile file(path(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Bytes);
    }
    // Another program rewrites the file; its time is set explicitly so the test does not depend on
    // the file system's clock resolution.
    void rewrite(const QString& Name, const QByteArray& Bytes, const QDateTime& Time) {
        QFile file(path(Name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
        file.write(Bytes);
        // The data is flushed before the time is set, so no later write when the file closes moves
        // the modification time again.
        file.flush();
        ASSERT_TRUE(file.setFileTime(Time, QFileDevice::FileModificationTime));
    }
    QByteArray read(const QString& Name) const {
        QFile file(path(Name));
        // A missing file reads as a marker that no expected content equals.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }
    void type(const QString& Text) {
        // The caret moves to the end first, so typing always appends.
        editor.SetSelStart(editor.Document().TextLength());
        editor.SetSelText(Text);
    }
    // This gives the message of an EFileError, or a marker when nothing was thrown; other
    // exceptions pass through.
    QString errorOf(const std::function<void()>& Command) {
        try {
            Command();
        } catch (const EFileError& e) {
            return e.Message();
        }
        return QStringLiteral("<kein Fehler>");
    }

    // Every call retags the same shared QAction, so only the latest tag counts.
    QAction* radio(int Tag) {
        SetMenuTag(&entry, Tag);
        return &entry;
    }

    QTemporaryDir dir;
    QAction entry;
    TShare share;
    TSynEdit editor;
    // editor and share are declared before io, so they are constructed before it and outlive it.
    TIO io{editor.Document(), share.File()};
    TScriptedPrompts prompts;
    // Declared after prompts, scope is constructed after it and destroyed before it.
    TScopedPrompts scope{prompts};
    int updates = 0;
};
} // namespace

TEST_F(IOTest, CloseQueryAsksOnlyAboutChangesAndFollowsTheAnswer) {
    write("a.txt", "alt\n");
    io.OpenFile(path("a.txt"));
    EXPECT_TRUE(io.CloseQuery());
    EXPECT_TRUE(prompts.Asked.isEmpty());

    type("neu");
    // The three answers are used by the next three CloseQuery calls. Cancel refuses to close, No
    // closes without saving, and Yes saves.
    prompts.Answer(mrCancel).Answer(mrNo).Answer(mrYes);
    EXPECT_FALSE(io.CloseQuery());
    EXPECT_TRUE(io.CloseQuery());
    EXPECT_EQ(read("a.txt"), "alt\n");
    EXPECT_TRUE(editor.Document().Modified());
    EXPECT_TRUE(io.CloseQuery()); // Yes saves in the file's own style
    // The file keeps its Unix style, and no final break is added to the typed text.
    EXPECT_EQ(read("a.txt"), "alt\nneu");
    EXPECT_FALSE(editor.Document().Modified());
    ASSERT_EQ(prompts.Asked.size(), 3);
    EXPECT_EQ(prompts.Asked[0].Text, "Der Text in der Datei \"" + path("a.txt") +
                                         "\" wurde verändert.\r\n\r\nÄnderungen speichern?");
    EXPECT_EQ(prompts.Asked[0].Caption, "Warnung");
    EXPECT_EQ(prompts.Asked[0].Buttons, mbYesNoCancel);

    // Unnamed: Yes opens Save As; cancelling it keeps the document.
    io.NewDocument();
    // A new document starts with CR LF breaks.
    EXPECT_EQ(io.LineBreak(), lbDos);
    type("x");
    prompts.Asked.clear();
    // Yes opens the save dialog, and the false text answer cancels it, so closing is refused.
    prompts.Answer(mrYes).AnswerText(false);
    EXPECT_FALSE(io.CloseQuery());
    ASSERT_EQ(prompts.Asked.size(), 2);
    EXPECT_EQ(prompts.Asked[0].Text,
              "Der Text in der unbenannten Datei wurde verändert.\r\n\r\nÄnderungen speichern?");
    EXPECT_EQ(prompts.Asked[1].Kind, "save");
    EXPECT_EQ(prompts.Asked[1].Caption, "Speichern unter...");
    EXPECT_TRUE(editor.Document().Modified());
    EXPECT_TRUE(share.FileName().isEmpty());
}

TEST_F(IOTest, MissingFileGivesAnEmptyNamedDocumentThatSavingCreates) {
    write("b.txt", "b\n");
    io.OpenFile(path("b.txt"));
    EXPECT_EQ(io.LineBreak(), lbUnix);
    updates = 0;
    // A missing name is kept, and the document becomes empty with CR LF, 1252 and file time 0. It
    // also raises exactly one update.
    io.OpenFile(path("neu.txt"));
    EXPECT_EQ(prompts.Messages(),
              QStringList{"Die Datei \"" + path("neu.txt") +
                          "\" konnte nicht gefunden werden!\r\n\r\nSpeichern um die Datei zu erzeugen!"});
    EXPECT_EQ(prompts.Asked[0].Type, mtWarning);
    EXPECT_EQ(share.FileName(), path("neu.txt"));
    EXPECT_EQ(editor.Document().Text(), "");
    EXPECT_EQ(io.LineBreak(), lbDos);
    EXPECT_EQ(io.Charset(), csCp1252);
    EXPECT_EQ(io.FileTime(), 0);
    EXPECT_FALSE(editor.Document().Modified());
    EXPECT_EQ(updates, 1);

    type("erste\r\nzweite");
    EXPECT_TRUE(io.Save());
    EXPECT_EQ(read("neu.txt"), "erste\r\nzweite");
    EXPECT_NE(io.FileTime(), 0);
    EXPECT_EQ(updates, 1); // a plain save changes nothing the menus show
}

TEST_F(IOTest, ExternalChangeIsAskedOnceEvenWithinTwoSecondsAndNoKeepsTheText) {
    write("c.txt", "alt\n");
    io.OpenFile(path("c.txt"));
    const QDateTime read0 = QFileInfo(path("c.txt")).lastModified();

    io.CheckExternalChange();
    EXPECT_TRUE(prompts.Asked.isEmpty());

    // The new time is only 500 ms later, yet the change must still be seen.
    rewrite("c.txt", "neu\n", read0.addMSecs(500));
    prompts.Answer(mrNo);
    io.CheckExternalChange();
    EXPECT_EQ(prompts.Messages(), QStringList{"Datei wurde verändert. Neuladen?"});
    EXPECT_EQ(prompts.Asked[0].Caption, "Bestätigen");
    EXPECT_EQ(prompts.Asked[0].Buttons, mbYesNo);
    EXPECT_EQ(editor.Document().Text(), "alt\r\n");
    // After No, the same change is not asked about again.
    io.CheckExternalChange();
    EXPECT_EQ(prompts.Asked.size(), 1);

    // A file put back with an older time is a change too.
    rewrite("c.txt", "zurück\n", read0.addSecs(-60));
    prompts.Answer(mrYes);
    io.CheckExternalChange();
    EXPECT_EQ(prompts.Asked.size(), 2);
    EXPECT_EQ(editor.Document().Text(), "zurück\r\n");
    EXPECT_FALSE(editor.Document().Modified());

    // A deleted file raises no question.
    ASSERT_TRUE(QFile::remove(path("c.txt")));
    io.CheckExternalChange();
    EXPECT_EQ(prompts.Asked.size(), 2);
}

TEST_F(IOTest, StyleAndEncodingEntriesTakeEffectOnSaveWithoutMarkingModified) {
    write("d.txt", "Gr\xC3\xBC\xC3\x9F"
                   "e\r\n");
    io.OpenFile(path("d.txt"));
    EXPECT_EQ(io.Charset(), csUtf8);
    updates = 0;
    // Tag 0 of the charset entries selects 1252, and tag 1 of the line-break entries selects LF;
    // each valid click raises one update.
    io.CharsetMenuClick(radio(0));
    io.LineBreakMenuClick(radio(1));
    EXPECT_EQ(updates, 2);
    io.CharsetMenuClick(nullptr);    // not a menu entry: ignored
    io.LineBreakMenuClick(radio(7)); // unknown tag: no change
    EXPECT_EQ(io.Charset(), csCp1252);
    EXPECT_EQ(io.LineBreak(), lbUnix);
    EXPECT_FALSE(editor.Document().Modified());
    // A format change does not mark the document modified, so closing asks nothing, although Save
    // does write the new format.
    EXPECT_TRUE(io.CloseQuery());
    EXPECT_TRUE(prompts.Asked.isEmpty());
    EXPECT_TRUE(io.Save());
    EXPECT_EQ(read("d.txt"), "Gr\xFC\xDF"
                             "e\n");

    // Save As keeps style and encoding and raises OnUpdate.
    io.CharsetMenuClick(radio(2));
    updates = 0;
    prompts.AnswerText(true, path("e.txt"));
    EXPECT_TRUE(io.SaveAs());
    EXPECT_EQ(share.FileName(), path("e.txt"));
    EXPECT_EQ(read("e.txt"), "\xEF\xBB\xBF"
                             "Gr\xC3\xBC\xC3\x9F"
                             "e\n");
    EXPECT_EQ(updates, 1);
}

TEST_F(IOTest, TextThatCodePage1252CannotHoldIsSavedOnlyAsTheUserChooses) {
    // f.txt does not exist; the warning this gives is cleared so only the save question is
    // counted.
    io.OpenFile(path("f.txt"));
    prompts.Asked.clear();
    type("a\xE2\x9C\x93"); // a ✓
    // Cancel writes no file and leaves the document modified.
    prompts.Answer(mrCancel);
    EXPECT_FALSE(io.Save());
    EXPECT_FALSE(QFileInfo::exists(path("f.txt")));
    EXPECT_TRUE(editor.Document().Modified());
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Buttons, mbYesNoCancel);

    // "?" on disk is "?" on the screen, so the unmodified document is what the file holds; one undo
    // step brings the characters back.
    type("\xF0\x9F\x98\x80\r\n\xE2\x82\xAC"); // an emoji, a line break, the euro sign (in 1252)
    // No saves in 1252 with one '?' per character, puts the same '?' into the document, and marks
    // it unmodified.
    prompts.Answer(mrNo);
    EXPECT_TRUE(io.Save());
    EXPECT_EQ(read("f.txt"), "a??\r\n\x80");
    EXPECT_EQ(io.Charset(), csCp1252);
    EXPECT_EQ(editor.Document().Text(), "a??\r\n\u20AC");
    EXPECT_FALSE(editor.Document().Modified());
    editor.undo();
    EXPECT_EQ(editor.Document().Text(), "a\u2713\U0001F600\r\n\u20AC");
    EXPECT_TRUE(editor.Document().Modified());

    updates = 0;
    // Yes saves as UTF-8 and switches the charset, which the menus show, so one update follows.
    prompts.Answer(mrYes);
    EXPECT_TRUE(io.Save());
    EXPECT_EQ(read("f.txt"), "a\xE2\x9C\x93\xF0\x9F\x98\x80\r\n\xE2\x82\xAC");
    EXPECT_EQ(io.Charset(), csUtf8);
    EXPECT_EQ(updates, 1);
}

TEST_F(IOTest, ReadOnlyFileIsNotWrittenAndTheDocumentStaysModified) {
    write("g.txt", "alt\n");
    // Without write permission the save must fail, leaving file, name and permissions as they
    // were.
    QFile::setPermissions(path("g.txt"), QFile::ReadOwner | QFile::ReadGroup);
    io.OpenFile(path("g.txt"));
    type("neu");
    const QString error = errorOf([this] { io.Save(); });
    EXPECT_TRUE(error.startsWith("Datei \"" + path("g.txt") + "\" kann nicht erstellt werden. "))
        << error.toStdString();
    EXPECT_EQ(read("g.txt"), "alt\n");
    EXPECT_TRUE(editor.Document().Modified());
    EXPECT_EQ(share.FileName(), path("g.txt"));
    EXPECT_EQ(QFileInfo(path("g.txt")).permissions() & 0x7077, QFile::ReadOwner | QFile::ReadGroup);
}

TEST_F(IOTest, SavingKeepsPermissionsAndSymbolicLinks) {
    write("h.txt", "alt\n");
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(path("h.txt"), permissions);
    // The document is opened through a symbolic link.
    ASSERT_TRUE(QFile::link(path("h.txt"), path("link.txt")));
    io.OpenFile(path("link.txt"));
    type("neu");
    EXPECT_TRUE(io.Save());
    // The link stays a link, and the target receives the text while keeping its permissions.
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(read("h.txt"), "alt\nneu");
    EXPECT_EQ(QFileInfo(path("h.txt")).permissions() & 0x7077, permissions);
}

TEST_F(IOTest, FileThatCannotBeReadChangesNothing) {
    write("i.txt", "bleibt\n");
    io.OpenFile(path("i.txt"));
    type("!");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner"));
    {
        // The size is 1 << 31 bytes, exactly 2 GiB, which is the smallest size refused.
        QFile huge(path("riesig.txt")); // sparse: takes no room on disk
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(1) << 31));
    }
    updates = 0;
    // Neither a folder nor a 2 GiB file may change the name, text, modified flag or line break of
    // the open document.
    for (const QString& name : {QString("ordner"), QString("riesig.txt")}) {
        SCOPED_TRACE(name.toStdString());
        const QString error = errorOf([&] { io.OpenFile(path(name)); });
        EXPECT_TRUE(error.startsWith("Datei " + path(name) + " kann nicht geöffnet werden. "))
            << error.toStdString();
        EXPECT_EQ(share.FileName(), path("i.txt"));
        EXPECT_EQ(editor.Document().Text(), "bleibt\r\n!");
        EXPECT_TRUE(editor.Document().Modified());
        EXPECT_EQ(io.LineBreak(), lbUnix);
    }
    EXPECT_TRUE(
        errorOf([&] { io.OpenFile(path("riesig.txt")); }).endsWith("Die Datei ist 2 GiB groß oder größer."));
    // Failed opens raise no update.
    EXPECT_EQ(updates, 0);

    // Reloading an unnamed document is the open error for an empty name.
    io.NewDocument();
    // An empty name leaves two spaces between the words of the message.
    EXPECT_TRUE(errorOf([&] { io.Reload(); }).startsWith("Datei  kann nicht geöffnet werden. "));
}

// Reading reports how far it has come, and stopping it (Esc in the window) leaves an empty unnamed
// document; the file is not touched, in opening as in reloading.
TEST_F(IOTest, ReadingReportsItsProgressAndStoppingLeavesAnEmptyUnnamedDocument) {
    // It records start and end, and every step; a step returns false from the StopAfter-th step
    // on, which stops reading.
    class TRecorder : public TReadProgress {
    public:
        void ReadStarted() override { Calls << "start"; }
        bool ReadStep(qint64 Done, qint64 Total) override {
            Steps.push_back({Done, Total});
            return Steps.size() < StopAfter;
        }
        void ReadFinished() override { Calls << "end"; }
        QStringList Calls;
        std::vector<std::pair<qint64, qint64>> Steps;
        std::size_t StopAfter = 1000;
    } progress;
    io.ReadProgress = &progress;
    QByteArray big;
    // The file is at least 5 MiB, so both passes take several 1 MB steps.
    while (big.size() < (5 << 20))
        big += "Gr\xC3\xB6\xC3\x9F"
               "e und Gewicht\n";
    write("gross.txt", big);
    io.OpenFile(path("gross.txt"));
    EXPECT_EQ(progress.Calls, (QStringList{"start", "end"}));
    ASSERT_GE(progress.Steps.size(), 10u) << "a step per piece of 1 MB, both passes";
    // The last step reports twice the file size as both done and total, one share for each pass.
    EXPECT_EQ(progress.Steps.back(), std::make_pair(qint64(2 * big.size()), qint64(2 * big.size())));
    // Each LF becomes CR LF, so the document grows by one byte per line.
    EXPECT_EQ(editor.Document().ByteLength(), big.size() + big.count('\n'));

    for (const bool reload : {false, true}) {
        SCOPED_TRACE(reload ? "reload" : "open");
        // A successful open first restores a named, loaded document for the stopped read to
        // replace.
        io.OpenFile(path("gross.txt"));
        progress.Calls.clear();
        progress.Steps.clear();
        progress.StopAfter = reload ? 8 : 2; // in the second pass, in the first
        updates = 0;
        if (reload)
            io.Reload();
        else
            io.OpenFile(path("gross.txt"));
        EXPECT_EQ(progress.Calls, (QStringList{"start", "end"}));
        EXPECT_EQ(editor.Document().ByteLength(), 0);
        EXPECT_FALSE(editor.Document().Modified());
        // A stopped read leaves an empty, unmodified, unnamed document; it raises one update and
        // writes nothing.
        EXPECT_EQ(share.FileName(), QString());
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(read("gross.txt"), big);
        EXPECT_TRUE(prompts.Asked.isEmpty());
        progress.StopAfter = 1000;
    }
}

TEST_F(IOTest, AFileAnotherProgramChangedIsOverwrittenOnlyAfterAsking) {
    const QString question =
        "Die Datei \"" + path("x.txt") +
        "\" wurde seit dem Öffnen von einem anderen Programm geändert. Trotzdem speichern?";
    write("x.txt", "alt\n");
    io.OpenFile(path("x.txt"));
    const QDateTime read0 = QFileInfo(path("x.txt")).lastModified();
    type("mein ");

    // Another program writes while this window stays active: no activation check runs in between. Its
    // time is set back to the one read, so only the size and the full-precision time can tell.
    rewrite("x.txt", "fremd\n", read0.addMSecs(1));
    prompts.Answer(mrNo);
    EXPECT_FALSE(io.Save());
    EXPECT_EQ(prompts.Messages(), QStringList{question});
    EXPECT_EQ(prompts.Asked[0].Type, mtWarning);
    EXPECT_EQ(prompts.Asked[0].Buttons, mbYesNo);
    // No is the default button.
    EXPECT_EQ(prompts.Asked[0].Default, mbNo);
    EXPECT_EQ(read("x.txt"), "fremd\n");
    EXPECT_TRUE(editor.Document().Modified());

    // Yes overwrites; from then on the file is the one written, and saving asks nothing.
    prompts.Answer(mrYes);
    EXPECT_TRUE(io.Save());
    EXPECT_EQ(read("x.txt"), "alt\nmein ");
    EXPECT_TRUE(io.Save());
    // After Yes the written file is the known one, so the next save asks nothing.
    EXPECT_EQ(prompts.Asked.size(), 2);

    // Replaced by another file of the same size and time: another inode.
    write("ersatz.txt", "alt\nmein ");
    const QDateTime written = QFileInfo(path("x.txt")).lastModified();
    QFile(path("ersatz.txt")).setFileTime(written, QFileDevice::FileModificationTime);
    // std::rename puts a file with the same size and time in place under a new inode.
    ASSERT_TRUE(std::rename(QFile::encodeName(path("ersatz.txt")), QFile::encodeName(path("x.txt"))) == 0);
    EXPECT_FALSE(io.Save());
    EXPECT_EQ(prompts.Asked.size(), 3);
    EXPECT_EQ(prompts.Asked[2].Text, question);

    // A file that is gone loses nothing: it is written again without a question.
    ASSERT_TRUE(QFile::remove(path("x.txt")));
    EXPECT_TRUE(io.Save());
    EXPECT_EQ(read("x.txt"), "alt\nmein ");
    EXPECT_EQ(prompts.Asked.size(), 3);

    // A document opened as missing: a file that appears under its name is another program's.
    io.OpenFile(path("neu.txt"));
    type("x");
    write("neu.txt", "schon da");
    prompts.Asked.clear();
    EXPECT_FALSE(io.Save()); // unanswered: No
    EXPECT_EQ(read("neu.txt"), "schon da");
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_TRUE(
        prompts.Asked[0].Text.startsWith("Die Datei \"" + path("neu.txt") + "\" wurde seit dem Öffnen"));

    // A name chosen in the save dialog was asked about there.
    prompts.Asked.clear();
    prompts.AnswerText(true, path("neu.txt"));
    EXPECT_TRUE(io.SaveAs());
    EXPECT_EQ(read("neu.txt"), "x");
    // Only the save dialog was asked; no overwrite question follows.
    EXPECT_EQ(prompts.Asked.size(), 1);
}

TEST_F(IOTest, WhatIsNoRegularFileIsRefusedAtOnce) {
    write("i.txt", "bleibt\n");
    io.OpenFile(path("i.txt"));
    type("!");
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    // Opening a FIFO for reading can block until a writer opens it.
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    // Should the program wait for a writer after all, this one comes after a while and ends the wait,
    // so the test fails instead of hanging.
    std::atomic<bool> done = false;
    std::thread unblock([&] {
        // The thread waits at most 300 × 100 ms, 30 seconds, and checks done between sleeps.
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A non-blocking open for writing, closed at once, releases a reader that is still
        // waiting.
        if (!done) ::close(::open(fifo.constData(), O_WRONLY | O_NONBLOCK));
    });
    struct TCase {
        QString Path;
        QString Reason;
    } cases[] = {
        {path("fifo"), "Eine benannte Pipe (FIFO) ist keine normale Datei."},
        {"/dev/zero", "Ein zeichenorientiertes Gerät ist keine normale Datei."},
        {dir.path(), "Ein Ordner ist keine normale Datei."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(errorOf([&] { io.OpenFile(c.Path); }),
                  "Datei " + c.Path + " kann nicht geöffnet werden. " + c.Reason);
        EXPECT_EQ(share.FileName(), path("i.txt"));
        EXPECT_EQ(editor.Document().Text(), "bleibt\r\n!");
        EXPECT_TRUE(editor.Document().Modified());
    }
    // done ends the thread's wait early, so join does not take the full 30 seconds.
    done = true;
    unblock.join();
}
