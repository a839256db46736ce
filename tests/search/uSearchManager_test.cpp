#include "document/PlainDocument.h"
#include "search/dlgSearch.h"
#include "search/uSearchManager.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/Exceptions.h"
#include "ui/Prompts.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QApplication>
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
    struct TEntry {
        int Result = mrOk;
        std::function<void(TSearchOptions&)> Change;
    };
    std::deque<TEntry> Queue;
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
    Manager.DialogFactory = [&Script] { return std::make_unique<TFakeSearchDialog>(Script); };
}

// The options a user sets in the dialog. Flags: C case, W whole words, B backward, S selection only,
// T "Textanfang", K "mit Bestätigung".
std::function<void(TSearchOptions&)> with(const char* Search, const char* Flags = "",
                                          const char* Replace = "") {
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
    };
}

// A manager on the real editor control, or on a plain document without a window, with scripted prompts
// and scripted dialogs.
struct THarness {
    TSynEdit Editor;
    TPlainDocument Plain;
    TPlainView PlainView{Plain};
    TTextView& View; // the one searched: Editor or PlainView
    TScriptedPrompts Prompts;
    TScopedPrompts Scope{Prompts};
    TSearchManager Manager{View};
    TScriptedDialogs Dialogs;
    QStringList Trace; // "SelStart:SelLength" after each step

    THarness(const char* Text, int SelStart, int SelLength, bool OnPlain = false)
        : View(OnPlain ? static_cast<TTextView&>(PlainView) : Editor) {
        View.Document().LoadText(QString::fromUtf8(Text));
        View.SetSelection(SelStart, SelLength);
        useScriptedDialogs(Manager, Dialogs);
    }
    void record() { Trace << QStringLiteral("%1:%2").arg(View.SelStart()).arg(View.SelLength()); }
};

using TStep = std::function<void(THarness&)>;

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
} // namespace

TEST(SearchManager, EdgeCasesOnTheEditorAndOnAPlainDocument) {
    struct Row {
        const char* name;
        const char* text;
        int selStart, selLength;
        std::vector<TStep> steps;
        std::vector<int> answers; // to the confirmation questions, in order
        const char* trace;        // selection after each step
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
    };
    // clang-format on
    for (const bool plain : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(plain ? "plain document" : "editor control");
            THarness h(row.text, row.selStart, row.selLength, plain);
            for (int a : row.answers)
                h.Prompts.Answer(a);
            for (const TStep& step : row.steps) {
                step(h);
                h.record();
            }
            EXPECT_EQ(h.Trace.join(QLatin1Char(' ')), QString::fromLatin1(row.trace)) << row.name;
            EXPECT_EQ(h.Prompts.Messages(), row.messages) << row.name;
            EXPECT_TRUE(h.Prompts.Answers.empty()) << row.name << ": answers left over";
            EXPECT_EQ(h.View.Document().Text(), TTextDocument::NormalizeLineBreaks(
                                                    QString::fromUtf8(row.result ? row.result : row.text)))
                << row.name;
            EXPECT_EQ(h.View.UpdateCount(), 0) << row.name << ": repainting left suspended";
        }
    }
}

TEST(SearchManager, DialogShowsSelectionAndCancelKeepsTheOptions) {
    THarness h("alpha beta", 0, 0);
    h.Dialogs.Queue.push_back({mrOk, with("beta", "W")});
    h.Manager.Find();
    ASSERT_EQ(h.Manager.Options().SearchText, QStringLiteral("beta"));

    h.Editor.SetSelection(0, 5);
    h.Dialogs.Queue.push_back({mrCancel, nullptr});
    h.Manager.Replace();
    EXPECT_EQ(h.Dialogs.Shown.last().SearchText, QStringLiteral("alpha"));
    EXPECT_EQ(h.Dialogs.Shown.last().Mode, smReplace);
    EXPECT_TRUE(h.Dialogs.Shown.last().WholeWords);
    EXPECT_EQ(h.Manager.Options().SearchText, QStringLiteral("beta"));
    EXPECT_EQ(h.Manager.Options().Mode, smSearch);
    h.Manager.FindNext();
    EXPECT_EQ(h.Editor.SelText(), QStringLiteral("beta"));
}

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

