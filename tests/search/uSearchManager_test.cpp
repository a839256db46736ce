/*
 * Tests the search manager: find, find next and previous, replace and replace all in one text, and
 * find and replace in files running in the background. Each in-text test builds a THarness, whose
 * manager works through TTextView on either the editor control or a plain document, asks its
 * questions through scripted prompts and gets its dialogs from DialogFactory. A dialog entry must
 * be queued before the manager opens the dialog, since TFakeSearchDialog::ShowModal takes the
 * front of the queue. In-files tests use TFilesHarness, collect the OnOutput text and wait until
 * FilesRunning() turns false before reading it.
 */
#include "FileTree.h"
#include "document/FileState.h"
#include "document/PlainDocument.h"
#include "search/dlgSearch.h"
#include "search/uSearchManager.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "support/WaitUntil.h"
#include "ui/Exceptions.h"
#include "ui/OutputView.h"
#include "ui/Prompts.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

namespace {
// Stands in for the modal dialog: shows what the manager wrote, lets the "user" change it and
// closes with the scripted button.
struct TScriptedDialogs {
    // Result is what ShowModal returns, as if that button had closed the dialog; Change edits the
    // options the manager wrote, and nullptr leaves them as they were.
    struct TEntry {
        int Result = mrOk;
        std::function<void(TSearchOptions&)> Change;
    };
    // Holds one entry per dialog the manager opens, taken from the front in order.
    std::deque<TEntry> Queue;
    // Every value the manager passed to SetOptions, so tests can read what the dialog would have
    // shown.
    QList<TSearchOptions> Shown;
};

class TFakeSearchDialog : public TSearchDialogIntf {
public:
    explicit TFakeSearchDialog(TScriptedDialogs& Script) : FScript(Script) {}
    void SetOptions(const TSearchOptions& Value) override {
        FOptions = Value;
        FScript.Shown << Value;
    }
    TSearchOptions Options() const override { return FOptions; }
    // The manager reads the outcome through Options() afterwards, so Change works on FOptions, the
    // copy the manager set.
    int ShowModal() override {
        const TScriptedDialogs::TEntry entry = FScript.Queue.front();
        FScript.Queue.pop_front();
        if (entry.Change) entry.Change(FOptions);
        return entry.Result;
    }

private:
    TScriptedDialogs& FScript;
    TSearchOptions FOptions;
};

void useScriptedDialogs(TSearchManager& Manager, TScriptedDialogs& Script) {
    // The factory makes a new dialog each time; all of them share Script by reference, so Script
    // must outlive every call the manager makes.
    Manager.DialogFactory = [&Script] { return std::make_unique<TFakeSearchDialog>(Script); };
}

// The options a user sets in the dialog. Flags: C case, W whole words, B backward, S selection only,
// T "Textanfang", K "mit Bestätigung", R regular expression.
std::function<void(TSearchOptions&)> with(const char* Search, const char* Flags = "",
                                          const char* Replace = "") {
    // Mode and the in-files fields stay as the manager set them. For example, with("x", "SB") sets
    // SelectionOnly and Backward, sets FromCursor true because T is absent, and leaves every other
    // flag false.
    return [=](TSearchOptions& O) {
        const QString flags = QString::fromLatin1(Flags);
        O.SearchText = QString::fromUtf8(Search);
        O.ReplaceText = QString::fromUtf8(Replace);
        O.CaseSensitive = flags.contains(QLatin1Char('C'));
        O.WholeWords = flags.contains(QLatin1Char('W'));
        O.Backward = flags.contains(QLatin1Char('B'));
        O.SelectionOnly = flags.contains(QLatin1Char('S'));
        O.FromCursor = !flags.contains(QLatin1Char('T'));
        O.Confirm = flags.contains(QLatin1Char('K'));
        O.RegularExpression = flags.contains(QLatin1Char('R'));
    };
}

// A manager on the real editor control, or on a plain document without a window, with scripted prompts
// and scripted dialogs.
struct THarness {
    TSynEdit Editor;
    TPlainDocument Plain;
    TPlainView PlainView{Plain};
    // Bound in the constructor and declared before Manager; members are initialized in declaration
    // order, so it already refers to a constructed view when Manager is built from it.
    TTextView& View; // the one searched: Editor or PlainView
    TScriptedPrompts Prompts;
    // Declared after Prompts so it is built from a constructed object, and before Manager so the
    // manager's questions already go to Prompts.
    TScopedPrompts Scope{Prompts};
    TSearchManager Manager{View};
    TScriptedDialogs Dialogs;
    QStringList Trace; // "SelStart:SelLength" after each step

