/*
 * Offers completions in the editor through the control's autocompletion list and call tips.
 * Candidates takes the word before the caret and asks contextAt which highlighter token and part
 * it lies in. It then picks its sources: HTML elements or attributes, CSS properties or values,
 * script members after "editor." or "tools.", or, for plain words, the part's keywords, a
 * background word index and the words now on screen. open() hands the sorted list to the control.
 * charAdded opens it while typing and shows call tips after "(", and eventFilter decides what Tab,
 * Return and Escape do while the list is up. The index is rebuilt on the thread pool after a
 * document change, at most every five seconds, and swapped in on the main thread.
 */
#include "view/Completion.h"

#include "ui/SynEdit.h"
#include "view/FoldLevels.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/SynHighlighters.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QThreadPool>
#include <algorithm>
#include <map>
#include <unordered_set>

using Sci = QsciScintillaBase;
using namespace Completion;

namespace {
// Lowers byte by byte through SynChars::Lower. Keys therefore compare without case only for the
// bytes it folds.
std::string lower(std::string_view S) {
    std::string out(S);
    for (char& c : out)
        c = SynChars::Lower(c);
    return out;
}

// The bytes of [From, To) no farther than Reach from Around: a long line is not read whole for the
// few hundred characters the window shows of it.
std::pair<qint64, qint64> near(qint64 From, qint64 To, qint64 Around, qint64 Reach) {
    // For example From 100, To 900, Around 500 and Reach 200 give [300, 700).
    return {std::max(From, Around - Reach), std::min(To, Around + Reach)};
}

// Text without the pieces of words where it was cut out of a longer text.
std::string_view wholeWords(std::string_view Text, bool CutAtStart, bool CutAtEnd) {
    // A cut may fall inside a word. Dropping the partial word at a cut end keeps a fragment such
    // as the tail of a word out of the lists.
    if (CutAtStart)
        while (!Text.empty() && SynChars::IsWord(Text.front()))
            Text.remove_prefix(1);
    if (CutAtEnd)
        while (!Text.empty() && SynChars::IsWord(Text.back()))
            Text.remove_suffix(1);
    return Text;
}

// Splits at single blanks. The empty piece before a doubled blank is skipped (blank == 0), and the
// last piece runs to the end because substr with npos takes the rest.
std::vector<std::string> split(const char* Words) {
    std::vector<std::string> out;
    std::string_view rest(Words);
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        if (blank != 0) out.emplace_back(rest.substr(0, blank));
        if (blank == std::string_view::npos) break;
        rest.remove_prefix(blank + 1);
    }
    return out;
}

// The elements of HTML5 (the living standard's list).
const char* const htmlElements =
    "a abbr address area article aside audio b base bdi bdo blockquote body br button canvas caption cite "
    "code col colgroup data datalist dd del details dfn dialog div dl dt em embed fieldset figcaption figure "
    "footer form h1 h2 h3 h4 h5 h6 head header hgroup hr html i iframe img input ins kbd label legend li "
    "link main map mark math menu meta meter nav noscript object ol optgroup option output p picture pre "
    "progress q rp rt ruby s samp script search section select slot small source span strong style sub "
    "summary sup svg table tbody td template textarea tfoot th thead time title tr track u ul var video wbr";
// Global attributes, the attributes of the elements above, and the common event handlers.
const char* const htmlAttributes =
    "accesskey autocapitalize autofocus class contenteditable dir draggable enterkeyhint hidden id inert "
    "inputmode is itemid itemprop itemref itemscope itemtype lang nonce popover spellcheck style tabindex "
    "title translate accept accept-charset action allow alt async autocomplete autoplay charset checked "
    "cite cols colspan content controls coords crossorigin data datetime decoding default defer dirname "
    "disabled download enctype for form formaction formenctype formmethod formnovalidate formtarget headers "
    "height high href hreflang http-equiv integrity ismap kind label list loading loop low max maxlength "
    "media method min minlength multiple muted name novalidate open optimum pattern ping placeholder "
    "playsinline poster preload readonly referrerpolicy rel required reversed rows rowspan sandbox scope "
    "selected shape size sizes span src srcdoc srclang srcset start step target type usemap value width "
    "wrap aria-label aria-hidden aria-describedby role onblur onchange onclick onfocus oninput onkeydown "
    "onkeyup onload onmouseout onmouseover onsubmit";
