/*
 * Finds every occurrence in the scope's files and either counts it or writes it. Worker threads
 * take one file each, and plan() turns its matches into byte ranges of the raw file, each with the
 * replacement text it needs. countFile tallies the plan, while replaceFile checks the file again
 * and writes it: unchanged byte ranges are copied as they are and the replacements are encoded in
 * between. The counters are atomics, and every callback and list update goes through report()
 * under one mutex. runAll resets the counters and times a pass for both Count and Run.
 */
#include "search/ReplaceInFiles.h"

#include "common/std/Cp1252.h"
#include "common/std/Format.h"
#include "io/Backup.h"
#include "io/SafeWriter.h"
#include "platform/NativeFileName.h"

#include <QElapsedTimer>
#include <algorithm>
#include <optional>

using namespace TextCodec;

namespace {
// Passes Args to vx::Format as printf-style arguments and turns its UTF-16 result into a QString.
QString format(std::u16string_view Fmt, std::initializer_list<vx::TVarRec> Args) {
    return QString::fromStdU16String(vx::Format(Fmt, Args));
}

// Code page 1252 bytes as UTF-8, every other byte (line breaks among them) as it is.
void cp1252AsUtf8(QByteArrayView Bytes, const TWriteSink& Sink) {
    QByteArray out;
    // A byte needs at most three output bytes, so the buffer is reserved for that, capped at the 1
    // MiB flush size.
    out.reserve(std::min<qsizetype>(Bytes.size() * 3, qsizetype(1) << 20));
    for (const char c : Bytes) {
        const char16_t u = Cp1252::ToUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            out += c;
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
        // Flushing at 1 MiB keeps memory bounded for large files, so Sink receives the text in
        // several chunks.
        if (out.size() >= (qsizetype(1) << 20)) {
            Sink(out.constData(), out.size());
            out.clear();
        }
    }
    if (!out.isEmpty()) Sink(out.constData(), out.size());
}
} // namespace

QString ReplaceQuestion(const TReplaceCount& Count) {
    return format(u"%d Vorkommen in %d Dateien ersetzen?", {Count.Occurrences, Count.Files});
}

QString ReplaceInFilesSummary(const TReplaceInFilesStats& Stats) {
    return format(
        u"%d Vorkommen in %d Dateien ersetzt (%d Dateien durchsucht, %d übersprungen, %d Fehler) in %.2f s",
        {Stats.Occurrences, Stats.Files, Stats.Searched, Stats.Skipped, Stats.Failed, Stats.Seconds});
}

// Path is the relative name used in messages and FileName the full one to write. The flags Utf16,
// Claimed and Unencodable decide the outcome in countFile and replaceFile.
struct TReplaceInFiles::TFilePlan {
    QString Path;
    QString FileName;
    std::vector<TEdit> Edits;
    TFormat Format;
    bool Utf16 = false;
    bool Claimed = false;
    bool Unencodable = false;
};

TReplaceInFiles::TReplaceInFiles(TFileScope Scope, std::shared_ptr<const TSearchPattern> Pattern,
                                 const QString& Replacement, bool Backup)
    : FScope(std::move(Scope)), FPattern(std::move(Pattern)), FReplacement(Replacement, *FPattern),
      FBackup(Backup) {}

void TReplaceInFiles::report(const std::function<void()>& Call) {
    std::lock_guard lock(FReportMutex);
    Call();
}

