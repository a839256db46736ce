/*
 * Connects the editor widget to the syntax highlighters and to the view menu commands. The
 * constructor builds the highlighter set, one checkable action per syntax in an exclusive group,
 * and a table of file endings. A file name change picks a syntax by its ending and triggers that
 * action, and the click installs the highlighter through the lexer adapter or removes it. Each
 * action carries an integer tag that indexes FTagged, with 0 meaning no highlighter. The remaining
 * handlers change font size, wrapping, visible whitespace, folding and completion on the same
 * editor.
 */
#include "view/uViewManager.h"

#include "common/std/FileNames.h"
#include "ui/MenuItems.h"
#include "ui/SynEdit.h"
#include "view/BracketHighlight.h"
#include "view/Completion.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using Sci = QsciScintillaBase;

namespace {
// The highlighters as a component of the owner, so that they live as long as the owner does.
class THighlighterComponents : public QObject {
public:
    explicit THighlighterComponents(QObject* Owner) : QObject(Owner) {
        setObjectName(QStringLiteral("Highlighters"));
    }
    // TViewManager keeps a pointer to this member, valid as long as the owner keeps this child
    // object.
    THighlighterSet Set;
};

// Setting or removing a lexer resets every style of the control, the line numbers' too; the
// gutter keeps the look the main window gave it.
class TGutterLook {
public:
    explicit TGutterLook(TSynEdit* Editor) : FEditor(Editor) {
        // The name is read into a zeroed buffer, so the copy to FFace stops at its terminator.
        char face[256] = {};
        Editor->SendScintilla(Sci::SCI_STYLEGETFONT, Sci::STYLE_LINENUMBER, static_cast<void*>(face));
        FFace = face;
        // The size is read in fractional form (hundredths of a point), so sizes that are not whole
        // points survive.
        FSize = Editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER);
        FWeight = Editor->SendScintilla(Sci::SCI_STYLEGETWEIGHT, Sci::STYLE_LINENUMBER);
        FItalic = Editor->SendScintilla(Sci::SCI_STYLEGETITALIC, Sci::STYLE_LINENUMBER);
        FFore = Editor->SendScintilla(Sci::SCI_STYLEGETFORE, Sci::STYLE_LINENUMBER);
        FBack = Editor->SendScintilla(Sci::SCI_STYLEGETBACK, Sci::STYLE_LINENUMBER);
    }
    void Restore() const {
        const unsigned long style = Sci::STYLE_LINENUMBER;
        FEditor->SendScintilla(Sci::SCI_STYLESETFONT, uintptr_t(style), FFace.constData());
        FEditor->SendScintilla(Sci::SCI_STYLESETSIZEFRACTIONAL, style, FSize);
        FEditor->SendScintilla(Sci::SCI_STYLESETWEIGHT, style, FWeight);
        FEditor->SendScintilla(Sci::SCI_STYLESETITALIC, style, FItalic);
        FEditor->SendScintilla(Sci::SCI_STYLESETFORE, style, FFore);
        FEditor->SendScintilla(Sci::SCI_STYLESETBACK, style, FBack);
    }

private:
    TSynEdit* FEditor;
    QByteArray FFace;
    long FSize, FWeight, FItalic, FFore, FBack;
};

// The extension of a file name with its dot, empty when the name has none.
QString extractFileExt(const QString& FileName) {
    const std::u16string ext = vx::ExtractFileExt(
        std::u16string_view(reinterpret_cast<const char16_t*>(FileName.utf16()), FileName.size()));
    return ext.empty() ? QString() : QLatin1Char('.') + QString::fromStdU16String(ext);
}
} // namespace

TViewManager::TViewManager(TSynEdit* Editor, QObject* Owner, QAction* Menu, TShare& Share)
    : FEditor(Editor), FOwner(Owner), FMenu(Menu), FShare(Share) {
    // The handler keeps the selected syntax in step with the shared file name.
    FShare.AddFileNameHandler(this, &TViewManager::FileNameChanged);
    FGroup = new QActionGroup(Owner);
    FGroup->setObjectName(QStringLiteral("SyntaxGroup"));
    // Only one syntax can be checked at a time.
    FGroup->setExclusive(true);
    FLexer = new TSynLexerAdapter(Owner);
    // Passes the adapter's signal on with this manager as sender.
    connect(FLexer, &TSynLexerAdapter::PlainLineStyled, this, [this] { emit OnPlainLine(this); });
    FBrackets = new TBracketHighlighter(Editor, FLexer, Owner);
    FCompletion = new TCompletion(Editor, FLexer, Owner);

    auto* components = new THighlighterComponents(Owner);
    FSet = &components->Set;
    for (const TSyntaxEntry& entry : FSet->Entries()) {
        QAction* item = AddSyntax(entry.Caption, entry.Highlighter, entry.Endings);
        if (!entry.Highlighter) item->setChecked(true);
    }
}

