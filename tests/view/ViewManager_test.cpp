/*
 * Tests TViewManager against a real TSynEdit and a view menu built the way the main window builds
 * it. The fixture sets the editor's look, gives the menu one entry and a separator, then creates
 * the manager with the editor, owner, menu action and a shared TShare, and records the syntax name
 * on every highlighter change. Each test drives the manager through share.SetFileName,
 * SelectSyntax or a click handler. It then checks the menu entries, the syntax name and the
 * Scintilla style state read back with SendScintilla. The separator must exist before the manager
 * is built, because the syntax entries are expected directly after it.
 */
#include "support/VxTest.h"
#include "ui/MenuItems.h"
#include "ui/SynEdit.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;

// A view menu as the main window builds it, and the editor with the main window's look.
class ViewManagerTest : public ::testing::Test {
protected:
    // The values set here are the baseline that EditorLookSurvivesChangingHighlighters and the
    // font tests read back: white paper, 10 pt text, an 11 px gutter font and a grey gutter.
    void SetUp() override {
        owner = std::make_unique<QWidget>();
        editor = new TSynEdit(owner.get());
        editor->setPaper(Qt::white);
        editor->setCaretLineVisible(true);
        // Scintilla reports this colour as 0x00BBGGRR, so (255, 255, 185) comes back as 0xB9FFFF
        // in the highlighter test.
        editor->setCaretLineBackgroundColor(QColor(255, 255, 185));
        QFont font = editor->font();
        font.setPointSize(10);
        editor->setFont(font);
        QFont gutter = font;
        gutter.setPixelSize(11);
        editor->setMarginsFont(gutter);
        editor->setMarginsBackgroundColor(QColor(201, 201, 201));
        menu = new QMenu(owner.get());
        menu->menuAction()->setObjectName(QStringLiteral("ViewMenu"));
        menu->addAction(QStringLiteral("Schrift größer"))->setObjectName(QStringLiteral("IncFontMenu"));
        menu->addSeparator()->setObjectName(QStringLiteral("N5"));
        manager = std::make_unique<TViewManager>(editor, owner.get(), menu->menuAction(), share);
        // The lambda reads SyntaxName when the signal fires, so changes lists the selections in
        // emission order, including repeats of the same name.
        QObject::connect(manager.get(), &TViewManager::OnHighlighterChange,
                         [this](TViewManager*) { changes << manager->SyntaxName(); });
    }
    // Returns nullptr when no action has the name, and tests dereference the result directly, so a
    // missing entry crashes instead of failing.
    QAction* entry(const QString& Name) {
        for (QAction* a : menu->actions())
            if (a->objectName() == Name) return a;
        return nullptr;
    }
    // Only checkable actions whose name starts with Syn count; with none checked it returns an
    // empty string, which never equals a name plus Menu.
    QString checkedEntry() {
        for (QAction* a : menu->actions())
            if (a->isCheckable() && a->isChecked() && a->objectName().startsWith(QLatin1String("Syn")))
                return a->objectName();
        return QString();
    }

    // Members are destroyed in reverse order, so manager goes before the menu, editor and owner,
    // and share outlives all of them.
    TShare share;
    std::unique_ptr<QWidget> owner;
    TSynEdit* editor = nullptr;
    QMenu* menu = nullptr;
    std::unique_ptr<TViewManager> manager;
    QStringList changes;
};
} // namespace

TEST_F(ViewManagerTest, SyntaxEntriesFollowTheSeparatorAsOneRadioGroup) {
    const QList<QAction*> actions = menu->actions();
    // The two leading actions are the prebuilt font entry and the N5 separator, followed by 17
    // syntax entries.
    ASSERT_EQ(actions.size(), 2 + 17);
    EXPECT_EQ(actions[1]->objectName(), QStringLiteral("N5"));
    const char* names[] = {"SynNonMenu",       "SynHtmlMultiMenu", "SynJsMenu",   "SynCssMenu",
                           "SynVbsMenu",       "SynPasMenu",       "SynIniMenu",  "SynJavaMenu",
                           "SynXmlMenu",       "SynBatMenu",       "SynShMenu",   "SynAsmMenu",
                           "SynDfmMenu",       "SynTexMenu",       "SynRubyMenu", "SynHtmlErbMultiMenu",
                           "SynJsErbMultiMenu"};
    QActionGroup* group = actions[2]->actionGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExclusive());
    for (int i = 0; i < 17; ++i) {
        QAction* a = actions[2 + i];
        EXPECT_EQ(a->objectName(), QString::fromLatin1(names[i]));
        EXPECT_EQ(a->actionGroup(), group);
        EXPECT_TRUE(a->isCheckable() && a->isEnabled());
        // The syntax entries are parented to the owner widget, not to the menu they appear in.
        EXPECT_EQ(a->parent(), owner.get());
    }
    EXPECT_EQ(entry(QStringLiteral("SynHtmlMultiMenu"))->text(),
              QStringLiteral("HTML (mit PHP, JS, CSS && VBS)"));
    EXPECT_EQ(entry(QStringLiteral("SynDfmMenu"))->text(), QStringLiteral("Dellphi Form"));
    // Tag 0 marks the no-syntax entry; every real syntax entry has a non-zero tag.
    EXPECT_EQ(MenuTag(entry(QStringLiteral("SynNonMenu"))), 0);
    EXPECT_NE(MenuTag(entry(QStringLiteral("SynCssMenu"))), 0);
    // "keine Syntax" is selected at the start.
    EXPECT_EQ(checkedEntry(), QStringLiteral("SynNonMenu"));
    EXPECT_EQ(manager->SyntaxName(), QStringLiteral("SynNon"));
}