// When it returns false the file was skipped, had no matches, or the run was cancelled. A true
// result with Utf16 or Claimed set means it is reported but not written.
bool TReplaceInFiles::plan(TFileText& Text, const TWalkedFile& File, TFilePlan& Plan) {
    QString reason;
    switch (Text.Load(File, reason)) {
    case TFileText::ldText:
        break;
    case TFileText::ldFailed:
        report([&] {
            if (OnProblem) OnProblem({FileNameFromNative(File.Relative), reason});
        });
        // A load failure is reported and then counted as skipped, like every other result that is
        // not text.
        [[fallthrough]];
    default:
        ++FSkipped;
        return false;
    }
    Plan.Path = FileNameFromNative(File.Relative);
    Plan.FileName = FileNameFromNative(File.Path);
    try {
        Text.Prepare(*FPattern);
        const QByteArrayView subject = Text.Subject();
        std::optional<TFileText::TRawPositions> positions;
        // Matches are found in the prepared subject. When the subject is neither the raw bytes nor
        // UTF-16, TRawPositions maps its offsets back to byte offsets in the file. Otherwise
        // SubjectStart is simply added.
        if (!Text.SubjectIsRaw() && !Text.IsUtf16()) positions.emplace(Text);
        Text.ForEachMatch(*FPattern, [&](const TSearchPattern::TMatch& M) {
            TEdit edit;
            if (positions) {
                edit.Start = positions->Of(M.Start());
                edit.End = positions->Of(M.End());
            } else {
                edit.Start = Text.SubjectStart() + M.Start();
                edit.End = Text.SubjectStart() + M.End();
            }
            if (!FReplacement.IsConstant()) edit.Text = FReplacement.Expand(subject, M);
            Plan.Edits.push_back(std::move(edit));
            // Returning false ends the match loop as soon as Cancel is called.
            return !FStop.load(std::memory_order_relaxed);
        });
    } catch (const ERegexError& E) {
        // When the engine gives up, the file counts as skipped, not searched, and no partial edits
        // are kept.
        report([&] {
            if (OnProblem) OnProblem({Plan.Path, E.Message()});
        });
        ++FSkipped;
        return false;
    }
    ++FSearched;
    // When cancelled, the edits may be incomplete, so the file is neither counted nor written.
    if (Plan.Edits.empty() || FStop.load()) return false;
    // UTF-16 files return before Claim so that the caller reports them as not replaceable.
    if (Text.IsUtf16()) {
        Plan.Utf16 = true;
        return true;
    }
    report([&] { Plan.Claimed = Claim && Claim(Plan.FileName, Text.Status().Identity); });
    if (Plan.Claimed) return true;
    Plan.Format = Text.Format();
    if (Plan.Format.Charset == csCp1252) {
        // A constant replacement is checked once; otherwise the expanded text of each edit is
        // checked.
        if (FReplacement.IsConstant())
            Plan.Unencodable = FirstUnencodable(FReplacement.ConstantText()) >= 0;
        else
            Plan.Unencodable = std::any_of(Plan.Edits.begin(), Plan.Edits.end(),
                                           [](const TEdit& E) { return FirstUnencodable(E.Text) >= 0; });
    }
    return true;
}

namespace {
const QString utf16Text =
    QStringLiteral("Dateien in UTF-16 ersetzt Vellumix nicht; die Datei bleibt, wie sie ist.");
}

void TReplaceInFiles::countFile(TFileText& Text, const TWalkedFile& File) {
    TFilePlan plan;
    if (!this->plan(Text, File, plan)) return;
    report([&] {
        if (plan.Utf16) {
            if (OnProblem) OnProblem({plan.Path, utf16Text});
        } else if (plan.Claimed) {
            FClaimed << plan.Path;
        } else {
            FOccurrences += qint64(plan.Edits.size());
            ++FFiles;
            if (plan.Unencodable) FUnencodable << plan.Path;
        }
    });
}

