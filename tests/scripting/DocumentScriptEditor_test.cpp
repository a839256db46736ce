// The script properties on both views of a document: the window's editor view and the runner's plain
// view must agree on every offset.

#include "document/PlainDocument.h"
#include "scripting/uScriptInterfaces.h"
#include "support/VxTest.h"
#include "ui/SynEdit.h"

#include <gtest/gtest.h>
#include <memory>

namespace {
class TPropertyEditor : public TDocumentScriptEditor {
public:
    using TDocumentScriptEditor::TDocumentScriptEditor;
    QString GetFileName() override { return {}; }
    void RegisterMenu(const QString&, const QString&, const QString&) override {}
    void RegisterScript(const QString&, const QString&, const QString&, const QString&) override {}
    void RegisterActiveCharScript(QChar, const QString&, const QString&) override {}
    void SetSyntaxConditionalShortcut(const QString&, const QString&) override {}
    void SetGlobalVellumixHotKey(const QString&) override {}
    bool Save() override { return false; }
    void RunConsoleApp(const QString&) override {}
    void RunConsoleBatchTool(const QString&) override {}
    void SetOutputScrollback(qint64, qint64) override {}
};

// Both kinds of view, their documents filled with the same text.
class DocumentScriptEditorTest : public ::testing::TestWithParam<bool> {
protected:
    void load(const QString& Text) {
        if (GetParam()) {
            Edit = std::make_unique<TSynEdit>();
            Edit->Document().LoadText(Text);
            View = Edit.get();
        } else {
            Plain = std::make_unique<TPlainDocument>(Text);
            PlainView = std::make_unique<TPlainView>(*Plain);
            View = PlainView.get();
        }
        Editor = std::make_unique<TPropertyEditor>(*View);
    }
    std::unique_ptr<TSynEdit> Edit;
    std::unique_ptr<TPlainDocument> Plain;
    std::unique_ptr<TPlainView> PlainView;
    TTextView* View = nullptr;
    std::unique_ptr<TPropertyEditor> Editor;
};
} // namespace

TEST_P(DocumentScriptEditorTest, CurWordTakesHyphensDigitsLettersAndUnderscoresOnly) {
    load("p { font-size: 12px_a }\nsecond äb");
    struct Case {
        int caret;
        const char* word;
    } cases[] = {
        {8, "font-size"}, // just after "font"
        {4, "font-size"}, // at its start
        {14, ""},         // just after the colon: colon before, blank after
        {17, "12px_a"},   // inside
        {0, "p"},         // start of the text
        {23, ""},         // before the line break, after a blank and "}"
        {25, "second"},   // first word of the second line, never across the break
        {33, "b"},        // accented letters are not word characters
    };
    for (const Case& c : cases) {
        Editor->SetSelStart(c.caret);
        EXPECT_EQ(Editor->GetCurWord(), QString::fromUtf8(c.word)) << c.caret;
    }
    Editor->SetSelStart(2);
    Editor->SetSelLength(3);
    EXPECT_EQ(Editor->GetCurWord(), "{ f") << "a selection is the word";
}

TEST_P(DocumentScriptEditorTest, TextWriterKeepsCaretAndSelectionAsFarAsTheNewTextReaches) {
    load("eins\r\nzwei\r\ndrei");
    Editor->SetSelStart(6);
    Editor->SetSelLength(4);
    EXPECT_EQ(Editor->GetSelText(), "zwei");
    EXPECT_EQ(Editor->GetRow(), 2);
    EXPECT_EQ(Editor->GetCurLine(), "zwei");
    Editor->SetText("EINS\nZWEI\nDREI");
    EXPECT_EQ(Editor->GetText(), "EINS\r\nZWEI\r\nDREI") << "line breaks become CR LF";
    EXPECT_EQ(Editor->GetSelStart(), 6);
    EXPECT_EQ(Editor->GetSelLength(), 4);
    Editor->SetText("kurz");
    EXPECT_EQ(Editor->GetSelStart(), 4);
    EXPECT_EQ(Editor->GetSelLength(), 0);
    EXPECT_EQ(Editor->GetCol(), 5);
    if (Edit) {
        Edit->undo();
        EXPECT_EQ(Edit->Document().Text(), "EINS\r\nZWEI\r\nDREI") << "one undo step";
    }
    // Offsets out of range are clipped, and never land between CR and LF.
    Editor->SetText("a\r\nb");
    Editor->SetSelStart(99);
    EXPECT_EQ(Editor->GetSelStart(), 4);
    Editor->SetSelStart(-3);
    Editor->SetSelLength(99);
    EXPECT_EQ(Editor->GetSelText(), "a\r\nb");
}

TEST_P(DocumentScriptEditorTest, AZeroWidthNoBreakSpaceIsACharacterLikeAnyOther) {
    const QString bom(QChar(0xFEFF));
    load(bom + "x\n" + bom + "y");
    EXPECT_EQ(View->Document().Text(), bom + "x\r\n" + bom + "y");
    EXPECT_EQ(View->Document().TextLength(), 6);
    EXPECT_EQ(View->Document().Lines(1), bom + "y");
    EXPECT_EQ(View->Document().TextRange(4, 2), bom + "y");
    View->SetSelStart(0);
    View->SetSelLength(1);
    EXPECT_EQ(View->SelText(), bom);
}

INSTANTIATE_TEST_SUITE_P(Both, DocumentScriptEditorTest, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "EditorControl" : "PlainBuffer"; });