// Selection matches the ending exactly, while HasHighlighterFor ignores case. For example,
// INDEX.HTML selects SynNon but is still known, and page.html.erb selects the combined ERB syntax
// without counting as known.
TEST_F(ViewManagerTest, FileNameChoosesByWholeEndingWhileKnownEndingsIgnoreCase) {
    struct TCase {
        const char* FileName;
        const char* Syntax; // chosen on the file name change
        bool Known;         // HasHighlighterFor
    };
    const TCase cases[] = {
        {"/home/anna/index.html", "SynHtmlMulti", true},
        {"/home/anna/INDEX.HTML", "SynNon", true},
        {"/home/anna/page.html.erb", "SynHtmlErbMulti", false},
        {"/home/anna/app.js.erb", "SynJsErbMulti", false},
        {"/home/anna/notes.txt", "SynNon", true},
        {"/home/anna/run.log", "SynNon", true},
        {"/home/anna/style.css", "SynCss", true},
        {"/home/anna/unit1.pas", "SynPas", true},
        {"/home/anna/project.DPR", "SynNon", true},
        {"/home/anna/Main.java", "SynJava", true},
        {"/home/anna/build.sh", "SynSh", true},
        {"/home/anna/dir.d/README", "SynNon", false},
        {"/home/anna/photo.png", "SynNon", false},
        {"/home/anna/setup.exe", "SynNon", false},
        {"", "SynNon", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FileName);
        // Switching to a .rb name first makes the next call a real change, so every case selects
        // SynRuby once and then its own syntax.
        share.SetFileName(QStringLiteral("/other/first.rb")); // a change each time
        share.SetFileName(QString::fromUtf8(c.FileName));
        EXPECT_EQ(manager->SyntaxName(), QString::fromLatin1(c.Syntax));
        EXPECT_EQ(checkedEntry(), QString::fromLatin1(c.Syntax) + QLatin1String("Menu"));
        // HasHighlighterFor is asked separately from the selection, so the two rules can differ
        // for the same name.
        EXPECT_EQ(manager->HasHighlighterFor(QString::fromUtf8(c.FileName)), c.Known);
    }
    // Every selection is reported, also the same name twice.
    EXPECT_EQ(changes.count(QStringLiteral("SynRuby")), int(std::size(cases)));
}

TEST_F(ViewManagerTest, UserChoiceLastsUntilTheNextFileNameChange) {
    // The .css name selects SynCss before the user overrides it.
    share.SetFileName(QStringLiteral("/tmp/a.css"));
    manager->SelectSyntax(QStringLiteral("SynPas"));
    EXPECT_EQ(manager->SyntaxName(), QStringLiteral("SynPas"));
    EXPECT_EQ(changes.last(), QStringLiteral("SynPas"));
    // "Neu" after a named document: the name becomes empty.
    share.SetFileName(QString());
    EXPECT_EQ(manager->SyntaxName(), QStringLiteral("SynNon"));
    // "Neu" on an unnamed document changes no name and keeps the choice.
    manager->SelectSyntax(QStringLiteral("SynIni"));
    share.SetFileName(QString());
    EXPECT_EQ(manager->SyntaxName(), QStringLiteral("SynIni"));
    // Names are compared exactly.
    manager->SelectSyntax(QStringLiteral("synini"));
    manager->SelectSyntax(QStringLiteral("SynHTML")); // serves only inside the combined ones
    EXPECT_EQ(manager->SyntaxName(), QStringLiteral("SynIni"));
}

