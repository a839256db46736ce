#pragma once
// Find in files: every occurrence of a pattern in the files of a folder, searched on worker threads
// (one per core). Results are handed on file by file while the search runs; the search can be
// stopped at any moment from any thread. Binary files and files of 2 GiB or more are skipped and
// counted; files that cannot be read are listed and counted as skipped.
//
//   TFindInFiles find(scope, pattern);
//   find.OnFile = [](const TFileResult& R) { … };   // from a worker thread, one call at a time
//   const TFindInFilesStats stats = find.Run();        // returns when done (or stopped)
//   FindInFilesSummary(stats)                           // the summary line

#include "search/FileText.h"
#include "search/FileWalker.h"
#include "search/SearchPattern.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// The occurrences in one file, in text order.
struct TFileResult {
    QString Path; // below the folder, "/" between the parts, as the program keeps names
    QList<TFileHit> Hits;
};

struct TFindInFilesStats {
    qint64 Hits = 0;
    qint64 Files = 0;    // files with at least one occurrence
    qint64 Searched = 0; // files whose text was searched
    qint64 Skipped = 0;  // binary, too large, unreadable
    double Seconds = 0;
    bool Cancelled = false;
};

// "%d Treffer in %d Dateien (%d Dateien durchsucht, %d übersprungen) in %.2f s", with the decimal
// comma.
QString FindInFilesSummary(const TFindInFilesStats& Stats);
// The output panel's line for a hit: "PATH:LINE:COL: line text".
QString HitLine(const QString& Path, const TFileHit& Hit);

class TFindInFiles {
public:
    TFindInFiles(TFileScope Scope, std::shared_ptr<const TSearchPattern> Pattern);

    // The results of each file with occurrences, and the files and folders that could not be read.
    // Both are called from the worker threads (or, for folders, from the thread of Run), never two at
    // once, and must not call Run.
    std::function<void(const TFileResult&)> OnFile;
    std::function<void(const TFileProblem&)> OnProblem;
    // Worker threads; 0: one per core.
    int Threads = 0;
    // The window's text with changes not saved yet (UTF-8, taken before Run): searched in place of its
    // file wherever the walk meets that file, and last when the file lies in the scope but is gone.
    struct TUnsaved {
        TWindowFile File;
        QByteArray Utf8;
    };
    std::optional<TUnsaved> Unsaved;

    TFindInFilesStats Run();
    // Stops a running search soon, from any thread; Run then returns with Cancelled set.
    void Cancel() { FStop.store(true); }

private:
    void searchFile(TFileText& Text, const TWalkedFile& File);
    void report(const TFileProblem& Problem);

    TFileScope FScope;
    std::shared_ptr<const TSearchPattern> FPattern;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FUnsavedMet{false}; // the window's text was searched where the walk met its file
    std::atomic<qint64> FHits{0}, FFiles{0}, FSearched{0}, FSkipped{0};
    std::mutex FReportMutex;
};
