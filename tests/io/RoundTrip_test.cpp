#include "Corpus.h"
#include "IOWindow.h"
#include "io/uIO.h"
#include "ui/SynEdit.h"
#include "view/uViewManager.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>

// Also with every file counted as large: those without a highlighter lie in the control's document
// without style bytes.
TEST_F(IOWindowTest, EveryCorpusFileComesBackByteForByteThroughOpenAndSave) {
    const QList<TCorpusFile> corpus = CorpusFiles();
    ASSERT_GE(corpus.size(), 15);
    TScintillaDocument& document = form->SynEdit->Document();
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large" : "small");
        document.SetStylelessFrom(large ? 0 : TScintillaDocument::StylelessBytes);
        int styleless = 0;
        for (const auto& [name, bytes] : corpus) {
            SCOPED_TRACE(name.toStdString());
            write(name, bytes);
            form->IO()->OpenFile(path(name));
            styleless += document.Styled() ? 0 : 1;
            // Save writes even an unchanged document; an unchanged one must not change the file.
            click("SaveMenu");
            EXPECT_EQ(read(name), bytes);
            // A change made and undone still leaves the same bytes.
            form->SynEdit->SetSelText("x");
            form->SynEdit->undo();
            click("SaveMenu");
            EXPECT_EQ(read(name), bytes);
        }
        EXPECT_EQ(styleless > 0, large) << styleless;
    }
    EXPECT_TRUE(prompts.Asked.isEmpty()) << prompts.Messages().join('|').toStdString();

    // A syntax chosen for such a text after an edit: no colours, and the window says how to get them.
    document.SetStylelessFrom(0);
    write("gross.txt", "<p>Text</p>\n");
    form->IO()->OpenFile(path("gross.txt"));
    ASSERT_FALSE(document.Styled());
    form->SynEdit->SetSelText("x");
    form->ViewManager()->SelectSyntax(QStringLiteral("SynHtmlMulti"));
    EXPECT_FALSE(document.Styled());
    EXPECT_EQ(form->StatusText(4), QStringLiteral("Große Datei: Farben erst nach „Neu laden“"));
    click("SaveMenu");
    click("ReloadMenu");
    EXPECT_TRUE(document.Styled());
    EXPECT_EQ(document.Utf8Text(), "x<p>Text</p>\r\n");
}

TEST_F(IOWindowTest, RadioEntriesFollowTheDocumentAndChangeItsFormat) {
    write("u.txt", "Gr\xC3\xBC\xC3\x9F"
                   "e\n");
    form->IO()->OpenFile(path("u.txt"));
    EXPECT_TRUE(form->MenuItem("CharsetUtf8Menu")->isChecked());
    EXPECT_TRUE(form->MenuItem("LineBreakUnixMenu")->isChecked());
    click("LineBreakMacMenu");
    click("CharsetUtf8BomMenu");
    EXPECT_EQ(form->windowTitle(), "u.txt - Vellumix 1.0.0"); // not modified
    click("SaveMenu");
    EXPECT_EQ(read("u.txt"), "\xEF\xBB\xBF"
                             "Gr\xC3\xBC\xC3\x9F"
                             "e\r");
    click("NewMenu");
    EXPECT_TRUE(form->MenuItem("CharsetCp1252Menu")->isChecked());
    EXPECT_TRUE(form->MenuItem("LineBreakDosMenu")->isChecked());
    EXPECT_EQ(share.FileName(), "");
}

TEST_F(IOWindowTest, FailedSaveWhileClosingKeepsTheWindowOpenAndShowsTheError) {
    write("r.txt", "alt");
    QFile::setPermissions(path("r.txt"), QFile::ReadOwner);
    form->IO()->OpenFile(path("r.txt"));
    form->SynEdit->SetSelText("neu ");
    prompts.Answer(mrYes); // save the changes
    EXPECT_FALSE(form->FormCloseQuery());
    ASSERT_EQ(prompts.Asked.size(), 2);
    EXPECT_EQ(prompts.Asked[1].Type, mtError);
    EXPECT_EQ(prompts.Asked[1].Buttons, mbOK);
    EXPECT_TRUE(
        prompts.Asked[1].Text.startsWith("Datei \"" + path("r.txt") + "\" kann nicht erstellt werden."));
    EXPECT_EQ(read("r.txt"), "alt");
    EXPECT_TRUE(form->SynEdit->Document().Modified());
}

// A file that is one line of 20 MB: keys typed at its end and saved give exactly the file's bytes with
// the change, in the file's encoding.
TEST_F(IOWindowTest, KeysAtTheEndOfATwentyMegabyteLineAreSavedWithTheRestUntouched) {
    QByteArray line;
    line.reserve(20 << 20);
    while (line.size() < (20 << 20))
        line += "Gr\xC3\xB6\xC3\x9F"
                "e und Gewicht, ";
    write("zeile.txt", line);
    form->IO()->OpenFile(path("zeile.txt"));
    ASSERT_EQ(form->IO()->Charset(), TextCodec::csUtf8);
    // Styled as the window's first paint would have it: in short pieces, quick to lay out.
    form->SynEdit->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    QTest::keyClick(form->SynEdit, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(form->SynEdit, QStringLiteral("xy"));
    QTest::keyClick(form->SynEdit, Qt::Key_Backspace);
    QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Udiaeresis, Qt::NoModifier, QStringLiteral("ü"));
    QApplication::sendEvent(form->SynEdit, &umlaut);
    click("SaveMenu");
    EXPECT_EQ(read("zeile.txt"), line + "x\xC3\xBC");
    EXPECT_TRUE(prompts.Asked.isEmpty()) << prompts.Messages().join('|').toStdString();
}
