/*
 * Checks the editor's text on a background thread and shows wrong words with a red squiggle
 * indicator. The GUI thread copies text into jobs, one for the lines on screen and one for the
 * whole text, and places them into two slots guarded by FLock. The worker prefers the visible job,
 * handles the whole job one slice at a time, and queues each result back to apply on the GUI
 * thread. A generation counter, raised on every edit and restart, makes the worker drop stale jobs
 * and makes apply ignore stale results. Loaded dictionaries are shared by both threads.
 */
#include "check/SpellChecker.h"

#include "check/SpellDictionary.h"
#include "check/SpellWords.h"
#include "document/TextDocument.h"
#include "ui/SynEdit.h"
#include "view/SynLexerAdapter.h"

#include <QColor>

using Sci = QsciScintillaBase;

// Generation holds FGeneration as it was when the job was posted. State is the highlighter state
// at the start of Text. A whole job stays in its slot between slices and resumes at Position.
struct TSpellJob {
    quint64 Generation = 0;
    QByteArray Text;   // whole lines
    qint64 Offset = 0; // where Text starts in the document
    TSynRange State = 0;
    std::unique_ptr<TSpellScanner> Scanner;
    QString Dictionary;
    qsizetype Position = 0; // how far the worker got
};

// From and To bound the byte range whose marks this result replaces. When To is not above From,
// the result covers nothing.
struct TSpellResult {
    quint64 Generation = 0;
    qint64 From = 0;
    qint64 To = 0;
    std::vector<std::pair<qint64, int>> Wrong; // document position and length in bytes
};

namespace {
// The worker hands back the marks of the whole text in slices of about this many bytes, so the window
// sees progress and a check of the screen never waits long.
constexpr qsizetype sliceBytes = 64 * 1024;
// The page's language is looked for in its first bytes.
constexpr qint64 headBytes = 16 * 1024;
} // namespace

TSpellChecker::TSpellChecker(TSynEdit* Editor, TSynLexerAdapter* Lexer, QObject* Parent)
    : QObject(Parent), UserWordsFileName(UserWordsFile()), FEditor(Editor), FLexer(Lexer) {
    FIndicator = Editor->indicatorDefine(QsciScintilla::SquigglePixmapIndicator);
    Editor->setIndicatorForegroundColor(QColor(230, 0, 0), FIndicator);
    FVisibleTimer.setSingleShot(true);
    FWholeTimer.setSingleShot(true);
    connect(&FVisibleTimer, &QTimer::timeout, this, &TSpellChecker::checkVisible);
    connect(&FWholeTimer, &QTimer::timeout, this, &TSpellChecker::checkWhole);
    // Only inserts and deletes count as edits. Other modification notices do not start a check.
    connect(Editor, &Sci::SCN_MODIFIED, this, [this](int, int Type) {
        if (Type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)) textChanged();
    });
    connect(Editor, &Sci::SCN_UPDATEUI, this, [this](int Updated) {
        // A pending timer is not restarted, so steady scrolling gets a check at most every 30 ms
        // instead of waiting for the scrolling to stop.
        if ((Updated & Sci::SC_UPDATE_V_SCROLL) && FEnabled && !FVisibleTimer.isActive())
            FVisibleTimer.start(30);
    });
    connect(&Editor->Document(), &TTextDocument::Loaded, this, &TSpellChecker::restart);
    FAccepted = ReadUserWords(UserWordsFileName);
    // The dictionary that most documents need loads while the window comes up.
    FPreload = DictionaryFor(QStringLiteral("de"), DictionaryFolders());
    // The worker starts last, after every member it reads (FPreload among them) is set.
    FWorker = std::thread([this] { work(); });
}

TSpellChecker::~TSpellChecker() {
    {
        // The slots are emptied under the lock, so the woken worker finds only FStop and returns.
        // join then waits for a slice that is already running.
        std::lock_guard lock(FLock);
        FStop = true;
        FVisibleJob.reset();
        FWholeJob.reset();
    }
    FWake.notify_all();
    FWorker.join();
}

void TSpellChecker::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    restart();
}

void TSpellChecker::SetCheckStrings(bool Value) {
    if (FStrings == Value) return;
    FStrings = Value;
    restart();
}

void TSpellChecker::SetHighlighter(const TSynCustomHighlighter* Highlighter) {
    FHighlighter = Highlighter;
    restart();
}

