// The document manager without a window: files read into a plain document, edited through a plain
// view and written back through the codec and the safe writer.

#include "Corpus.h"
#include "document/PlainDocument.h"
#include "io/uIO.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each test gets a fresh fixture. Members are built in declaration order, so `view` and `io` are
// constructed after the `document` and `file` they are given; moving `io` above them would hand it
// unconstructed objects.
class PlainDocumentIOTest : public ::testing::Test {
protected:
    QString path(const QString& Name) const { return dir.filePath(Name); }
    void write(const QString& Name, const QByteArray& Bytes) {
        // An `ASSERT` inside this void helper returns only from `write`, not from the calling
        // test, but the test is still marked failed.
        ASSERT_TRUE(WriteRawFile(path(Name).toUtf8(), Bytes));
    }
    QByteArray read(const QString& Name) const { return ReadRawFile(path(Name).toUtf8()); }

    QTemporaryDir dir;
    TPlainDocument document;
    TPlainView view{document};
    TFileState file;
    TIO io{document, file};
    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
};
} // namespace

// Opening and saving an unedited file must reproduce it exactly, whatever line breaks and charset
// it uses.
TEST_F(PlainDocumentIOTest, EveryCorpusFileComesBackByteForByte) {
    const QList<TCorpusFile> corpus = CorpusFiles();
    // Keeps an empty or shrunken corpus from passing without checking anything.
    ASSERT_GE(corpus.size(), 15);
    for (const auto& [name, bytes] : corpus) {
        SCOPED_TRACE(name.toStdString());
        write(name, bytes);
        // The same `io`, `document` and `file` serve every corpus file, so each open has to
        // replace all state left by the previous one.
        io.OpenFile(path(name));
        EXPECT_EQ(file.FileName(), path(name));
        EXPECT_FALSE(document.Modified());
        ASSERT_TRUE(io.Save());
        EXPECT_EQ(read(name), bytes);
    }
    // No file may raise any question; on failure the joined messages show what was asked.
    EXPECT_TRUE(prompts.Asked.isEmpty()) << prompts.Messages().join('|').toStdString();
}

TEST_F(PlainDocumentIOTest, AnEditIsSavedInTheFilesOwnFormat) {
    struct Case {
        const char* bytes;
        quint8 lineBreak, charset;
        const char* saved; // after "x\n" typed at the start of the second line
    } cases[] = {
        {"eins\r\nzwei", lbDos, csCp1252, "eins\r\nx\r\nzwei"},
        {"\xEF\xBB\xBF"
         "eins\nzw\xC3\xB6lf",
         lbUnix, csUtf8Bom,
         "\xEF\xBB\xBF"
         "eins\nx\nzw\xC3\xB6lf"},
        {"gr\xFC\xDF\rzwei", lbMac, csCp1252, "gr\xFC\xDF\rx\rzwei"},
    };
    // In every case the typed "\n" is saved as the line break detected in the file, and the
    // charset found on opening is kept.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        write("t.txt", c.bytes);
        io.OpenFile(path("t.txt"));
        EXPECT_EQ(file.LineBreak(), c.lineBreak);
        EXPECT_EQ(file.Charset(), c.charset);
        // Line indices count from 0, so index 1 puts the caret at the start of the second line.
        view.SetSelStart(document.LineOffset(1));
        view.SetSelText(QStringLiteral("x\n"));
        EXPECT_TRUE(document.Modified());
        ASSERT_TRUE(io.Save());
        EXPECT_FALSE(document.Modified());
        EXPECT_EQ(read("t.txt"), QByteArray(c.saved));
    }
}

TEST_F(PlainDocumentIOTest, CharactersCodePage1252CannotHoldBecomeQuestionMarksInTheFileAndTheDocument) {
    write("f.txt", "a");
    io.OpenFile(path("f.txt"));
    view.SetSelStart(1);
    view.SetSelText(QStringLiteral("\u2713\u20AC"));
    // The save asks one yes/no/cancel question about characters the charset cannot hold; "Nein"
    // chooses replacement.
    prompts.Answer(mrNo); // "Nein: diese Zeichen durch "?" ersetzen"
    ASSERT_TRUE(io.Save());
    // The check mark has no code page 1252 byte and becomes "?", while the euro sign is written as
    // its single byte; the document text is changed to match what was written.
    EXPECT_EQ(read("f.txt"), "a?\x80");
    EXPECT_EQ(document.Text(), QStringLiteral("a?\u20AC"));
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Buttons, mbYesNoCancel);
}