TEST_F(ViewManagerTest, HighlighterListHasTwentyLines) {
    const QString list = manager->HighlighterList();
    const QStringList lines = list.split(QStringLiteral("\r\n"));
    // The 20 lines are a header, an underline, a blank line and 17 syntax lines; the trailing CRLF
    // adds a 21st, empty piece to the split.
    ASSERT_EQ(lines.size(), 21); // the text ends with a line break
    EXPECT_EQ(lines.last(), QString());
    EXPECT_EQ(lines[0], QStringLiteral("verfügbare Highlighter"));
    // The underline is 22 tildes, the length of verfügbare Highlighter.
    EXPECT_EQ(lines[1], QString(22, QLatin1Char('~')));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("* SynNon (.txt, .log)"));
    EXPECT_EQ(lines[4], QStringLiteral("* SynHtmlMulti (.htm, .html, .php, .php3, .php4, .php5, .inc)"));
    EXPECT_EQ(lines[18], QStringLiteral("* SynHtmlErbMulti (.html.erb, .htm.erb)"));
    EXPECT_EQ(lines[19], QStringLiteral("* SynJsErbMulti (.js.erb)"));
    // Highlighters that serve only inside the combined ones are not listed on their own.
    EXPECT_FALSE(list.contains(QLatin1String("SynHTML ")));
    EXPECT_FALSE(list.contains(QLatin1String("SynPhp")));
}

TEST_F(ViewManagerTest, FontStepsStopAtBothEndsWithAndWithoutHighlighter) {
    // Both paths are run: SynNon, which leaves Highlighter() null in the large-text test below,
    // and SynJs with a highlighter.
    for (const char* syntax : {"SynNon", "SynJs"}) {
        SCOPED_TRACE(syntax);
        manager->SelectSyntax(QString::fromLatin1(syntax));
        manager->FontNormalClick();
        EXPECT_EQ(manager->FontSize(), 10);
        // Two steps take 10 down to 6, and a third leaves it at 6, the lower stop.
        manager->FontSmallerClick();
        manager->FontSmallerClick();
        EXPECT_EQ(manager->FontSize(), 6);
        manager->FontSmallerClick();
        EXPECT_EQ(manager->FontSize(), 6);
        // Twelve bigger steps from 6 reach 36 and stay there.
        for (int i = 0; i < 12; ++i)
            manager->FontBiggerClick();
        EXPECT_EQ(manager->FontSize(), 36);
        // The text itself is drawn in the new size.
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, 0), 36);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, Sci::STYLE_DEFAULT), 36);
        manager->FontNormalClick();
        EXPECT_EQ(manager->FontSize(), 10);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, 0), 10);
    }
}

TEST_F(ViewManagerTest, WordWrapAndSpecialCharactersToggleWithTheirEntries) {
    QAction wrap(QStringLiteral("Zeilenumburch"));
    wrap.setCheckable(true);
    // The handler toggles the sender's check state and sets the wrap mode from it.
    manager->WordWrapClick(&wrap);
    EXPECT_TRUE(wrap.isChecked());
    EXPECT_EQ(editor->wrapMode(), QsciScintilla::WrapWord);
    manager->WordWrapClick(&wrap);
    EXPECT_FALSE(wrap.isChecked());
    EXPECT_EQ(editor->wrapMode(), QsciScintilla::WrapNone);

    QAction special(QStringLiteral("Sonderzeichen"));
    special.setCheckable(true);
    manager->SpecialCharsClick(&special);
    EXPECT_TRUE(special.isChecked());
    EXPECT_EQ(editor->whitespaceVisibility(), QsciScintilla::WsVisible);
    EXPECT_TRUE(editor->LineEndsVisible());
    manager->SpecialCharsClick(&special);
    EXPECT_EQ(editor->whitespaceVisibility(), QsciScintilla::WsInvisible);
    EXPECT_FALSE(editor->LineEndsVisible());
    // Only menu entries count as senders.
    manager->WordWrapClick(owner.get());
    EXPECT_EQ(editor->wrapMode(), QsciScintilla::WrapNone);
}