TViewManager::~TViewManager() = default;

const THighlighterSet& TViewManager::Highlighters() const {
    return *FSet;
}

QAction* TViewManager::AddSyntax(const QString& Caption, TSynCustomHighlighter* Highlighter,
                                 const QStringList& Endings) {
    // With no highlighter the action is named "SynNonMenu", which is what SelectSyntax("SynNon")
    // looks for.
    const QString name = Highlighter ? Highlighter->Name() : QStringLiteral("SynNon");
    auto* item = new QAction(Caption, FOwner);
    item->setObjectName(name + QLatin1String("Menu"));
    item->setCheckable(true);
    item->setChecked(false);
    item->setEnabled(true);
    FGroup->addAction(item);
    if (Highlighter) {
        FTagged.push_back(Highlighter);
        // Tags count from 1, so tag n maps to FTagged[n - 1] and 0 stays free for plain text; the
        // third highlighter added gets tag 3.
        SetMenuTag(item, int(FTagged.size()));
    } else {
        SetMenuTag(item, 0);
    }
    connect(item, &QAction::triggered, this, [this, item] { HighlighterMenuClick(item); });
    SubMenu(FMenu)->addAction(item);
    // Endings are kept in the order they were added, so an ending listed twice resolves to its
    // first highlighter in FileNameChanged.
    for (const QString& ending : Endings)
        FExtensions.push_back({ending, Highlighter});
    return item;
}

TSynCustomHighlighter* TViewManager::Highlighter() const {
    // A highlighter counts only while the adapter is the editor's lexer; after setLexer(nullptr)
    // this returns nullptr, even though the adapter still holds one.
    return FEditor->lexer() == FLexer ? FLexer->Highlighter() : nullptr;
}

QString TViewManager::SyntaxName() const {
    const TSynCustomHighlighter* h = Highlighter();
    return h ? h->Name() : QStringLiteral("SynNon");
}

bool TViewManager::HasHighlighterFor(const QString& FileName) const {
    const QString extension = extractFileExt(FileName);
    // A name without an extension never matches.
    if (extension.isEmpty()) return false;
    // Endings match regardless of case here, e.g. ".PAS" matches ".pas".
    for (const TExtension& e : FExtensions)
        if (e.Ending.compare(extension, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString TViewManager::HighlighterList() const {
    // The heading is underlined with 22 tildes, and lines end in CR LF.
    QString text = QStringLiteral("verfügbare Highlighter\r\n") + QString(22, QLatin1Char('~')) +
                   QLatin1String("\r\n\r\n");
    // Endings grouped by syntax, in the order each syntax first occurs.
    std::vector<std::pair<QString, QStringList>> groups;
    for (const TExtension& e : FExtensions) {
        const QString name = e.Highlighter ? e.Highlighter->Name() : QStringLiteral("SynNon");
        // The linear search keeps first-seen order; endings without a highlighter are grouped
        // under SynNon.
        auto group =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == name; });
        if (group == groups.end()) {
            groups.push_back({name, {}});
            group = groups.end() - 1;
        }
        group->second << e.Ending;
    }
    for (const auto& [name, endings] : groups)
        text += QLatin1String("* ") + name + QLatin1String(" (") + endings.join(QLatin1String(", ")) +
                QLatin1String(")\r\n");
    return text;
}

void TViewManager::SelectSyntax(const QString& SyntaxName) {
    const QString name = SyntaxName + QLatin1String("Menu");
    // Triggering runs the same handler as a menu click, so the check mark, the lexer and the
    // change signal all follow; a name with no action does nothing.
    for (QAction* item : MenuEntries(FMenu))
        if (item->objectName() == name) item->trigger();
}

void TViewManager::FileNameChanged(TShare*) {
    const QString& fileName = FShare.FileName();
    for (const TExtension& e : FExtensions) {
        // Endings are compared case-sensitively with the end of the whole name, first match wins,
        // and entries without a highlighter are skipped; plain text is the fallback.
        if (e.Highlighter && fileName.endsWith(e.Ending, Qt::CaseSensitive)) {
            SelectSyntax(e.Highlighter->Name());
            return;
        }
    }
    SelectSyntax(QStringLiteral("SynNon"));
}

void TViewManager::HighlighterMenuClick(QObject* Sender) {
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item) return;
    const int tag = MenuTag(item);
    // A tag outside 1 to FTagged.size() counts as 0, which removes the highlighter.
    setHighlighter(tag > 0 && tag <= int(FTagged.size()) ? FTagged[std::size_t(tag - 1)] : nullptr);
    item->setChecked(true);
    emit OnHighlighterChange(this);
}