// True only when no job waits in a slot, no result is on its way to apply, and no timer is about
// to post a job.
bool TSpellChecker::Idle() const {
    std::lock_guard lock(FLock);
    return !FVisibleJob && !FWholeJob && FOutstanding == 0 && !FVisibleTimer.isActive() &&
           !FWholeTimer.isActive();
}

void TSpellChecker::restart() {
    // The new generation makes the worker break off a running job and makes apply discard results
    // already queued.
    ++FGeneration;
    FVisibleTimer.stop();
    FWholeTimer.stop();
    {
        std::lock_guard lock(FLock);
        FVisibleJob.reset();
        FWholeJob.reset();
    }
    if (!FEnabled || !FEditor) {
        clearMarks();
        return;
    }
    if (!chooseDictionary()) return;
    checkVisible();
    checkWhole();
}

void TSpellChecker::textChanged() {
    if (!FEnabled) return;
    // Each edit restarts both timers, so the screen is checked 100 ms and the whole text 700 ms
    // after typing pauses.
    ++FGeneration;
    FVisibleTimer.start(100);
    FWholeTimer.start(700);
}

void TSpellChecker::checkVisible() {
    if (!FEnabled || !FEditor || FDictionaryName.isEmpty()) return;
    TSynEdit* editor = FEditor;
    // Display lines are mapped to document lines, which accounts for folds and wrapping. The extra
    // line covers a partly shown line at the bottom.
    const int top = int(editor->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE,
                                              editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)));
    const int screen = int(editor->SendScintilla(Sci::SCI_LINESONSCREEN)) + 1;
    const int bottom = int(editor->SendScintilla(
        Sci::SCI_DOCLINEFROMVISIBLE, editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE) + screen));
    TSynRange state = 0;
    // Until the lines above are styled, the whole check will reach these lines.
    if (FHighlighter && !(FLexer && FLexer->LineStartState(top, state))) return;
    auto job = std::make_shared<TSpellJob>();
    job->Offset = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, top);
    const qint64 end = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, bottom + 1);
    // An end below Offset means the line past bottom gave no position, so the check runs to the
    // document's end.
    const qint64 stop = end < job->Offset ? editor->SendScintilla(Sci::SCI_GETLENGTH) : end;
    if (stop - job->Offset > WholeTextLimit) return; // a line beyond any screen
    const QByteArrayView text = editor->Document().Utf8View();
    // The bytes are copied because the worker reads them while editing goes on.
    job->Text = text.sliced(job->Offset, stop - job->Offset).toByteArray();
    job->State = state;
    post(std::move(job), true);
}

bool TSpellChecker::chooseDictionary() {
    const QByteArrayView text = FEditor->Document().Utf8View();
    // The page's language, German when it names none; a missing dictionary is said once.
    QString language =
        FHighlighter ? PageLanguage(text.first(qMin<qint64>(text.size(), headBytes))) : QString();
    if (language.isEmpty()) language = QStringLiteral("de");
    const QString name = DictionaryFor(language, DictionaryFolders());
    // Marks found with another dictionary no longer apply, so they are cleared.
    if (name != FDictionaryName) {
        FDictionaryName = name;
        clearMarks();
    }
    // FNoted limits the note to once per language for the life of the checker.
    if (name.isEmpty() && !FNoted.contains(language)) {
        FNoted.insert(language);
        emit OnNote(QStringLiteral("Rechtschreibprüfung: kein Wörterbuch für die Sprache \"%1\" gefunden. "
                                   "Bitte ein Hunspell-Wörterbuch installieren (z. B. hunspell-de-de).")
                        .arg(language));
    }
    return !name.isEmpty();
}

void TSpellChecker::checkWhole() {
    if (!FEnabled || !FEditor) return;
    const QString before = FDictionaryName;
    if (!chooseDictionary()) return;
    // When the language changed, the screen is checked again at once with the new dictionary.
    if (FDictionaryName != before) checkVisible();
    const QByteArrayView text = FEditor->Document().Utf8View();
    if (text.size() > WholeTextLimit) return; // the screen is checked as it scrolls
    auto job = std::make_shared<TSpellJob>();
    job->Text = text.toByteArray();
    post(std::move(job), false);
}