const char* const cssValues =
    "absolute auto baseline block bold bolder border-box both bottom capitalize center collapse column "
    "contain content-box cover dashed dotted double ease ease-in ease-in-out ease-out fixed flex flex-end "
    "flex-start grid hidden important inherit initial inline inline-block inline-flex italic justify left "
    "lighter linear lowercase middle no-repeat none normal nowrap pointer relative repeat repeat-x repeat-y "
    "right row scroll solid space-around space-between space-evenly static sticky stretch table "
    "transparent underline unset uppercase visible wrap";

bool isNameChar(char C) {
    return SynChars::IsWord(C) || C == '-';
}
} // namespace

// ---- word lists ----

TWordList::TWordList(std::vector<std::string> Words) {
    Add(std::move(Words));
}

// Each word is stored as a pair of its lowered key and its own spelling. sort orders the pairs by
// key, then by spelling, and unique drops only pairs equal in both, so "Div" and "div" both stay.
void TWordList::Add(std::vector<std::string> Words) {
    FWords.reserve(FWords.size() + Words.size());
    for (std::string& w : Words) {
        std::string key = lower(w);
        FWords.emplace_back(std::move(key), std::move(w));
    }
    sort();
}

void TWordList::sort() {
    std::sort(FWords.begin(), FWords.end());
    FWords.erase(std::unique(FWords.begin(), FWords.end()), FWords.end());
}

// lower_bound finds the first key not below the lowered prefix, and every key starting with it
// follows in order. A key equal to the prefix is left out because it has nothing to complete. With
// prefix "Ta", "table" is offered.
void TWordList::Match(std::string_view Prefix, std::vector<std::string>& Out) const {
    const std::string key = lower(Prefix);
    auto it = std::lower_bound(FWords.begin(), FWords.end(), key,
                               [](const auto& Item, const std::string& K) { return Item.first < K; });
    for (; it != FWords.end() && it->first.starts_with(key); ++it)
        if (it->first.size() > key.size()) Out.push_back(it->second);
}

// Words are gathered as views into Text in an unordered set, which removes repeats, and copied
// into strings on return, in no particular order. Words shorter than MinLength and words starting
// with a digit are skipped.
std::vector<std::string> Completion::CollectWords(std::string_view Text, int MinLength) {
    std::unordered_set<std::string_view> seen;
    const char* s = Text.data();
    const int length = int(Text.size());
    int p = 0;
    while (p < length) {
        if (!SynChars::IsWord(s[p])) {
            ++p;
            continue;
        }
        const int end = SynChars::SkipWord(s, p, length);
        if (end - p >= MinLength && !SynChars::IsDigit(s[p])) seen.emplace(s + p, std::size_t(end - p));
        p = end;
    }
    return std::vector<std::string>(seen.begin(), seen.end());
}

