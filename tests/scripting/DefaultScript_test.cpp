// The shipped default script at work in an HTML document: ">" closes the tag just typed only where
// that tag is one of the page's own, and "Auswahl in HTML-Tag einschließen..." writes a proper pair.

#include "ScriptWindow.h"
#include "io/uIO.h"
#include "scripting/uScriptEditor.h"
#include "support/VxTest.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Starts the main window with the shipped script and opens an empty HTML page, so the script's
// HTML trigger characters and menu entries are active.
class DefaultScriptTest : public ScriptWindowTest {
protected:
    void SetUp() override {
        // VX_BIN_DIR points at the build output, where the shipped script is placed.
        QFile shipped(QStringLiteral(VX_BIN_DIR "/Vellumix.pas"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        Start(QString::fromUtf8(shipped.readAll()));
        // Loading the script must raise no prompt; on failure, the prompt messages are shown.
        ASSERT_TRUE(Prompts.Asked.isEmpty()) << Prompts.Messages().join('\n').toStdString();
        ASSERT_TRUE(Dir.isValid());
        QFile page(Dir.filePath(QStringLiteral("index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.close();
        // Opening a file ending in .html must select the multi-syntax HTML highlighter, which the
        // next line checks.
        Form->IO()->OpenFile(page.fileName());
        ASSERT_EQ(Form->ScriptEditor()->SyntaxName(), QStringLiteral("SynHtmlMulti"));
    }
    // The text with "|" where the caret stands.
    QString textWithCaret() const {
        // Inserts "|" at SelStart. For example, text "<b></b>" with the caret at 3 gives
        // "<b>|</b>".
        return Form->SynEdit->Document().Text().insert(Form->SynEdit->SelStart(), QLatin1Char('|'));
    }

    QTemporaryDir Dir;
};

// One typing case: the starting text with the caret at its end, the keys typed, and the expected
// text with the caret marked.
struct RTypedCase {
    const char* name;
    const char* before; // the document, caret at its end
    const char* typed;
    const char* after; // "|" marks the caret
};
} // namespace

TEST_F(DefaultScriptTest, GreaterThanClosesOnlyAnOpeningTagOfThePage) {
    // The first six cases expect a closing tag; the rest expect ">" alone, because the caret is in
    // script, style, comment, PHP, an attribute value, a closing, void or self-closing tag, or no
    // tag at all.
    const RTypedCase cases[] = {
        {"tag in the text", "<p class=\"x\"", ">", "<p class=\"x\">|</p>"},
        {"tag over two lines", "<div\r\n  class=\"a\"", ">", "<div\r\n  class=\"a\">|</div>"},
        {"\">\" inside a value of the tag", "<a title=\"x>y\"", ">", "<a title=\"x>y\">|</a>"},
        {"after a script", "<script>x();</script><b", ">", "<script>x();</script><b>|</b>"},
        {"after a comment", "<!-- c --><b", ">", "<!-- c --><b>|</b>"},
        {"after a PHP block", "<?php x(); ?><em", ">", "<?php x(); ?><em>|</em>"},
        {"script content", "", "<script>if (a<b && c>d) x();", "<script>if (a<b && c>d) x();|</script>"},
        {"script with a type", "<script type=\"text/javascript\">var a = b<c", ">",
         "<script type=\"text/javascript\">var a = b<c>|"},
        {"script in capitals", "<SCRIPT>if (a<b", ">", "<SCRIPT>if (a<b>|"},
        {"style content", "<style>/* <b */ p ", ">", "<style>/* <b */ p >|"},
        {"comment", "", "<!-- Kommentar <b> -->", "<!-- Kommentar <b> -->|"},
        {"PHP block", "<?php if ($a <b", ">", "<?php if ($a <b>|"},
        {"attribute value", "<a title=\"x", ">", "<a title=\"x>|"},
        {"\"<\" in an attribute value", "<a title=\"a<b", ">", "<a title=\"a<b>|"},
        {"closing tag", "<p>x</p", ">", "<p>x</p>|"},
        {"void element", "<br", ">", "<br>|"},
        {"self-closing tag", "<x /", ">", "<x />|"},
        {"no tag", "i<n; x-", ">", "i<n; x->|"},
    };
    for (const RTypedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Form->SynEdit->Document().LoadText(QString::fromUtf8(c.before));
        // The caret is put at the end of the loaded text, which is where each case's "before"
        // expects it.
        Form->SynEdit->SetSelStart(Form->SynEdit->Document().TextLength());
        Form->SynEdit->setFocus();
        // keyClicks sends one key per character, so each ">" passes through the script's trigger
        // character as if typed.
        QTest::keyClicks(Form->SynEdit, QString::fromUtf8(c.typed));
        EXPECT_EQ(textWithCaret(), QString::fromUtf8(c.after));
    }
    // No case may raise a prompt, such as a script error.
    EXPECT_TRUE(Prompts.Asked.isEmpty()) << Prompts.Messages().join('\n').toStdString();
}

TEST_F(DefaultScriptTest, WrapInTagPutsOnlyTheTagNameIntoTheClosingTag) {
    const struct {
        const char* answer;
        const char* after;
    } cases[] = {
        {"span class=\"x\"", "ein <span class=\"x\">wort</span> hier"},
        {"  em  ", "ein <em>wort</em> hier"},
        {"a\thref=\"z.html\"", "ein <a\thref=\"z.html\">wort</a> hier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Form->SynEdit->Document().LoadText(QStringLiteral("ein wort hier"));
        // Selects "wort": four characters starting at offset 4.
        Form->SynEdit->SetSelection(4, 4);
        // The next text prompt is answered with OK and this tag text; the menu entry asks for it.
        Prompts.AnswerText(true, QString::fromUtf8(c.answer));
        Form->MenuItem(QStringLiteral("WrapInTagScriptMenu"))->trigger();
        // Attributes stay in the opening tag, and surrounding blanks are dropped. "  em  " becomes
        // <em>…</em>, and with "a\thref=..." only "a" goes into the closing tag.
        EXPECT_EQ(Form->SynEdit->Document().Text(), QString::fromUtf8(c.after));
    }
}