void TReplaceInFiles::replaceFile(TFileText& Text, const TWalkedFile& File) {
    TFilePlan plan;
    if (!this->plan(Text, File, plan)) return;
    TReplaceFileResult result;
    result.Path = plan.Path;
    result.FileName = plan.FileName;
    result.Occurrences = qint64(plan.Edits.size());
    // Outcome decides which counter goes up; each outcome then reaches OnFile under the mutex.
    const auto finish = [&](TReplaceFileResult::TOutcome Outcome, const QString& Message = {}) {
        result.Outcome = Outcome;
        result.Message = Message;
        if (Outcome == TReplaceFileResult::roReplaced) {
            FOccurrences += result.Occurrences;
            ++FFiles;
        } else if (Outcome == TReplaceFileResult::roFailed) {
            ++FFailed;
        }
        report([&] {
            if (OnFile) OnFile(result);
        });
    };
    if (plan.Utf16) return finish(TReplaceFileResult::roFailed, utf16Text);
    if (plan.Claimed) return finish(TReplaceFileResult::roClaimed);
    TUnencodableAnswer answer = uaQuestionMarks;
    if (plan.Unencodable) {
        // Without OnUnencodable the answer stays uaLeave, so the file is left.
        answer = uaLeave;
        report([&] {
            if (OnUnencodable) answer = OnUnencodable(plan.Path);
        });
        if (answer == uaLeave) return finish(TReplaceFileResult::roLeft);
    }
    // The file as it was read, or nothing is written: another program may have changed it since.
    TFileStatus now;
    // The identity is compared with the one taken at loading. If reading the status fails or the
    // identity differs, nothing is written.
    if (StatusOf(File.Path, now) != 0 || !(now.Identity == Text.Status().Identity))
        return finish(TReplaceFileResult::roFailed,
                      QStringLiteral("Die Datei wurde inzwischen geändert; sie bleibt, wie sie ist."));
    const bool asUtf8 = answer == uaUtf8 && plan.Format.Charset == csCp1252;
    // Code page 1252 stays, unless uaUtf8 was chosen; every other file gets its replacement
    // encoded as UTF-8.
    const quint8 charset = plan.Format.Charset == csCp1252 && !asUtf8 ? csCp1252 : csUtf8;
    // A constant replacement is encoded once for all edits of the file.
    const QByteArray constant = FReplacement.IsConstant()
                                    ? Encode(FReplacement.ConstantText(), plan.Format.LineBreak, charset)
                                    : QByteArray();
    const QByteArrayView raw = Text.Raw();
    const auto produce = [&](const TWriteSink& Sink) {
        const auto unchanged = [&](qint64 From, qint64 To) {
            if (To <= From) return;
            if (asUtf8)
                cp1252AsUtf8(raw.sliced(From, To - From), Sink);
            else
                Sink(raw.data() + From, To - From);
        };
        // at marks the first raw byte not yet written. For example, raw "abcabc" with edits [0,1)
        // and [3,4) to "x" gives "x", "bc", "x", "bc".
        qint64 at = 0;
        for (const TEdit& edit : plan.Edits) {
            unchanged(at, edit.Start);
            if (FReplacement.IsConstant()) {
                Sink(constant.constData(), constant.size());
            } else {
                const QByteArray bytes = Encode(edit.Text, plan.Format.LineBreak, charset);
                Sink(bytes.constData(), bytes.size());
            }
            // max keeps at from moving back, so no byte is copied twice.
            at = std::max(at, edit.End);
        }
        unchanged(at, raw.size());
    };
    try {
        // The backup comes before the write; an exception from either leaves the outcome roFailed
        // with its message.
        if (FBackup) result.Backup = CreateNumberedBackup(plan.FileName);
        WriteFileSafely(plan.FileName, produce);
    } catch (const Exception& E) {
        return finish(TReplaceFileResult::roFailed, E.Message());
    }
    finish(TReplaceFileResult::roReplaced);
}

template <class TResult, class TEach> TResult TReplaceInFiles::runAll(TEach Each, int Threads) {
    QElapsedTimer timer;
    timer.start();
    // Only the counters are reset here; Count clears the lists itself.
    FOccurrences = FFiles = FSearched = FSkipped = FFailed = 0;
    RunOverFileTexts(
        FScope, Threads, FStop, Each,
        [this](const TFileProblem& Problem) {
            report([&] {
                if (OnProblem) OnProblem(Problem);
            });
        },
        true);
    TResult result;
    // Seconds covers the whole walk, including every write.
    result.Seconds = timer.nsecsElapsed() / 1e9;
    result.Occurrences = FOccurrences;
    result.Files = FFiles;
    result.Searched = FSearched;
    result.Skipped = FSkipped;
    // A cancelled pass still returns the counts reached so far.
    result.Cancelled = FStop.load();
    return result;
}

TReplaceCount TReplaceInFiles::Count() {
    // The lists are filled from worker threads through report and copied out after all workers are
    // done.
    FUnencodable.clear();
    FClaimed.clear();
    TReplaceCount count = runAll<TReplaceCount>(
        [this](TFileText& Text, const TWalkedFile& File) { countFile(Text, File); }, Threads);
    count.Unencodable = FUnencodable;
    count.Claimed = FClaimed;
    return count;
}

TReplaceInFilesStats TReplaceInFiles::Run() {
    // Writing waits for the disk (every file is synced): more threads than cores keep it busy.
    TReplaceInFilesStats stats = runAll<TReplaceInFilesStats>(
        [this](TFileText& Text, const TWalkedFile& File) { replaceFile(Text, File); },
        Threads ? Threads : 4 * WorkerCount(0));
    // Failed is set only here, because only replaceFile counts failures.
    stats.Failed = FFailed;
    return stats;
}