// The name is the run of letters, digits and '_' after the first blanks of the trimmed
// declaration: "procedure Save(Name: string)" gives "Save". Without a blank, p is -1 and the name
// is empty.
TScriptMember Completion::ScriptMemberOf(const QString& Object, const QString& Declaration) {
    const QString text = Declaration.trimmed();
    qsizetype p = text.indexOf(QLatin1Char(' '));
    while (p >= 0 && p < text.size() && text[p] == QLatin1Char(' '))
        ++p;
    qsizetype end = p;
    while (end >= 0 && end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_')))
        ++end;
    return {Object, p < 0 ? QString() : text.mid(p, end - p), text};
}

// Each list is built on its first call as a function-local static and shared after that.
const TWordList& Completion::HtmlElements() {
    static const TWordList list(split(htmlElements));
    return list;
}
const TWordList& Completion::HtmlAttributes() {
    static const TWordList list(split(htmlAttributes));
    return list;
}
const TWordList& Completion::CssValues() {
    static const TWordList list(split(cssValues));
    return list;
}

// The keywords (or for a style sheet the property names) of a highlighter, built at its first use.
const TWordList& TCompletion::wordsOf(const TSynCustomHighlighter* Part) const {
    // Lists are cached per highlighter in FKeywords. A part that is neither a code nor a CSS
    // highlighter gets an empty list, and that list is cached too.
    auto it = FKeywords.find(Part);
    if (it != FKeywords.end()) return it->second;
    std::vector<std::string> words;
    if (auto* code = dynamic_cast<const TSynCodeHighlighter*>(Part))
        words = code->Keywords().Words();
    else if (auto* css = dynamic_cast<const TSynCssSyn*>(Part))
        words = css->Properties().Words();
    return FKeywords.emplace(Part, TWordList(std::move(words))).first->second;
}

// ---- the controller ----

TCompletion::TCompletion(TSynEdit* Editor, TSynLexerAdapter* Lexer, QObject* Parent)
    : QObject(Parent), FEditor(Editor), FFiltered(Editor), FLexer(Lexer) {
    // The filter lets keys reach eventFilter before the control handles them, which decides what
    // they do while the list is open.
    Editor->installEventFilter(this);
    connect(Editor, &QsciScintillaBase::SCN_CHARADDED, this, &TCompletion::charAdded);
    connect(Editor, &QsciScintillaBase::SCN_AUTOCCOMPLETED, this,
            [this](const char* Selection, int, int, int) { completed(QString::fromUtf8(Selection)); });
    // Any change only marks the index as stale. requestIndex rebuilds it at the next list of plain
    // words.
    auto dirty = [this] { FIndexDirty = true; };
    connect(&Editor->Document(), &TTextDocument::Changed, this, dirty);
    connect(&Editor->Document(), &TTextDocument::BulkChanged, this, dirty);
    connect(&Editor->Document(), &TTextDocument::Loaded, this, [this] {
        FIndexDirty = true;
        FIndexStartedMs = -1; // a new text: its words are wanted at the first list
    });
}

TCompletion::~TCompletion() {
    if (FFiltered) FFiltered->removeEventFilter(this);
}

// Returns 0 without sending anything while FEditor is null.
long TCompletion::sci(unsigned int Message, qint64 W, qint64 L) const {
    return FEditor ? FEditor->SendScintilla(Message, static_cast<unsigned long>(W), long(L)) : 0;
}

// Start is the byte position where the word begins and WordEnd the caret. *Part receives the
// highlighter part that owns the token there, or nullptr.
TContext TCompletion::contextAt(qint64 Start, qint64 WordEnd, const TSynCustomHighlighter** Part) const {
    *Part = nullptr;
    const TSynCustomHighlighter* highlighter =
        FLexer && FEditor && FEditor->lexer() ? FLexer->Highlighter() : nullptr;
    if (!highlighter) return TContext::Words;
    const long line = sci(Sci::SCI_LINEFROMPOSITION, Start);
    const qint64 lineStart = sci(Sci::SCI_POSITIONFROMLINE, line);
    const int column = int(Start - lineStart);
    const std::string_view before(
        reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, lineStart, column)), std::size_t(column));
    // The script-member test reads the text before the word only and runs before any tokens are
    // looked at.
    if (highlighter->Name() == QLatin1String("SynPas")) {
        const std::string text = lower(before);
        if (text.ends_with("editor.") || text.ends_with("tools.")) return TContext::ScriptMember;
    }
    TSynTokens tokens;
    QByteArray text;
    // When the adapter gives no tokens for the line, plain words are offered.
    if (!FLexer->LineTokens(int(line), tokens, &text)) return TContext::Words;
    // The token the word lies in, or for an empty word the one just before it.
    const int at = WordEnd > Start ? column : qMax(0, column - 1);
    const TSynToken* token = nullptr;
    // There is no break, so the last token containing the byte is the one kept.
    for (const TSynToken& t : tokens.Items)
        if (t.Start <= at && at < t.Start + t.Length) token = &t;
    // An attribute index beyond the highlighter's count falls back to plain words.
    if (!token || token->Attribute >= highlighter->AttributeCount()) return TContext::Words;
    const TSynHighlighterAttributes* attribute = highlighter->Attribute(token->Attribute);
    *Part = OwnerOfAttribute(*highlighter, attribute);
    // A symbol token right after "<" or "</" still asks for an element name, so an empty name
    // typed there gets the element list.
    const bool afterTagStart = before.ends_with("<") || before.ends_with("</");
    if (auto* html = dynamic_cast<const TSynHTMLSyn*>(*Part)) {
        if (attribute == html->KeyAttri || attribute == html->UndefKeyAttri ||
            (afterTagStart && attribute == html->SymbolAttri))
            return TContext::HtmlElement;
        if (attribute == html->IdentifierAttri) return TContext::HtmlAttribute;
    } else if (auto* css = dynamic_cast<const TSynCssSyn*>(*Part)) {
        if (attribute == css->KeyAttri || attribute == css->UndefPropertyAttri) return TContext::CssProperty;
        if (attribute == css->ValueAttri) return TContext::CssValue;
    }
    return TContext::Words;
}