void TSpellChecker::post(std::shared_ptr<TSpellJob> Job, bool Visible) {
    Job->Generation = FGeneration;
    // Each job gets a fresh scanner built from the current highlighter and strings setting.
    Job->Scanner = std::make_unique<TSpellScanner>(FHighlighter, FStrings);
    Job->Dictionary = FDictionaryName;
    {
        std::lock_guard lock(FLock);
        (Visible ? FVisibleJob : FWholeJob) = std::move(Job);
    }
    FWake.notify_all();
}

void TSpellChecker::work() {
    for (;;) {
        std::shared_ptr<TSpellJob> job;
        bool visible = false;
        QString preload;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FStop || FVisibleJob || FWholeJob || !FPreload.isEmpty(); });
            if (FStop) return;
            preload = std::exchange(FPreload, QString());
            if (preload.isEmpty()) {
                visible = bool(FVisibleJob);
                // A visible job leaves its slot and runs in one go. The whole job stays in its
                // slot and runs one slice per turn, so a visible job posted in the meantime runs
                // between slices.
                job = visible ? std::exchange(FVisibleJob, nullptr) : FWholeJob;
                // Counts a result that is on its way to apply, which decrements it.
                ++FOutstanding;
            }
        }
        if (!preload.isEmpty()) {
            dictionary(preload);
            continue;
        }
        TSpellResult result;
        result.Generation = job->Generation;
        // A stale job gets no dictionary, so its result is empty and apply ignores it.
        // dictionary() may load a dictionary from disk here, on the worker.
        if (TSpellDictionary* dict = job->Generation == FGeneration ? dictionary(job->Dictionary) : nullptr) {
            const QByteArray& text = job->Text;
            // Example: a whole text of 150 KB takes three turns, each ending after the line that
            // crosses the next 64 KB mark.
            const qsizetype end = visible ? text.size() : qMin(text.size(), job->Position + sliceBytes);
            result.From = job->Offset + job->Position;
            std::vector<TSpellWord> words;
            qsizetype p = job->Position;
            // Whole lines: a slice ends after the line that crosses its end.
            while (p < text.size() && (p < end || p == job->Position)) {
                qsizetype lineEnd = text.indexOf('\n', p);
                const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
                if (lineEnd < 0) lineEnd = text.size();
                if (lineEnd > p && text[lineEnd - 1] == '\r') --lineEnd;
                // Clearing is needed for lines that are not scanned; without it, the previous
                // line's words would be marked again.
                words.clear();
                // A line shown plain is not read at all (its end state is its start state, as for
                // the colours); a long one only for the state it ends in.
                if (lineEnd - p <= TSynLexerAdapter::PlainLineBytes)
                    job->Scanner->ScanLine(text.constData() + p, int(lineEnd - p), job->State, words);
                if (lineEnd - p <= MarkedLineBytes)
                    for (const TSpellWord& w : words)
                        if (!dict->Correct(w.Text))
                            result.Wrong.emplace_back(job->Offset + p + w.Start, w.Length);
                p = next;
                // An edit ends the slice early, and the result then covers only the lines already
                // done.
                if (job->Generation != FGeneration) break;
            }
            job->Position = p;
            result.To = job->Offset + p;
        }
        {
            // The slot is emptied only if it still holds this job, because post may have put a
            // newer whole job there.
            std::lock_guard lock(FLock);
            // The whole check is done, or a newer one took its place.
            if (!visible && FWholeJob == job &&
                (job->Position >= job->Text.size() || job->Generation != FGeneration))
                FWholeJob.reset();
        }
        // apply runs queued on the checker's thread, where the editor is used.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { apply(result); }, Qt::QueuedConnection);
    }
}

void TSpellChecker::apply(const TSpellResult& Result) {
    --FOutstanding;
    // A result that is stale, comes while checking is off, or has an empty range only decrements
    // FOutstanding.
    if (Result.Generation != FGeneration || !FEditor || !FEnabled || Result.To <= Result.From) return;
    TSynEdit* editor = FEditor;
    editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, FIndicator);
    // Clearing exactly From..To before filling replaces the marks of the checked lines and keeps
    // every other mark.
    editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, Result.From, Result.To - Result.From);
    for (const auto& [position, length] : Result.Wrong)
        editor->SendScintilla(Sci::SCI_INDICATORFILLRANGE, position, length);
    emit OnChecked(Result.From, Result.To);
}