    // The text is loaded before the selection is set, since the selection indexes into it; the
    // scripted dialogs are installed before any step runs.
    THarness(const char* Text, int SelStart, int SelLength, bool OnPlain = false)
        : View(OnPlain ? static_cast<TTextView&>(PlainView) : Editor) {
        View.Document().LoadText(QString::fromUtf8(Text));
        View.SetSelection(SelStart, SelLength);
        useScriptedDialogs(Manager, Dialogs);
    }
    void record() { Trace << QStringLiteral("%1:%2").arg(View.SelStart()).arg(View.SelLength()); }
};

using TStep = std::function<void(THarness&)>;

// Pushes the entry first, because Find and Replace open the dialog at once; any mode other than
// smSearch goes to Replace.
TStep dialog(TSearchMode Mode, std::function<void(TSearchOptions&)> Change, int Result = mrOk) {
    return [=](THarness& H) {
        H.Dialogs.Queue.push_back({Result, Change});
        Mode == smSearch ? H.Manager.Find() : H.Manager.Replace();
    };
}
TStep find(std::function<void(TSearchOptions&)> Change) {
    return dialog(smSearch, Change);
}
TStep replaceAll(std::function<void(TSearchOptions&)> Change) {
    // mrAll closes the dialog as if with the replace-all button.
    return dialog(smReplace, Change, mrAll);
}
const TStep next = [](THarness& H) { H.Manager.FindNext(); };
const TStep prev = [](THarness& H) { H.Manager.FindPrevious(); };

QString notFound(const char* X) {
    return QStringLiteral("Text \"%1\" nicht gefunden.").arg(QString::fromUtf8(X));
}
QString notInRange(const char* X) {
    return QStringLiteral("Text \"%1\" nicht innerhalb des markierten Textes gefunden.")
        .arg(QString::fromUtf8(X));
}
QString replaced(int N, const char* X) {
    return QStringLiteral("%1 Vorkommen von \"%2\" ersetzt.").arg(N).arg(QString::fromUtf8(X));
}
QString question(const char* X) {
    return QStringLiteral("Dieses Vorkommen von \"%1\" ersetzen?").arg(QString::fromUtf8(X));
}

// The options of an in-files page over the tree, with its subfolders.
std::function<void(TSearchOptions&)> inFiles(TSearchMode Mode, const TFileTree& Tree,
                                             std::function<void(TSearchOptions&)> Change) {
    // Change runs first, so mode, folder and subfolders override whatever it set; the folder gets
    // a trailing slash, as the dialog's Options() gives it.
    return [=, folder = Tree.Path()](TSearchOptions& O) {
        Change(O);
        O.Mode = Mode;
        O.Directory = folder + QLatin1Char('/');
        O.Subdirectories = true;
    };
}

// More hits than the window takes in before the search has to wait for it: 256,000 in 64 files.
void writeManyHits(const TFileTree& Tree) {
    // 4000 lines per file times 64 files give 256,000 hits; the files are named f00 to f63.
    QByteArray text;
    for (int i = 0; i < 4000; ++i)
        text += "treffer\n";
    for (int i = 0; i < 64; ++i)
        Tree.Write(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')), text);
}

// A manager on the editor of a named document, with the output it writes.
struct TFilesHarness {
    TFileTree Tree;
    QString Output;
    TSynEdit Editor;
    TFileState File;
    TScriptedPrompts Prompts;
    TScopedPrompts Scope{Prompts};
    TScriptedDialogs Dialogs;
    // File names the document the window holds; the in-files tests set it and see the editor text
    // of that document searched and replaced instead of the file on disk.
    TSearchManager Manager{Editor, &Editor, &File};

    TFilesHarness() {
        useScriptedDialogs(Manager, Dialogs);
        // Editor is the connection's context object; output arrives in pieces, which are appended
        // as they come.
        QObject::connect(&Manager, &TSearchManager::OnOutput, &Editor,
                         [this](const QString& T) { Output += T; });
    }
    // Closes the dialog on the in-files page; the work goes on in the background.
    void start(TSearchMode Mode, std::function<void(TSearchOptions&)> Change) {
        Dialogs.Queue.push_back({mrOk, inFiles(Mode, Tree, Change)});
        Mode == smFilesSearch ? Manager.FindInFiles() : Manager.ReplaceInFiles();
    }
    bool finished() {
        // The run goes on in the background after start returns, so tests poll FilesRunning() and
        // assert on the result.
        return WaitUntil([this] { return !Manager.FilesRunning(); });
    }
    // The pieces are joined and split on line feeds, with empty lines dropped.
    QStringList lines() const { return Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};
} // namespace

// Each row runs on the editor and on the plain document. In the first row, find selects the a at 0
// (0:1) and next goes to 2:1 and then 4:1. The third next finds nothing, keeps 4:1 and reports not
// found, and prev goes back to 2:1.
TEST(SearchManager, EdgeCasesOnTheEditorAndOnAPlainDocument) {
    struct Row {
        const char* name;
        const char* text;
        int selStart, selLength;
        std::vector<TStep> steps;
        // The answers are consumed in order. mrAll replaces the rest without asking, and its count
        // starts there: in "x x x x", Yes then All reports 3, because the replacement made on Yes
        // is not counted.
        std::vector<int> answers; // to the confirmation questions, in order
        const char* trace;        // selection after each step
        // Prompts appear in the order they are shown. In the Abbrechen row, Cancel leaves the
        // first x selected (0:1); next then moves on to the x at 2, asks, and on Yes replaces it,
        // leaving "x y x" with the caret at 3.
        QStringList messages;
        const char* result; // the text afterwards; nullptr: unchanged
    };
    // clang-format off
    const Row rows[] = {
        {"three a's, next and previous", "a a a", 0, 0, {find(with("a")), next, next, next, prev}, {},
         "0:1 2:1 4:1 4:1 2:1", {notFound("a")}, nullptr},
        {"backward from the start finds nothing", "a a a", 5, 0, {find(with("a", "BT"))}, {}, "0:0",
         {notFound("a")}, nullptr},
        {"underscore delimits a word", "foo_bar", 0, 0, {find(with("foo", "W"))}, {}, "0:3", {}, nullptr},
        {"inside a word is no whole word", "foobar", 0, 0, {find(with("foo", "W"))}, {}, "0:0", {notFound("foo")},
         nullptr},
        {"sharp s delimits a word", "Straße", 0, 0, {find(with("Stra", "W"))}, {}, "0:4", {}, nullptr},
        {"umlauts ignore case", "Das ärger", 0, 0, {find(with("ÄRGER"))}, {}, "4:5", {}, nullptr},
        {"umlauts with case", "Das ärger", 0, 0, {find(with("ÄRGER", "C"))}, {}, "0:0", {notFound("ÄRGER")},
         nullptr},
        {"replace-all counts 2 then 0", "xax", 0, 0, {replaceAll(with("x", "", "y")), replaceAll(with("x", "", "y"))},
         {}, "3:0 3:0", {replaced(2, "x"), replaced(0, "x")}, "yay"},
        {"\"Alle\" replaces the rest without asking and counts from there", "x x x x", 0, 0,
         {replaceAll(with("x", "K", "y"))}, {mrYes, mrAll}, "7:0",
         {question("x"), question("x"), replaced(3, "x")}, "y y y y"},
        {"\"Abbrechen\" stops; find next then replaces one at a time", "x x x", 0, 0,
         {replaceAll(with("x", "K", "y")), next}, {mrCancel, mrYes}, "0:1 3:0", {question("x"), question("x")},
         "x y x"},
        {"\"Nein\" leaves the occurrence and goes on", "x x", 0, 0, {replaceAll(with("x", "K", "y"))},
         {mrNo, mrYes}, "3:0", {question("x"), question("x")}, "x y"},
        {"a two-line selection is the search text", "ab\r\ncd\r\nab\r\ncd", 0, 6, {find(nullptr)}, {}, "8:6", {},
         nullptr},
        {"empty search text", "abc", 1, 0, {next}, {}, "1:0", {notFound("")}, nullptr},
        {"Textanfang replaces from the start", "x a x", 5, 0, {replaceAll(with("x", "T", "y"))}, {}, "5:0",
         {replaced(2, "x")}, "y a y"},
        {"empty replacement deletes", "axbxc", 0, 0, {replaceAll(with("x", "", ""))}, {}, "2:0",
         {replaced(2, "x")}, "abc"},
        {"replacement with line breaks and umlauts", "x-x", 0, 0, {replaceAll(with("X", "", "ä\n"))}, {}, "7:0",
         {replaced(2, "X")}, "ä\r\n-ä\r\n"},
        // "markierter Text": the selection at the operation's start stays the range of every step
        {"range kept by find next and previous", "x x x x x", 2, 5,
         {find(with("x", "S")), next, next, next, prev, prev, prev, prev}, {},
         "2:1 4:1 6:1 7:0 6:1 4:1 2:1 2:0", {notInRange("x"), notInRange("x")}, nullptr},
        {"range kept backward", "x x x x x", 2, 5, {find(with("x", "SB")), next, next, next}, {},
         "6:1 4:1 2:1 2:0", {notInRange("x")}, nullptr},
        {"range kept by each step of replace-all", "x x x x x", 2, 5, {replaceAll(with("x", "S", "yy"))}, {},
         "10:0", {replaced(3, "x")}, "x yy yy yy x"},
        {"range kept by each step of a backward replace-all", "x x x x x", 2, 5,
         {replaceAll(with("x", "SB", "yy"))}, {}, "2:0", {replaced(3, "x")}, "x yy yy yy x"},
        {"range kept by confirmed steps", "x x x x x", 2, 5, {replaceAll(with("x", "SK", "yy"))},
         {mrYes, mrNo, mrYes}, "9:0", {question("x"), question("x"), question("x")}, "x yy x yy x"},
        // a backward run must not find the search text inside its own replacements
        {"backward replace-all, replacement contains the text", "x x x", 5, 0, {replaceAll(with("x", "B", "xx"))},
         {}, "2:0", {replaced(3, "x")}, "xx xx xx"},
        {"backward single steps skip their own replacement", "x x", 3, 0,
         {dialog(smReplace, with("x", "B", "<x>")), next, next}, {}, "5:0 3:0 3:0", {notFound("x")},
         "<x> <x>"},
        {"forward replace-all, replacement contains the text", "x x", 0, 0, {replaceAll(with("x", "", "xx"))}, {},
         "5:0", {replaced(2, "x")}, "xx xx"},
        // regular expressions: lines end at CR LF, empty occurrences never repeat, groups and case
        // conversion, every occurrence taken from the text as it was before the run (as Perl does)
        {"pattern steps both ways", "a1 b22 c333", 0, 0, {find(with("\\d+", "R")), next, next, prev}, {},
         "1:1 4:2 8:3 4:2", {}, nullptr},
        {"^ at every line", "a\r\nb\r\n\r\nc", 0, 0, {replaceAll(with("^", "R", "> "))}, {}, "16:0",
         {replaced(4, "^")}, "> a\r\n> b\r\n> \r\n> c"},
        {"$ before each line break", "a\r\nb", 0, 0, {replaceAll(with("$", "R", ";"))}, {}, "6:0",
         {replaced(2, "$")}, "a;\r\nb;"},
        {"^a takes only the line's first a", "aaa\r\naa", 0, 0, {replaceAll(with("^a", "R", ""))}, {}, "4:0",
         {replaced(2, "^a")}, "aa\r\na"},
        {"empty occurrences", "axb", 0, 0, {replaceAll(with("x*", "R", "-"))}, {}, "6:0", {replaced(4, "x*")},
         "-a--b-"},
        {"empty occurrences step by step", "ab", 0, 0, {replaceAll(with("x*", "RK", "-"))}, {mrYes, mrYes, mrYes},
         "5:0", {question("x*"), question("x*"), question("x*")}, "-a-b-"},
        {"groups and case conversion", "hans meier", 0, 0,
         {replaceAll(with("(\\w+) (\\w+)", "R", "\\u$2, \\U$1"))}, {}, "11:0", {replaced(1, "(\\w+) (\\w+)")},
         "Meier, HANS"},
        {"pattern within the selection", "x1 x2 x3 x4", 3, 5, {replaceAll(with("x(\\d)", "RS", "y$1"))}, {}, "8:0",
         {replaced(2, "x(\\d)")}, "x1 y2 y3 x4"},
        {"pattern backward", "x1 x2", 5, 0, {replaceAll(with("x(\\d)", "RB", "<$1>\\n"))}, {}, "5:0",
         {replaced(2, "x(\\d)")}, "<1>\r\n <2>\r\n"},
    };
    // clang-format on
    for (const bool plain : {false, true}) {
        // A fresh harness per row keeps the options remembered in one row out of the next.
        for (const Row& row : rows) {
            SCOPED_TRACE(plain ? "plain document" : "editor control");
            THarness h(row.text, row.selStart, row.selLength, plain);
            // All answers are queued ahead; the check further down makes sure none is left over.
            for (int a : row.answers)
                h.Prompts.Answer(a);
            for (const TStep& step : row.steps) {
                step(h);
                // record() runs after every step, so the trace has one entry per step.
                h.record();
            }
            EXPECT_EQ(h.Trace.join(QLatin1Char(' ')), QString::fromLatin1(row.trace)) << row.name;
            EXPECT_EQ(h.Prompts.Messages(), row.messages) << row.name;
            EXPECT_TRUE(h.Prompts.Answers.empty()) << row.name << ": answers left over";
            // The expected text is normalized to the document's line breaks. Where X is replaced
            // by ä and LF, the result is ä CR LF, a dash, ä CR LF, and the final 7:0 is its
            // length: 3 + 1 + 3.
            EXPECT_EQ(h.View.Document().Text(), TTextDocument::NormalizeLineBreaks(
                                                    QString::fromUtf8(row.result ? row.result : row.text)))
                << row.name;
            EXPECT_EQ(h.View.UpdateCount(), 0) << row.name << ": repainting left suspended";
        }
    }
}

// The dialog shows the current selection as the search text while keeping the other remembered
// options, and cancelling leaves the remembered options alone.
TEST(SearchManager, DialogShowsSelectionAndCancelKeepsTheOptions) {
    THarness h("alpha beta", 0, 0);
    h.Dialogs.Queue.push_back({mrOk, with("beta", "W")});
    h.Manager.Find();
    ASSERT_EQ(h.Manager.Options().SearchText, QStringLiteral("beta"));

    // Selects "alpha", which replaces the remembered "beta" only in what the dialog is shown.
    h.Editor.SetSelection(0, 5);
    h.Dialogs.Queue.push_back({mrCancel, nullptr});
    h.Manager.Replace();
    EXPECT_EQ(h.Dialogs.Shown.last().SearchText, QStringLiteral("alpha"));
    EXPECT_EQ(h.Dialogs.Shown.last().Mode, smReplace);
    EXPECT_TRUE(h.Dialogs.Shown.last().WholeWords);
    EXPECT_EQ(h.Manager.Options().SearchText, QStringLiteral("beta"));
    EXPECT_EQ(h.Manager.Options().Mode, smSearch);
    // FindNext still uses "beta" with whole words, the options from before the cancelled dialog.
    h.Manager.FindNext();
    EXPECT_EQ(h.Editor.SelText(), QStringLiteral("beta"));
}

// Answering All to the first question replaces both occurrences and clears Confirm in the options
// the manager keeps, so the next dialog shows it unchecked.
TEST(SearchManager, AnswerAllClearsConfirmationInTheRememberedOptions) {
    THarness h("x x", 0, 0);
    h.Prompts.Answer(mrAll);
    h.Dialogs.Queue.push_back({mrAll, with("x", "K", "y")});
    h.Manager.Replace();
    EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("y y"));
    h.Dialogs.Queue.push_back({mrCancel, nullptr});
    h.Manager.Replace();
    EXPECT_FALSE(h.Dialogs.Shown.last().Confirm);
    EXPECT_TRUE(h.Manager.ReplaceAll());
}

// For plain and regex replace-all alike, each of the three replacements undoes on its own, last
// first. One undo brings back the third x, and three undo everything, leaving nothing more to
// undo.
TEST(SearchManager, EachReplacementIsItsOwnUndoStep) {
    for (const char* flags : {"", "R"}) {
        THarness h("x x x", 0, 0);
        h.Dialogs.Queue.push_back({mrAll, with("x", flags, "yy")});
        h.Manager.Replace();
        ASSERT_EQ(h.Editor.Document().Text(), QStringLiteral("yy yy yy")) << flags;
        h.Editor.undo();
        EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("yy yy x")) << flags;
        h.Editor.undo();
        h.Editor.undo();
        EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("x x x")) << flags;
        EXPECT_FALSE(h.Editor.Document().CanUndo()) << flags;
    }
}