// The prefix is the run of name characters just before the caret. Its context decides which lists
// are matched against it.
std::vector<std::string> TCompletion::Candidates(TContext* Context, int* PrefixBytes) const {
    std::vector<std::string> out;
    if (!FEditor) return out;
    const qint64 caret = FEditor->CaretPosition();
    const qint64 lineStart = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_LINEFROMPOSITION, caret));
    const int column = int(caret - lineStart);
    const char* line = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, lineStart, column));
    // Names in markup and style sheets may hold "-"; other words not.
    int start = column;
    while (start > 0 && isNameChar(line[start - 1]))
        --start;
    const TSynCustomHighlighter* part = nullptr;
    const TContext context = contextAt(lineStart + start, caret, &part);
    const bool names = context == TContext::HtmlElement || context == TContext::HtmlAttribute ||
                       context == TContext::CssProperty || context == TContext::CssValue;
    // Outside names, the start moves forward past leading non-word bytes: walking back over "x =
    // -foo" gives "-foo", and this step leaves "foo".
    if (!names)
        while (start < column && !SynChars::IsWord(line[start]))
            ++start;
    const std::string_view prefix(line + start, std::size_t(column - start));
    if (Context) *Context = context;
    // PrefixBytes is the length passed to SCI_AUTOCSHOW, that is, how many bytes before the caret
    // count as typed already.
    if (PrefixBytes) *PrefixBytes = int(prefix.size());

    switch (context) {
    case TContext::HtmlElement:
        HtmlElements().Match(prefix, out);
        break;
    case TContext::HtmlAttribute:
        HtmlAttributes().Match(prefix, out);
        break;
    case TContext::CssProperty:
        wordsOf(part).Match(prefix, out);
        break;
    case TContext::CssValue:
        CssValues().Match(prefix, out);
        break;
    case TContext::ScriptMember: {
        // contextAt found "editor." or "tools." before the word, so anything other than "editor."
        // means Tools.
        const std::string before = lower(std::string_view(line, std::size_t(start)));
        const QString object =
            before.ends_with("editor.") ? QStringLiteral("Editor") : QStringLiteral("Tools");
        const QString typed = QString::fromUtf8(prefix.data(), qsizetype(prefix.size()));
        // Members are matched by a case-insensitive start. Unlike TWordList::Match, a name equal
        // to what was typed is offered too.
        for (const TScriptMember& m : ScriptMembers)
            if (m.Object == object && m.Name.startsWith(typed, Qt::CaseInsensitive))
                out.push_back(m.Name.toStdString());
        break;
    }
    case TContext::Words: {
        // Keywords of the part the caret is in; a style sheet's property names only where a property goes.
        if (part && !dynamic_cast<const TSynCssSyn*>(part))
            wordsOf(part).Match(prefix, out);
        else if (!part && FLexer && FEditor->lexer() && FLexer->Highlighter())
            wordsOf(FLexer->Highlighter()).Match(prefix, out);
        // The background index covers a window around the view as of its last rebuild, so it may
        // lag behind recent edits.
        FIndex.Match(prefix, out);
        // The lines on screen, as they are now: words just typed are offered at once.
        const long first = sci(Sci::SCI_DOCLINEFROMVISIBLE, sci(Sci::SCI_GETFIRSTVISIBLELINE));
        // The screen range ends at the start of line last, or at the end of the text when that
        // line does not exist.
        const long last = first + sci(Sci::SCI_LINESONSCREEN) + 1;
        const qint64 screenStart = sci(Sci::SCI_POSITIONFROMLINE, first);
        const qint64 screenEnd = last < sci(Sci::SCI_GETLINECOUNT) ? sci(Sci::SCI_POSITIONFROMLINE, last)
                                                                   : sci(Sci::SCI_GETLENGTH);
        // Only ScreenBytes on either side of the caret are read, however long the visible lines
        // are.
        const auto [from, to] = near(screenStart, screenEnd, caret, ScreenBytes);
        const char* screen = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, from, to - from));
        const std::string_view words =
            wholeWords(std::string_view(screen, std::size_t(to - from)), from > screenStart, to < screenEnd);
        // The screen's words form a fresh list each time, using CollectWords' default MinLength.
        TWordList(CollectWords(words)).Match(prefix, out);
        break;
    }
    }
    // The sources may overlap, so duplicates are removed after sorting. The cap of 1000 then keeps
    // the first entries in byte order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    if (out.size() > 1000) out.resize(1000);
    return out;
}