void TSpellChecker::clearMarks() {
    if (!FEditor) return;
    FEditor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, FIndicator);
    FEditor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0, FEditor->SendScintilla(Sci::SCI_GETLENGTH));
}

TSpellDictionary* TSpellChecker::dictionary(const QString& Name) {
    if (Name.isEmpty()) return nullptr;
    QStringList accepted;
    {
        std::lock_guard lock(FLock);
        // The lookup happens under the lock, and the slow load below runs without it.
        if (auto found = FDictionaries.find(Name); found != FDictionaries.end()) return found->second.get();
        accepted = FAccepted;
    }
    std::unique_ptr<TSpellDictionary> loaded = TSpellDictionary::Load(Name, DictionaryFolders());
    if (!loaded) return nullptr;
    for (const QString& word : accepted)
        loaded->Accept(word);
    std::lock_guard lock(FLock);
    // The other thread may have loaded it meanwhile; its copy stays.
    auto [at, inserted] = FDictionaries.emplace(Name, std::move(loaded));
    // FAccepted only grows, so the words from index accepted.size() on were accepted during the
    // load and are added here. A dictionary that was already present got them through accept.
    if (inserted)
        for (const QString& word : FAccepted.mid(accepted.size()))
            at->second->Accept(word);
    return at->second.get();
}

void TSpellChecker::accept(const QString& Word) {
    std::vector<TSpellDictionary*> loaded;
    {
        std::lock_guard lock(FLock);
        // Dictionaries loaded later take the word from FAccepted, while those already loaded get
        // it below, outside the lock.
        FAccepted << Word;
        for (auto& [name, dict] : FDictionaries)
            loaded.push_back(dict.get());
    }
    for (TSpellDictionary* dict : loaded)
        dict->Accept(Word);
    // Checks everything again so the marks on the accepted word go away.
    restart();
}

// ---- the context menu ----

TSpellChecker::TPopupWord TSpellChecker::PrepareWord(qint64 Position) {
    TPopupWord word;
    // Reset first, so ReplaceWord does nothing unless this call found a marked word.
    FPreparedStart = FPreparedEnd = -1;
    if (!FEditor || !FEnabled) return word;
    TSynEdit* editor = FEditor;
    // The caret may stand right after the word.
    for (const qint64 at : {Position, Position - 1}) {
        // The indicator is looked up at Position and then at Position - 1.
        if (at < 0 || editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, FIndicator, at) == 0) continue;
        FPreparedStart = editor->SendScintilla(Sci::SCI_INDICATORSTART, FIndicator, at);
        FPreparedEnd = editor->SendScintilla(Sci::SCI_INDICATOREND, FIndicator, at);
        break;
    }
    if (FPreparedStart < 0) return word;
    const QByteArrayView bytes =
        editor->Document().Utf8View().sliced(FPreparedStart, FPreparedEnd - FPreparedStart);
    // With a highlighter, the marked bytes are passed through DecodeEntities before use. Without
    // one, they are read as plain UTF-8.
    FPreparedWord = FHighlighter ? DecodeEntities(bytes) : QString::fromUtf8(bytes);
    word.Wrong = true;
    word.Word = FPreparedWord;
    // Gives at most 8 suggestions. If the dictionary is not loaded yet, it is loaded here on the
    // GUI thread.
    if (TSpellDictionary* dict = dictionary(FDictionaryName))
        word.Suggestions = dict->Suggestions(FPreparedWord, 8);
    return word;
}

void TSpellChecker::ReplaceWord(const QString& Text) {
    if (!FEditor || FPreparedStart < 0) return;
    // The replacement is an ordinary edit, so SCN_MODIFIED leads to a new check. Afterwards the
    // prepared range is reset.
    FEditor->SelectPositions(FPreparedStart, FPreparedEnd);
    FEditor->SetSelText(Text);
    FPreparedStart = FPreparedEnd = -1;
}

void TSpellChecker::AddWord() {
    if (FPreparedWord.isEmpty()) return;
    // The word is stored in the user's word file and accepted. IgnoreWord only accepts it, without
    // storing it.
    AddUserWord(UserWordsFileName, FPreparedWord);
    accept(FPreparedWord);
}

void TSpellChecker::IgnoreWord() {
    if (!FPreparedWord.isEmpty()) accept(FPreparedWord);
}