// Errors come as ERegexError from the operation itself, before anything is changed, written, asked
// or started. Positions count from 1. For a missing closing bracket they point one past the end: 5
// for "(abc" and 4 for "a(b". Template errors point at the $ at position 1.
TEST(SearchManager, BadPatternsAndTemplatesAreReportedAndChangeNothing) {
    const struct {
        TSearchMode Mode;
        const char* Search;
        const char* Replace;
        const char* Message;
    } rows[] = {
        {smSearch, "(abc", "", "Fehler im regulären Ausdruck an Stelle 5: die schließende Klammer fehlt"},
        {smReplace, "a(b", "x", "Fehler im regulären Ausdruck an Stelle 4: die schließende Klammer fehlt"},
        {smReplace, "(a)", "$2",
         "Fehler im Ersetzungstext an Stelle 1: die Gruppe 2 gibt es im regulären Ausdruck nicht"},
        {smFilesSearch, "[a", "",
         "Fehler im regulären Ausdruck an Stelle 3: die schließende ] der Zeichenklasse fehlt"},
        {smFilesReplace, "(a)", "${x}",
         "Fehler im Ersetzungstext an Stelle 1: die Gruppe \"x\" gibt es im regulären Ausdruck nicht"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Search);
        THarness h("abc (a) x", 0, 0);
        QString output;
        QObject::connect(&h.Manager, &TSearchManager::OnOutput, [&output](const QString& T) { output += T; });
        // Replace closes with mrAll so that the replacement runs and its template is used; the
        // other modes close with OK.
        h.Dialogs.Queue.push_back({r.Mode == smReplace ? mrAll : mrOk, [&r](TSearchOptions& O) {
                                       with(r.Search, "R", r.Replace)(O);
                                       O.Mode = r.Mode;
                                   }});
        QString message;
        try {
            switch (r.Mode) {
            case smSearch:
                h.Manager.Find();
                break;
            case smReplace:
                h.Manager.Replace();
                break;
            case smFilesSearch:
                h.Manager.FindInFiles();
                break;
            case smFilesReplace:
                h.Manager.ReplaceInFiles();
                break;
            }
        } catch (const ERegexError& E) {
            message = E.Message();
        }
        EXPECT_EQ(message, QString::fromUtf8(r.Message));
        EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("abc (a) x"));
        EXPECT_FALSE(h.Editor.Document().CanUndo());
        EXPECT_FALSE(h.Manager.FilesRunning());
        EXPECT_TRUE(output.isEmpty());
        EXPECT_TRUE(h.Prompts.Asked.isEmpty());
        EXPECT_EQ(h.Editor.UpdateCount(), 0);
    }
}