TEST(SearchManager, EachReplacementIsItsOwnUndoStep) {
    THarness h("x x x", 0, 0);
    h.Dialogs.Queue.push_back({mrAll, with("x", "", "yy")});
    h.Manager.Replace();
    ASSERT_EQ(h.Editor.Document().Text(), QStringLiteral("yy yy yy"));
    h.Editor.undo();
    EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("yy yy x"));
    h.Editor.undo();
    h.Editor.undo();
    EXPECT_EQ(h.Editor.Document().Text(), QStringLiteral("x x x"));
    EXPECT_FALSE(h.Editor.Document().CanUndo());
}

TEST(SearchManager, RangeFollowsEditsBetweenSteps) {
    // Text typed before the range between two steps moves the range with it.
    THarness h("x x x x", 2, 3);
    h.Dialogs.Queue.push_back({mrOk, with("x", "S")});
    h.Manager.Find();
    ASSERT_EQ(h.Editor.SelStart(), 2);
    h.Editor.SetSelStart(0);
    h.Editor.SetSelText(QStringLiteral("12"));
    h.Editor.SetSelection(4, 1);
    h.Manager.FindNext();
    EXPECT_EQ(h.Editor.SelStart(), 6);
    h.Manager.FindNext();
    EXPECT_EQ(h.Editor.SelStart(), 7);
    EXPECT_EQ(h.Prompts.Messages(), QStringList{notInRange("x")});
}

TEST(SearchManager, InFilesOperationsAreNotImplemented) {
    THarness h("x", 0, 0);
    h.Dialogs.Queue.push_back({mrOk, [](TSearchOptions& O) { O.Mode = smFilesSearch; }});
    try {
        h.Manager.FindInFiles();
        FAIL() << "no error raised";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("nicht implementiert!"));
    }
    EXPECT_EQ(h.Manager.Options().Mode, smFilesSearch);
    h.Manager.FindNext(); // nothing to repeat in this mode
    EXPECT_TRUE(h.Prompts.Asked.isEmpty());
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

    form.MenuItem(QStringLiteral("SearchNextMenu"))->trigger();
    EXPECT_EQ(prompts.Messages(), QStringList{notFound("")});

    dialogs.Queue.push_back({mrOk, with("eins")});
    form.MenuItem(QStringLiteral("SearchMenu"))->trigger();
    form.MenuItem(QStringLiteral("SearchNextMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->SelStart(), 10);
    form.MenuItem(QStringLiteral("SearchPrevMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->SelStart(), 0);

    form.SynEdit->SetSelStart(0); // a selected occurrence would be skipped: the search starts after it
    dialogs.Queue.push_back({mrAll, with("eins", "", "drei")});
    form.MenuItem(QStringLiteral("ReplaceMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("drei zwei drei"));

    // The in-files entries are hidden; their operations end in the error box.
    dialogs.Queue.push_back({mrOk, [](TSearchOptions& O) { O.Mode = smFilesReplace; }});
    form.MenuItem(QStringLiteral("FilesReplaceMenu"))->trigger();
    EXPECT_FALSE(form.MenuItem(QStringLiteral("FilesReplaceMenu"))->isVisible());
    EXPECT_EQ(prompts.Messages().last(), QStringLiteral("nicht implementiert!"));
    EXPECT_EQ(prompts.Asked.last().Type, mtError);
}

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
        if (!dialog) {
            if (modal) modal->close();
            return;
        }
        shownSearch = dialog->ReplaceSearchEdit->text();
        allEnabled = dialog->ReplaceAllBtn->isEnabled();
        dialog->ReplaceReplaceEdit->setText(QStringLiteral("\\\\n")); // typed: two backslashes, n
        dialog->ReplaceStartWholeRB->click();
        dialog->ReplaceAllBtn->click();
    });
    manager.Replace();
    EXPECT_EQ(shownSearch, QStringLiteral("a\\tb"));
    EXPECT_TRUE(allEnabled);
    EXPECT_EQ(editor.Document().Text(), QStringLiteral("\\n \\n"));
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("2 Vorkommen von \"a\tb\" ersetzt.")});
    EXPECT_EQ(manager.Options().Mode, smReplace);
    EXPECT_FALSE(manager.Options().FromCursor);
}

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
