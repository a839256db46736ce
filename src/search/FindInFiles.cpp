/*
 * Runs a find in files: each worker loads a file into its own TFileText, or the window's unsaved
 * text in its place, lets the pattern collect the match ranges and turns them into hits. Counters
 * are atomics shared by all workers, and both callbacks go through one mutex so they never run at
 * once. After the walk, the unsaved text is searched on its own if its file was never met.
 */
#include "search/FindInFiles.h"

#include "common/std/Format.h"
#include "platform/NativeFileName.h"

#include <QElapsedTimer>
#include <mutex>

QString FindInFilesSummary(const TFindInFilesStats& Stats) {
    const std::u16string text =
        vx::Format(u"%d Treffer in %d Dateien (%d Dateien durchsucht, %d übersprungen) in %.2f s",
                   {Stats.Hits, Stats.Files, Stats.Searched, Stats.Skipped, Stats.Seconds});
    return QString::fromStdU16String(text);
}

QString HitLine(const QString& Path, const TFileHit& Hit) {
    return QStringLiteral("%1:%2:%3: %4")
        .arg(DisplayFileName(Path), QString::number(Hit.Line), QString::number(Hit.Column), Hit.LineText);
}

TFindInFiles::TFindInFiles(TFileScope Scope, std::shared_ptr<const TSearchPattern> Pattern)
    : FScope(std::move(Scope)), FPattern(std::move(Pattern)) {}

void TFindInFiles::report(const TFileProblem& Problem) {
    // The same mutex as OnFile, so problem reports and results never overlap.
    std::lock_guard lock(FReportMutex);
    if (OnProblem) OnProblem(Problem);
}

void TFindInFiles::searchFile(TFileText& Text, const TWalkedFile& File) {
    QString reason;
    TFileText::TLoad load = TFileText::ldText;
    // Matched by path before any read, so the file on disk is not opened at all.
    if (Unsaved && Unsaved->File.IsPath(File)) {
        Text.LoadUtf8(Unsaved->Utf8);
        FUnsavedMet.store(true);
    } else {
        load = Text.Load(File, reason);
        // The same file under another name: its status is known once it was opened.
        if (load != TFileText::ldFailed && Unsaved && Unsaved->File.IsFile(Text.Status().Identity)) {
            Text.LoadUtf8(Unsaved->Utf8);
            FUnsavedMet.store(true);
            load = TFileText::ldText;
        }
    }
    switch (load) {
    case TFileText::ldText:
        break;
    case TFileText::ldFailed:
        report({FileNameFromNative(File.Relative), reason});
        // An unreadable file is listed and then counted as skipped, like a binary or too large
        // one.
        [[fallthrough]];
    default:
        ++FSkipped;
        return;
    }
    std::vector<std::pair<qint64, qint64>> ranges;
    try {
        Text.Prepare(*FPattern);
        // Returning false on a stop ends this file early; the ranges found so far are still
        // reported.
        Text.ForEachMatch(*FPattern, [&](const TSearchPattern::TMatch& M) {
            ranges.emplace_back(M.Start(), M.End());
            return !FStop.load(std::memory_order_relaxed);
        });
    } catch (const ERegexError& E) {
        // The pattern gave up on this file (too much backtracking): the others go on.
        report({FileNameFromNative(File.Relative), E.Message()});
        ++FSkipped;
        return;
    }
    // Counted whether or not anything was found.
    ++FSearched;
    if (ranges.empty()) return;
    // Hits are built before the lock, so workers do this in parallel and only the callback is
    // serialized.
    TFileResult result{FileNameFromNative(File.Relative), Text.Hits(ranges)};
    FHits += qint64(ranges.size());
    ++FFiles;
    std::lock_guard lock(FReportMutex);
    if (OnFile) OnFile(result);
}

TFindInFilesStats TFindInFiles::Run() {
    QElapsedTimer timer;
    timer.start();
    RunOverFileTexts(
        FScope, Threads, FStop, [this](TFileText& Text, const TWalkedFile& File) { searchFile(Text, File); },
        [this](const TFileProblem& Problem) { report(Problem); });
    // The window's text lies in the scope by its folder and name but was not met: its file is gone
    // from disk (or not written yet). The text is searched all the same.
    if (Unsaved && !Unsaved->File.Relative.isEmpty() && !FUnsavedMet.load() && !FStop.load()) {
        TFileText text;
        // searchFile recognizes this file by its Relative path and loads the window's text, so the
        // built path is never read.
        searchFile(text, TWalkedFile{NativeFileName(FScope.Folder) + '/' + Unsaved->File.Relative,
                                     Unsaved->File.Relative, false});
    }
    TFindInFilesStats stats;
    stats.Hits = FHits;
    stats.Files = FFiles;
    stats.Searched = FSearched;
    stats.Skipped = FSkipped;
    // Nanoseconds to seconds: 1500000000 ns gives 1.5.
    stats.Seconds = timer.nsecsElapsed() / 1e9;
    stats.Cancelled = FStop.load();
    return stats;
}