// With the regex flag remembered, a selection shown in the dialog is escaped so that it matches
// itself: a.b(c) becomes a\.b\(c\). The search starts after the selection at 2, so it finds the
// copy at 9.
TEST(SearchManager, ASelectionBecomesAPatternThatFindsItself) {
    THarness h("x a.b(c) a.b(c)", 0, 0);
    h.Dialogs.Queue.push_back({mrOk, with("x", "R")});
    h.Manager.Find();
    h.Editor.SetSelection(2, 6);
    h.Dialogs.Queue.push_back({mrOk, nullptr});
    h.Manager.Find();
    EXPECT_EQ(h.Dialogs.Shown.last().SearchText, QStringLiteral("a\\.b\\(c\\)"));
    EXPECT_EQ(h.Editor.SelStart(), 9);
    EXPECT_EQ(h.Editor.SelLength(), 6);
}

TEST(SearchManager, RangeFollowsEditsBetweenSteps) {
    // Text typed before the range between two steps moves the range with it.
    THarness h("x x x x", 2, 3);
    // The range is the selection 2:3 at the start of the operation.
    h.Dialogs.Queue.push_back({mrOk, with("x", "S")});
    h.Manager.Find();
    ASSERT_EQ(h.Editor.SelStart(), 2);
    // Typing "12" at 0 moves the range from 2..5 to 4..7; the selection 4:1 is the x that was at
    // 2.
    h.Editor.SetSelStart(0);
    h.Editor.SetSelText(QStringLiteral("12"));
    h.Editor.SetSelection(4, 1);
    h.Manager.FindNext();
    // The next x in the moved range is at 6; it was at 4 before the edit.
    EXPECT_EQ(h.Editor.SelStart(), 6);
    h.Manager.FindNext();
    // No further x lies in the range, so the caret goes to the range's end at 7, and the
    // not-in-range message is shown once.
    EXPECT_EQ(h.Editor.SelStart(), 7);
    EXPECT_EQ(h.Prompts.Messages(), QStringList{notInRange("x")});
}