void TCompletion::Show() {
    open(true);
}

// A list opened on request (Explicit) counts as chosen, so Return takes its entry at once. An
// automatic list waits until an arrow key moves it.
bool TCompletion::open(bool Explicit) {
    if (!FEditor) return false;
    TContext context = TContext::Words;
    int prefix = 0;
    const std::vector<std::string> items = Candidates(&context, &prefix);
    // The index is asked for only for plain words; a rebuild shows up in a later list.
    if (context == TContext::Words) requestIndex();
    if (items.empty()) return false;
    std::string list;
    for (const std::string& item : items) {
        if (!list.empty()) list += '\n';
        list += item;
    }
    // The separator is a newline, which no candidate holds. Case is ignored as in the matching,
    // the control sorts the list itself, it hides the list when nothing matches, and a single
    // candidate is still shown rather than inserted.
    sci(Sci::SCI_AUTOCSETSEPARATOR, '\n');
    sci(Sci::SCI_AUTOCSETIGNORECASE, 1);
    sci(Sci::SCI_AUTOCSETORDER, Sci::SC_ORDER_PERFORMSORT);
    sci(Sci::SCI_AUTOCSETAUTOHIDE, 1);
    sci(Sci::SCI_AUTOCSETCHOOSESINGLE, 0);
    sci(Sci::SCI_AUTOCSETMAXHEIGHT, 10);
    FEditor->SendScintilla(Sci::SCI_AUTOCSHOW, static_cast<unsigned long>(prefix), list.c_str());
    FChosen = Explicit;
    return true;
}

void TCompletion::charAdded(int Character) {
    if (!FEditor) return;
    const qint64 caret = FEditor->CaretPosition();
    if (Character == '(') {
        // A call tip for the script member before the bracket.
        const qint64 lineStart = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_LINEFROMPOSITION, caret));
        // The caret stands after the "(" just typed, so column - 1 points at the "(". In
        // "Editor.Save(" the word before it is "Save".
        const int column = int(caret - lineStart) - 1;
        const char* line = reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, lineStart, column));
        int start = column;
        while (start > 0 && SynChars::IsWord(line[start - 1]))
            --start;
        if (start < column) showCallTip(QString::fromUtf8(line + start, column - start));
        return;
    }
    // Nothing opens by itself while Automatic is off or a list is already shown.
    if (!Automatic || sci(Sci::SCI_AUTOCACTIVE)) return;
    const char c = char(Character);
    // Characters above 0x7F never open the list; only word characters and '.' do.
    if (Character > 0x7F || !(SynChars::IsWord(c) || c == '.')) return;
    const qint64 wordStart = sci(Sci::SCI_WORDSTARTPOSITION, caret, 1);
    if (c == '.') {
        TContext context = TContext::Words;
        const TSynCustomHighlighter* part = nullptr;
        // A '.' opens a list only where contextAt sees a script member, that is, after "editor."
        // or "tools.".
        context = contextAt(caret, caret, &part);
        if (context == TContext::ScriptMember) open(false);
        return;
    }
    // At least three bytes of the word must be typed, and a word whose list was dismissed with
    // Escape stays quiet: FDeclinedAt holds its start.
    if (caret - wordStart < 3 || wordStart == FDeclinedAt) return;
    open(false);
}

// A member chosen from the list gets its call tip at once.
void TCompletion::completed(const QString& Text) {
    showCallTip(Text);
}