// A large text loaded without styles gets them here if it can (see TScintillaDocument), with the
// caret, selection and top line where they were.
void TViewManager::expectHighlighting(bool Value) {
    TScintillaDocument& document = FEditor->Document();
    // Turning highlighting off, or asking for it on a document that is already styled, needs no
    // position bookkeeping.
    if (!Value || document.Styled()) {
        document.ExpectHighlighting(Value);
        return;
    }
    // Anchor, caret and top line are saved before the document is asked to style itself, and they
    // are put back only if it did.
    const qint64 anchor = FEditor->SendScintilla(Sci::SCI_GETANCHOR);
    const qint64 caret = FEditor->CaretPosition();
    const int top = FEditor->TopLine();
    document.ExpectHighlighting(true);
    // If the document still has no styles, listeners are told the text stays plain, and the saved
    // position is not restored.
    if (!document.Styled()) {
        emit OnPlainDocument(this);
        return;
    }
    FEditor->SelectPositions(anchor, caret);
    FEditor->SetTopLine(top);
}

void TViewManager::setHighlighter(TSynCustomHighlighter* Highlighter) {
    // Called before the early return, so it also runs when the highlighter stays the same.
    expectHighlighting(Highlighter != nullptr);
    if (Highlighter == this->Highlighter()) return;
    // The gutter look and the font are captured before setLexer resets every style, then restored
    // afterwards.
    const TGutterLook gutter(FEditor);
    const QFont font = FEditor->font();
    // The new highlighter sets its own levels as it styles; none are left of the old one.
    FEditor->ClearFolds();
    if (!Highlighter) {
        FEditor->setLexer(nullptr);
        FEditor->setFont(font);
        // The text keeps the style numbers the highlighter gave it: all of them take the editor's
        // own font and colours again.
        FEditor->SendScintilla(Sci::SCI_STYLECLEARALL);
    } else {
        FLexer->SetHighlighter(Highlighter);
        // The adapter gets the editor's font and colours as its base look.
        FLexer->SetBaseLook(font, FEditor->color(), FEditor->paper());
        // Setting the lexer again also when only the highlighter changed restyles the whole text.
        FEditor->setLexer(FLexer);
    }
    gutter.Restore();
    FBrackets->Update();
}

// ---- view commands ----

int TViewManager::FontSize() const {
    return FEditor->font().pointSize();
}

void TViewManager::setFontSize(int Points) {
    QFont font = FEditor->font();
    font.setPointSize(Points);
    // With a highlighter, QWidget::setFont changes only the widget itself and the size reaches the
    // styles through the lexer's base look; without one, the editor's own setFont is used.
    if (Highlighter()) {
        FEditor->QWidget::setFont(font);
        FLexer->SetBaseLook(font, FEditor->color(), FEditor->paper());
    } else {
        FEditor->setFont(font);
    }
}

namespace {
// Index of the current size in the table; a size not found counts as the last step.
int stepOf(int Points) {
    // Sizes are compared exactly, so a size between two steps counts as the last step: Bigger then
    // stays at the largest size and Smaller goes one step below it.
    const int count = int(std::size(TViewManager::FontSizes));
    for (int i = 0; i < count; ++i)
        if (TViewManager::FontSizes[i] == Points) return i;
    return count - 1;
}
} // namespace

void TViewManager::FontBiggerClick(QObject*) {
    const int step = stepOf(FontSize());
    // Clamped at the last entry of the table.
    setFontSize(FontSizes[qMin(step + 1, int(std::size(FontSizes)) - 1)]);
}