TEST(SearchManager, EditMenuEntriesReachTheManager) {
    TShare share;
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TMainForm form(share);
    ASSERT_NE(form.SearchManager(), nullptr);
    TScriptedDialogs dialogs;
    useScriptedDialogs(*form.SearchManager(), dialogs);
    form.SynEdit->Document().LoadText(QStringLiteral("eins zwei eins"));

    // With no search text remembered, find next reports the empty text as not found.
    form.MenuItem(QStringLiteral("SearchNextMenu"))->trigger();
    EXPECT_EQ(prompts.Messages(), QStringList{notFound("")});

    dialogs.Queue.push_back({mrOk, with("eins")});
    form.MenuItem(QStringLiteral("SearchMenu"))->trigger();
    form.MenuItem(QStringLiteral("SearchNextMenu"))->trigger();
    // Find selected the first "eins" at 0; next goes to the one at 10, and previous goes back to
    // 0.
    EXPECT_EQ(form.SynEdit->SelStart(), 10);
    form.MenuItem(QStringLiteral("SearchPrevMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->SelStart(), 0);

    form.SynEdit->SetSelStart(0); // a selected occurrence would be skipped: the search starts after it
    dialogs.Queue.push_back({mrAll, with("eins", "", "drei")});
    // mrAll runs the replacement through the whole text from the caret at 0.
    form.MenuItem(QStringLiteral("ReplaceMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("drei zwei drei"));

    // A search in files writes into the output panel, which opens for it; "Anwendung abbrechen" stops
    // it, and a bad pattern ends in the error box.
    TFileTree tree;
    writeManyHits(tree);
    dialogs.Queue.push_back({mrOk, inFiles(smFilesSearch, tree, with("treffer"))});
    // The files search returns at once; the output panel is switched on for it, and the run goes
    // on.
    form.MenuItem(QStringLiteral("FilesSearchMenu"))->trigger();
    EXPECT_EQ(dialogs.Shown.last().Mode, smFilesSearch);
    ASSERT_TRUE(form.SearchManager()->FilesRunning());
    EXPECT_TRUE(form.MenuItem(QStringLiteral("OutputMenu"))->isChecked());
    // Hits reach the panel while the search goes on.
    ASSERT_TRUE(WaitUntil([&] { return form.OutputMemo->LineCount() > 100; }));
    EXPECT_TRUE(form.SearchManager()->FilesRunning());
    // The kill entry stops the search; the panel then ends with "Abgebrochen." and the summary.
    form.MenuItem(QStringLiteral("KillOutputMenu"))->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !form.SearchManager()->FilesRunning(); }));
    const QStringList lines = form.OutputMemo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(":1: treffer"))) << lines[1].toStdString();
    // The hit names its file relative to the searched folder, and the panel finds it there.
    const std::optional<TOutputMessage> hit = form.OutputMemo->MessageAt(1);
    ASSERT_TRUE(hit.has_value()) << lines[1].toStdString();
    // Either form of the folder is accepted, the canonical one or the one the tree gives, since
    // the two differ when the path runs through a symbolic link.
    EXPECT_TRUE(hit->File.startsWith(QDir(tree.Path()).canonicalPath() + QLatin1Char('/')) ||
                hit->File.startsWith(tree.Path() + QLatin1Char('/')))
        << hit->File.toStdString();
    EXPECT_EQ(hit->Line, 1);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Abgebrochen."));
    EXPECT_TRUE(lines.last().contains(QStringLiteral(" Treffer in "))) << lines.last().toStdString();

    // "(" lacks its closing bracket and is reported at position 2; on the menu path the error ends
    // in an error prompt, and no run starts.
    dialogs.Queue.push_back({mrOk, inFiles(smFilesReplace, tree, with("(", "R", "x"))});
    form.MenuItem(QStringLiteral("FilesReplaceMenu"))->trigger();
    EXPECT_FALSE(form.SearchManager()->FilesRunning());
    EXPECT_EQ(prompts.Asked.last().Type, mtError);
    EXPECT_TRUE(
        prompts.Messages().last().startsWith(QStringLiteral("Fehler im regulären Ausdruck an Stelle 2")));
}