TEST_F(ViewManagerTest, EditorLookSurvivesChangingHighlighters) {
    // The baseline is read before any syntax change, so each switch is compared against the
    // fixture's look.
    const long gutterSize = editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER);
    const long gutterBack = editor->SendScintilla(Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER);
    // The buffer is zeroed so the font name read into it is terminated.
    char face[64] = {};
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void*>(face));
    const QByteArray family = face;
    for (const char* syntax : {"SynPas", "SynHtmlMulti", "SynNon", "SynCss", "SynNon"}) {
        SCOPED_TRACE(syntax);
        manager->SelectSyntax(QString::fromLatin1(syntax));
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER), gutterSize);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER), gutterBack);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETBACK, 0), 0xFFFFFF); // white paper
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETBACK, Sci::STYLE_DEFAULT), 0xFFFFFF);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, 0), 10);
        // Clearing before each read keeps a longer earlier name from leaving a tail behind a
        // shorter one.
        std::fill(std::begin(face), std::end(face), '\0');
        editor->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void*>(face));
        EXPECT_EQ(QByteArray(face), family);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETCARETLINEBACK), 0xB9FFFF);
    }
    // An attribute with the table's colour and style reaches its style.
    manager->SelectSyntax(QStringLiteral("SynJs"));
    const TSynCustomHighlighter* js = manager->Highlighter();
    ASSERT_NE(js, nullptr);
    int identifier = -1;
    for (int i = 0; i < js->AttributeCount(); ++i)
        if (js->Attribute(i)->Name == QLatin1String("IdentifierAttri")) identifier = i;
    const int style = TSynLexerAdapter::StyleOfAttribute(identifier);
    // 0x800000 has only the blue byte set to 0x80, which is navy in 0x00BBGGRR.
    EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETFORE, style), 0x800000); // navy, as 0x00BBGGRR
    // QScintilla hands Qt's font weight to the control as a negative number.
    EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETWEIGHT, style), -QFont::Bold);
}

// The file name decides before the text is read whether a large text keeps style bytes; a syntax chosen
// later gives them where no undo history is lost (caret, selection and top line stay), else the window
// is told.
TEST_F(ViewManagerTest, ALargeTextWithoutSyntaxHasNoStylesUntilOneIsChosen) {
    // The styleless limit is set before loading, and the 200-line text built below counts as large
    // against it.
    TScintillaDocument& document = editor->Document();
    document.SetStylelessFrom(1000);
    QByteArray text;
    for (int i = 0; i < 200; ++i)
        text += "<p>Zeile " + QByteArray::number(i) + "</p>\r\n";
    int plainNotes = 0;
    QObject::connect(manager.get(), &TViewManager::OnPlainDocument, [&] { ++plainNotes; });
    for (const char* name : {"/home/anna/gross.html", "/home/anna/gross.txt"}) {
        SCOPED_TRACE(name);
        share.SetFileName(QString::fromLatin1(name));
        document.LoadUtf8(text);
        // gross.html gets a highlighter and keeps style bytes; gross.txt selects SynNon, whose
        // highlighter is null, and loads without them.
        EXPECT_EQ(document.Styled(), manager->Highlighter() != nullptr);
    }
    owner->resize(400, 200);
    editor->resize(400, 200);
    editor->SelectPositions(120, 130);
    editor->SetTopLine(50);
    // No edit has been made since loading, so style bytes are given back while caret, selection
    // and top line keep their values, and no plain-document note is sent.
    manager->SelectSyntax(QStringLiteral("SynHtmlMulti"));
    EXPECT_TRUE(document.Styled());
    EXPECT_EQ(document.Utf8Text(), text);
    EXPECT_EQ(editor->SelStartPosition(), 120);
    EXPECT_EQ(editor->CaretPosition(), 130);
    EXPECT_EQ(editor->TopLine(), 50);
    EXPECT_EQ(plainNotes, 0);

    manager->SelectSyntax(QStringLiteral("SynNon"));
    document.LoadUtf8(text);
    ASSERT_FALSE(document.Styled());
    // This edit creates undo history, so the later switch keeps the text styleless and emits
    // OnPlainDocument exactly once.
    document.ReplaceBytes(0, 0, "x");
    manager->SelectSyntax(QStringLiteral("SynHtmlMulti"));
    EXPECT_FALSE(document.Styled());
    EXPECT_EQ(plainNotes, 1);
    EXPECT_TRUE(document.CanUndo());
    // The highlighter runs over a text that keeps no styles: it ends, and folds still come.
    editor->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    document.ReplaceBytes(0, 0, "<div>\r\n");
    document.ReplaceBytes(document.ByteLength(), document.ByteLength(), "</div>\r\n");
    editor->SendScintilla(Sci::SCI_COLOURISE, 0UL, -1L);
    EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETENDSTYLED), document.ByteLength());
    EXPECT_TRUE(editor->SendScintilla(Sci::SCI_GETFOLDLEVEL, 0UL) & Sci::SC_FOLDLEVELHEADERFLAG);
}