void TViewManager::FontSmallerClick(QObject*) {
    const int step = stepOf(FontSize());
    // Clamped at the first entry of the table.
    setFontSize(FontSizes[qMax(step - 1, 0)]);
}

void TViewManager::FontNormalClick(QObject*) {
    setFontSize(NormalFontSize);
}

void TViewManager::WordWrapClick(QObject* Sender) {
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item) return;
    // The action's check state is flipped here and then drives the wrap mode.
    item->setChecked(!item->isChecked());
    FEditor->setWrapMode(item->isChecked() ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void TViewManager::SpecialCharsClick(QObject* Sender) {
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item) return;
    item->setChecked(!item->isChecked());
    const bool shown = item->isChecked();
    FEditor->setWhitespaceVisibility(shown ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    // Whitespace and line ends are shown or hidden together.
    FEditor->SetLineEndsVisible(shown);
}

// ---- folding ----

namespace {
long sci(TSynEdit* Editor, unsigned int Message, qint64 W = 0, qint64 L = 0) {
    // Casts both arguments to the types SendScintilla takes, so callers can pass positions and
    // line numbers as qint64.
    return Editor->SendScintilla(Message, static_cast<unsigned long>(W), long(L));
}
} // namespace

void TViewManager::FoldAllClick(QObject*) {
    // Folding needs a highlighter whose adapter reports folds.
    if (!Highlighter() || !FLexer->Folds()) return;
    // Every level must be known before the folds close.
    FLexer->StyleTo(sci(FEditor, Sci::SCI_GETLENGTH));
    sci(FEditor, Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_CONTRACT);
    // The caret goes to a line that can be seen: the outermost header above it.
    const long caretLine = sci(FEditor, Sci::SCI_LINEFROMPOSITION, FEditor->CaretPosition());
    long line = caretLine;
    while (line > 0 && !sci(FEditor, Sci::SCI_GETLINEVISIBLE, line))
        line = sci(FEditor, Sci::SCI_GETFOLDPARENT, line);
    if (line != caretLine) sci(FEditor, Sci::SCI_GOTOLINE, qMax(0L, line));
}

void TViewManager::UnfoldAllClick(QObject*) {
    sci(FEditor, Sci::SCI_FOLDALL, Sci::SC_FOLDACTION_EXPAND);
    // The caret may have been inside a closed fold, so the view is scrolled to show it.
    sci(FEditor, Sci::SCI_SCROLLCARET);
}

void TViewManager::ToggleFoldClick(QObject*) {
    if (!Highlighter() || !FLexer->Folds()) return;
    long line = sci(FEditor, Sci::SCI_LINEFROMPOSITION, FEditor->CaretPosition());
    // The caret's line itself when it starts a fold, else the fold it lies in.
    FLexer->StyleTo(sci(FEditor, Sci::SCI_POSITIONFROMLINE, line + 1));
    if (!(sci(FEditor, Sci::SCI_GETFOLDLEVEL, line) & Sci::SC_FOLDLEVELHEADERFLAG))
        line = sci(FEditor, Sci::SCI_GETFOLDPARENT, line);
    // A negative parent means the caret lies in no fold.
    if (line < 0) return;
    sci(FEditor, Sci::SCI_TOGGLEFOLD, line);
    // A caret inside the closed fold goes to its header line's end.
    if (!sci(FEditor, Sci::SCI_GETLINEVISIBLE,
             sci(FEditor, Sci::SCI_LINEFROMPOSITION, FEditor->CaretPosition())))
        sci(FEditor, Sci::SCI_GOTOPOS, sci(FEditor, Sci::SCI_GETLINEENDPOSITION, line));
}

void TViewManager::FoldMarginClick(QObject* Sender) {
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item) return;
    item->setChecked(!item->isChecked());
    // The adapter's folding and the fold margin are switched together.
    FLexer->SetFolding(item->isChecked());
    FEditor->SetFoldMarginVisible(item->isChecked());
}

// ---- completion ----

void TViewManager::CompleteClick(QObject*) {
    FCompletion->Show();
}

void TViewManager::AutoCompleteClick(QObject* Sender) {
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item) return;
    item->setChecked(!item->isChecked());
    // The Automatic flag follows the action's check state.
    FCompletion->Automatic = item->isChecked();
}