// The real dialog runs modally; a zero-time timer fires inside its event loop to play the user.
TEST(SearchManager, RealDialogRunsTheOperationItClosedWith) {
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TSynEdit editor;
    editor.Document().LoadText(QStringLiteral("a\tb a\tb"));
    editor.SetSelection(0, 3);
    TSearchManager manager(editor, editor.window());
    QString shownSearch;
    bool allEnabled = false;
    // The dialog is modal; a timer plays the user once it is up (and closes anything else it finds).
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = qobject_cast<TSearchDialog*>(modal);
        // Any modal widget that is not the search dialog is closed, so an unexpected box does not
        // hold up the test.
        if (!dialog) {
            if (modal) modal->close();
            return;
        }
        // The selection a, tab, b shows escaped as a\tb.
        shownSearch = dialog->ReplaceSearchEdit->text();
        allEnabled = dialog->ReplaceAllBtn->isEnabled();
        // Read back, the typed \\n gives a backslash and n: the doubled backslash stands for one,
        // so the n stays a letter.
        dialog->ReplaceReplaceEdit->setText(QStringLiteral("\\\\n")); // typed: two backslashes, n
        // The run starts at the top instead of after the selection, and FromCursor is remembered
        // as false.
        dialog->ReplaceStartWholeRB->click();
        dialog->ReplaceAllBtn->click();
    });
    manager.Replace();
    EXPECT_EQ(shownSearch, QStringLiteral("a\\tb"));
    EXPECT_TRUE(allEnabled);
    // Both occurrences are replaced by the two characters backslash and n.
    EXPECT_EQ(editor.Document().Text(), QStringLiteral("\\n \\n"));
    // The message shows the search text with its real tab, not the escaped form.
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("2 Vorkommen von \"a\tb\" ersetzt.")});
    EXPECT_EQ(manager.Options().Mode, smReplace);
    EXPECT_FALSE(manager.Options().FromCursor);
}

// Replace-all on a read-only editor changes nothing and reports 0, with and without confirmation,
// and leaves repainting on.
TEST(SearchManager, ReadOnlyTextEndsReplaceAllWithoutChange) {
    for (const char* flags : {"", "K"}) {
        THarness h("xax", 0, 0);
        h.Editor.setReadOnly(true);
        h.Prompts.Answer(mrAll); // "mit Bestätigung": the answer that switches to the run without asking
        h.Dialogs.Queue.push_back({mrAll, with("x", flags, "")});
        h.Manager.Replace();
        EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("xax")) << flags;
        EXPECT_EQ(h.Prompts.Messages().last(), replaced(0, "x")) << flags;
        EXPECT_EQ(h.Editor.UpdateCount(), 0) << flags;
    }
}