// Call tips exist only under the SynPas highlighter. A member's declaration is shown when the
// lowered text before the caret ends with its object and name, with or without "(".
void TCompletion::showCallTip(const QString& Member) {
    if (!FEditor || !FLexer || !FLexer->Highlighter() ||
        FLexer->Highlighter()->Name() != QLatin1String("SynPas"))
        return;
    const qint64 caret = FEditor->CaretPosition();
    const qint64 lineStart = sci(Sci::SCI_POSITIONFROMLINE, sci(Sci::SCI_LINEFROMPOSITION, caret));
    const std::string before = lower(std::string_view(
        reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, lineStart, caret - lineStart)),
        std::size_t(caret - lineStart)));
    for (const TScriptMember& m : ScriptMembers) {
        // For object Editor and name Save the text looked for is "editor.save".
        const std::string call = lower((m.Object + QLatin1Char('.') + m.Name).toStdString());
        if (m.Name.compare(Member, Qt::CaseInsensitive) == 0 &&
            (before.ends_with(call) || before.ends_with(call + "("))) {
            FEditor->SendScintilla(Sci::SCI_CALLTIPSHOW, static_cast<unsigned long>(caret),
                                   m.Declaration.toUtf8().constData());
            return;
        }
    }
}

void TCompletion::requestIndex() {
    if (!FEditor || FBuilding || !FIndexDirty) return;
    // A fresh index at most every few seconds: what was typed since shows from the screen anyway.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A build started 3000 ms ago returns here. FIndexDirty stays set, so a later call builds.
    if (FIndexStartedMs >= 0 && now - FIndexStartedMs < 5000) return;
    const long first = sci(Sci::SCI_DOCLINEFROMVISIBLE, sci(Sci::SCI_GETFIRSTVISIBLELINE));
    const long lines = sci(Sci::SCI_GETLINECOUNT);
    // The window is WindowLines lines above the first visible line and below the last, clipped to
    // the text, then narrowed to WindowBytes around the caret.
    const long from = std::max(0L, first - WindowLines);
    const long to = std::min(lines, first + sci(Sci::SCI_LINESONSCREEN) + WindowLines);
    const qint64 windowStart = sci(Sci::SCI_POSITIONFROMLINE, from);
    const qint64 windowEnd = to < lines ? sci(Sci::SCI_POSITIONFROMLINE, to) : sci(Sci::SCI_GETLENGTH);
    const auto [start, end] = near(windowStart, windowEnd, FEditor->CaretPosition(), WindowBytes);
    std::string text(wholeWords(
        std::string_view(reinterpret_cast<const char*>(sci(Sci::SCI_GETRANGEPOINTER, start, end - start)),
                         std::size_t(end - start)),
        start > windowStart, end < windowEnd));
    // FBuilding is set before the task starts, so only one build runs at a time. FIndexDirty is
    // cleared now, so edits made during the build mark the index stale again.
    FBuilding = true;
    FIndexDirty = false;
    FIndexStartedMs = now;
    QPointer<TCompletion> self(this);
    // The bytes were copied into a std::string on the main thread, so the pool task never reads
    // the control's buffer.
    QThreadPool::globalInstance()->start([self, text = std::move(text)]() mutable {
        auto words = std::make_shared<TWordList>(CollectWords(text));
        text.clear();
        // The result comes back through a queued call on the application object, so the swap runs
        // on the main thread. The guarded self drops it when the controller is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, words] {
                if (!self) return;
                self->FIndex = std::move(*words);
                self->FBuilding = false;
            },
            Qt::QueuedConnection);
    });
}

// Only key presses on the filtered editor while a list is shown are handled; everything else
// passes on.
bool TCompletion::eventFilter(QObject* Watched, QEvent* E) {
    if (Watched != FFiltered || E->type() != QEvent::KeyPress || !sci(Sci::SCI_AUTOCACTIVE))
        return QObject::eventFilter(Watched, E);
    auto* key = static_cast<QKeyEvent*>(E);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Moving through the list marks an entry as chosen. Returning false lets the control move
        // its selection.
        FChosen = true;
        return false; // the list moves
    case Qt::Key_Tab:
        // Tab always takes the highlighted entry, whether or not it was chosen.
        sci(Sci::SCI_AUTOCCOMPLETE);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FChosen) {
            sci(Sci::SCI_AUTOCCOMPLETE);
            return true;
        }
        // Not chosen: the list goes, the line break is typed.
        sci(Sci::SCI_AUTOCCANCEL);
        return false;
    case Qt::Key_Escape:
        // Escape records where the current word starts, so charAdded does not reopen the list
        // while that word is typed on.
        FDeclinedAt = sci(Sci::SCI_WORDSTARTPOSITION, FEditor->CaretPosition(), 1);
        sci(Sci::SCI_AUTOCCANCEL);
        return true;
    default:
        return false;
    }
}
