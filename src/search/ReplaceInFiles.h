#pragma once
// Replace in files: the same scope as find in files, in two passes. Count first (for the question
// "%d Vorkommen in %d Dateien ersetzen?"), then Run: each file with occurrences gets a numbered backup
// (unless switched off) and is written through the safe writer. Outside the replaced text every byte
// stays as it was: encoding, byte-order mark, line breaks of every kind, whatever follows the last
// line. The replacement itself is written in the file's encoding with the file's line breaks, as the
// editor would save it. A failure with one file is reported and the others go on.
//
//   TReplaceInFiles replace(scope, pattern, replacementText, backup);
//   replace.Claim = [](const QString& FileName, const TFileIdentity& Id) { return Id == openDocument; };
//   const TReplaceCount count = replace.Count();   // ask the user with ReplaceQuestion(count)
//   const TReplaceInFilesStats stats = replace.Run();

#include "search/FileText.h"
#include "search/FileWalker.h"
#include "search/ReplaceTemplate.h"
#include "search/SearchPattern.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// What to do with a code page 1252 file that cannot hold a replacement, as saving asks it.
enum TUnencodableAnswer {
    uaUtf8,          // write the whole file as UTF-8
    uaQuestionMarks, // write "?" for what code page 1252 cannot hold
    uaLeave          // leave the file as it is
};

struct TReplaceFileResult {
    enum TOutcome {
        roReplaced, // written
        roClaimed,  // the window holds this file: replacing it there is the window's task
        roLeft,     // left as it was (the answer to the code page 1252 question)
        roFailed    // not written; Message says why, the file is as it was
    };
    QString Path;     // below the folder, as the program keeps names
    QString FileName; // the full name
    TOutcome Outcome = roReplaced;
    qint64 Occurrences = 0;
    int Backup = -1; // number of the backup made, -1 for none
    QString Message;
};

struct TReplaceCount {
    qint64 Occurrences = 0;
    qint64 Files = 0;
    qint64 Searched = 0;
    qint64 Skipped = 0;
    QStringList Unencodable; // code page 1252 files that cannot hold a replacement
    QStringList Claimed;     // files the window holds (not counted here)
    double Seconds = 0;
    bool Cancelled = false;
};

struct TReplaceInFilesStats {
    qint64 Occurrences = 0; // replaced in the files written
    qint64 Files = 0;       // files written
    qint64 Searched = 0;
    qint64 Skipped = 0;
    qint64 Failed = 0;
    double Seconds = 0;
    bool Cancelled = false;
};

// "%d Vorkommen in %d Dateien ersetzen?"
QString ReplaceQuestion(const TReplaceCount& Count);
// "%d Vorkommen in %d Dateien ersetzt (%d Dateien durchsucht, %d übersprungen, %d Fehler) in %.2f s"
QString ReplaceInFilesSummary(const TReplaceInFilesStats& Stats);

class TReplaceInFiles {
public:
    // Raises ERegexError for a replacement template that refers to groups the pattern lacks.
    TReplaceInFiles(TFileScope Scope, std::shared_ptr<const TSearchPattern> Pattern,
                    const QString& Replacement, bool Backup);

    // Asked for each file with occurrences before it is counted or written: true takes it away from
    // this search (a file open in the window, which the window replaces itself).
    std::function<bool(const QString& FileName, const TFileIdentity& Identity)> Claim;
    // Asked for a code page 1252 file that cannot hold a replacement; unset: the file is left.
    std::function<TUnencodableAnswer(const QString& Path)> OnUnencodable;
    // Each file with occurrences, after it was done (or not); and what could not be read.
    std::function<void(const TReplaceFileResult&)> OnFile;
    std::function<void(const TFileProblem&)> OnProblem;
    // All of them are called from the worker threads, never two at once.
    int Threads = 0;

    TReplaceCount Count();
    TReplaceInFilesStats Run();
    void Cancel() { FStop.store(true); }

private:
    struct TEdit {
        qint64 Start; // in the file's bytes
        qint64 End;
        QByteArray Text; // UTF-8; empty with the constant replacement
    };
    struct TFilePlan;
    // Loads the file and finds what to replace; false when there is nothing to do with it.
    bool plan(TFileText& Text, const TWalkedFile& File, TFilePlan& Plan);
    void replaceFile(TFileText& Text, const TWalkedFile& File);
    void countFile(TFileText& Text, const TWalkedFile& File);
    void report(const std::function<void()>& Call);
    // Runs Each over the scope's files; the counts and the time of the run.
    template <class TResult, class TEach> TResult runAll(TEach Each, int Threads);

    TFileScope FScope;
    std::shared_ptr<const TSearchPattern> FPattern;
    TReplaceTemplate FReplacement;
    bool FBackup;
    std::atomic<bool> FStop{false};
    std::mutex FReportMutex;
    std::atomic<qint64> FOccurrences{0}, FFiles{0}, FSearched{0}, FSkipped{0}, FFailed{0};
    QStringList FUnencodable, FClaimed;
};