TEST(SearchManager, FindInFilesStreamsItsHitsIntoTheOutputWhileTheWindowGoesOn) {
    TFilesHarness h;
    // These lines end in CR LF; the CR is not part of the line, so the $ in the regex row matches
    // before it.
    h.Tree.Write("a.txt", "eins zwei\r\nZwei drei\r\n");
    // The bytes are not valid UTF-8; the expected hit still shows the line as "Grüße zwei", with
    // "zwei" at column 7, six characters in.
    h.Tree.Write("sub/b.html", "Gr\xFC\xDF"
                               "e zwei\n");
    h.Tree.Write("sub/c.txt", "Stra\xC3\x9F"
                              "e\n");
    // The file with a NUL byte is counted as skipped, not searched, so the first rows report 3
    // searched and 1 skipped.
    h.Tree.Write("bild.bin", QByteArray("\0zwei", 5));
    const QString folder = h.Tree.Path() + QLatin1Char('/');
    const struct {
        std::function<void(TSearchOptions&)> Options;
        QStringList Hits;
        QString Summary;
    } rows[] = {
        {with("zwei"),
         {"a.txt:1:6: eins zwei", "a.txt:2:1: Zwei drei", "sub/b.html:1:7: Grüße zwei"},
         "3 Treffer in 2 Dateien (3 Dateien durchsucht, 1 übersprungen) in "},
        {with("^zw[aeiou]i", "RC"), {}, "0 Treffer in 0 Dateien (3 Dateien durchsucht, 1 übersprungen) in "},
        {[](TSearchOptions& O) {
             // [ei]$ matches the last letter of each line: column 9 in "eins zwei" and "Zwei
             // drei", and column 6 in "Straße".
             with("[ei]$", "R")(O);
             // With only *.txt, b.html and bild.bin are left out entirely rather than counted as
             // skipped: 2 searched, 0 skipped.
             O.FileMasks = QStringLiteral("*.txt");
         },
         {"a.txt:1:9: eins zwei", "a.txt:2:9: Zwei drei", "sub/c.txt:1:6: Straße"},
         "3 Treffer in 2 Dateien (2 Dateien durchsucht, 0 übersprungen) in "},
    };
    for (const auto& r : rows) {
        h.Output.clear();
        h.start(smFilesSearch, r.Options);
        // The dialog's operation has returned; the search goes on without it.
        EXPECT_TRUE(h.Manager.FilesRunning());
        ASSERT_TRUE(h.finished());
        QStringList lines = h.lines();
        ASSERT_GE(lines.size(), 2) << h.Output.toStdString();
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Suchen nach \"")) &&
                    lines.first().contains(folder))
            << lines.first().toStdString();
        EXPECT_TRUE(lines.last().startsWith(r.Summary)) << lines.last().toStdString();
        // The summary ends with the elapsed time in seconds.
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" s")));
        // Files are searched side by side: their order may vary, each file's hits are in order.
        lines = lines.mid(1, lines.size() - 2);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, r.Hits);
        // FilesFolder() keeps the folder of the last run, trailing slash included.
        EXPECT_EQ(h.Manager.FilesFolder(), folder);
    }
}

// Escape sent to the editor stops a running files search.
TEST(SearchManager, EscapeStopsASearchInFiles) {
    TFilesHarness h;
    writeManyHits(h.Tree);
    h.start(smFilesSearch, with("treffer"));
    ASSERT_TRUE(h.Manager.FilesRunning());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&h.Editor, &escape);
    ASSERT_TRUE(h.finished());
    const QStringList lines = h.lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("Abgebrochen."));
    EXPECT_TRUE(lines.last().contains(QStringLiteral(" Treffer in "))) << lines.last().toStdString();
    // Stopped long before the end: the window had not taken in more than a part of the hits.
    EXPECT_LT(lines.size(), 64 * 4000);
}

// Before writing, the manager asks once with the total: 2 in a.txt, 1 in sub/b.txt (case is
// ignored), and 3 in the window's unsaved text rather than the 1 in offen.txt on disk, giving 6 in
// 3 files.
TEST(SearchManager, ReplaceInFilesAsksAndLeavesTheWindowsDocumentToTheEditor) {
    TFilesHarness h;
    h.Tree.Write("a.txt", "alt und alt\r\n");
    h.Tree.Write("sub/b.txt", "Alt\n");
    h.Tree.Write("offen.txt", "alt\r\n");
    // The window holds offen.txt with changes not saved yet.
    h.File.SetFileName(h.Tree.Path() + QStringLiteral("/offen.txt"));
    h.Editor.Document().LoadText(QStringLiteral("alt neu alt alt"));
    h.Editor.Document().SetModified(true);

    // Answering No writes nothing, and the output ends with "Nichts ersetzt.".
    h.Prompts.Answer(mrNo);
    h.start(smFilesReplace, with("alt", "", "neu"));
    ASSERT_TRUE(h.finished());
    EXPECT_EQ(h.Prompts.Messages(), QStringList{QStringLiteral("6 Vorkommen in 3 Dateien ersetzen?")});
    EXPECT_EQ(h.lines().last(), QStringLiteral("Nichts ersetzt."));
    EXPECT_EQ(h.Tree.Read("a.txt"), "alt und alt\r\n");
    EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("alt neu alt alt"));

    h.Output.clear();
    h.Prompts.Answer(mrYes);
    h.start(smFilesReplace, with("alt", "", "neu"));
    ASSERT_TRUE(h.finished());
    EXPECT_EQ(h.Prompts.Messages().last(), QStringLiteral("6 Vorkommen in 3 Dateien ersetzen?"));
    EXPECT_EQ(h.Tree.Read("a.txt"), "neu und neu\r\n");
    EXPECT_EQ(h.Tree.Read("sub/b.txt"), "neu\n");
    // Each written file gets a backup named with .bak.000 appended, holding the old content.
    EXPECT_EQ(h.Tree.Read("a.txt.bak.000"), "alt und alt\r\n");
    // The window's file stays as it is on disk; its text is replaced in the editor, one undo step.
    EXPECT_EQ(h.Tree.Read("offen.txt"), "alt\r\n");
    EXPECT_FALSE(h.Tree.Entries().contains(QStringLiteral("offen.txt.bak.000")));
    EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("neu neu neu neu"));
    // A single undo brings back the window's text from before the run.
    h.Editor.undo();
    EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("alt neu alt alt"));

    QStringList lines = h.lines();
    // The output is the header, the window's line, the two files in any order, and the summary.
    ASSERT_EQ(lines.size(), 5) << h.Output.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ersetzen von \"alt\" durch \"neu\" in ")));
    // The window's document is reported right after the header.
    EXPECT_EQ(lines[1], QStringLiteral("offen.txt: 3 Vorkommen im Editor ersetzt (noch nicht gespeichert)"));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral(
        "6 Vorkommen in 3 Dateien ersetzt (3 Dateien durchsucht, 0 übersprungen, 0 Fehler) in ")))
        << lines[4].toStdString();
    lines = lines.mid(2, 2);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("a.txt: 2 Vorkommen ersetzt, Backup a.txt.bak.000"),
                           QStringLiteral("sub/b.txt: 1 Vorkommen ersetzt, Backup sub/b.txt.bak.000")}));
}

// When the window's document has unsaved changes, its editor text is searched in place of its
// file, under each name the walk reaches it by; without changes, the files on disk count.
TEST(SearchManager, FindInFilesSearchesTheWindowsUnsavedTextInsteadOfItsFile) {
    TFilesHarness h;
    h.Tree.Write("offen.txt", "alt eins\r\nalt zwei\r\n");
    h.Tree.Write("sub/andere.txt", "neu auf der Platte\nalt\n");
    // The walk reaches the window's file also under another name.
    h.Tree.Link("verweis.txt", "offen.txt");
    h.File.SetFileName(h.Tree.Path() + QStringLiteral("/offen.txt"));
    // The window's text: "zwei" deleted, a line with "neu" after characters of two and four bytes.
    const QString text = QStringLiteral("alt eins\r\n\r\nGrüße \U0001F600 neu\r\n");
    TTextDocument& document = h.Editor.Document();
    // Its last characters typed, not saved.
    const auto typeUnsaved = [&] {
        document.LoadText(text.chopped(3));
        document.ReplaceBytes(document.ByteLength(), document.ByteLength(), "u\r\n");
    };
    // Column 10 for neu in the third line: the five letters of Grüße and a space make six, the
    // emoji takes two UTF-16 units and the next space one, so nine come before it.
    const struct {
        bool Modified;
        const char* Search;
        QStringList Hits; // sorted
    } rows[] = {
        {true,
         "neu",
         {"offen.txt:3:10: Grüße \U0001F600 neu", "sub/andere.txt:1:1: neu auf der Platte",
          "verweis.txt:3:10: Grüße \U0001F600 neu"}},
        {true, "zwei", {}},
        {true, "alt", {"offen.txt:1:1: alt eins", "sub/andere.txt:2:1: alt", "verweis.txt:1:1: alt eins"}},
        // Without unsaved changes the files on disk are what counts.
        {false, "zwei", {"offen.txt:2:5: alt zwei", "verweis.txt:2:5: alt zwei"}},
        {false, "neu", {"sub/andere.txt:1:1: neu auf der Platte"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Search);
        if (r.Modified)
            typeUnsaved();
        else
            document.LoadText(text);
        // Guards each row: LoadText alone leaves the document unmodified, while the typed ending
        // modifies it.
        ASSERT_EQ(document.Modified(), r.Modified);
        h.Output.clear();
        h.start(smFilesSearch, with(r.Search));
        ASSERT_TRUE(h.finished());
        QStringList lines = h.lines();
        ASSERT_GE(lines.size(), 2) << h.Output.toStdString();
        // The 3 files are offen.txt, verweis.txt and sub/andere.txt; the editor's text is searched
        // for both names of the window's file.
        EXPECT_TRUE(lines.last().contains(QStringLiteral("(3 Dateien durchsucht, 0 übersprungen)")))
            << lines.last().toStdString();
        lines = lines.mid(1, lines.size() - 2);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, r.Hits);
    }
    // The editor's text was searched, not changed.
    EXPECT_EQ(h.Tree.Read("offen.txt"), "alt eins\r\nalt zwei\r\n");

    // The window's file deleted from disk: its unsaved text is searched all the same, once.
    ASSERT_TRUE(QFile::remove(h.Tree.Path() + QStringLiteral("/verweis.txt")));
    ASSERT_TRUE(QFile::remove(h.Tree.Path() + QStringLiteral("/offen.txt")));
    typeUnsaved();
    h.Output.clear();
    h.start(smFilesSearch, with("neu"));
    ASSERT_TRUE(h.finished());
    QStringList lines = h.lines();
    // The output is the header, two hits and the summary.
    ASSERT_EQ(lines.size(), 4) << h.Output.toStdString();
    EXPECT_TRUE(lines.last().contains(
        QStringLiteral("2 Treffer in 2 Dateien (2 Dateien durchsucht, 0 übersprungen)")))
        << lines.last().toStdString();
    lines = lines.mid(1, 2);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (QStringList{"offen.txt:3:10: Grüße \U0001F600 neu",
                                  "sub/andere.txt:1:1: neu auf der Platte"}));
}
