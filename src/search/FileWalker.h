#pragma once
// The files a search in files looks at: those of a folder (and its subfolders), whose names fit the
// masks, handed to worker threads, one per processor core. Symbolic links are followed, but no folder
// is entered twice, so a link that leads back up (a loop) ends there.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

struct TFileScope {
    QString Folder; // as the program keeps names (see NativeFileName)
    bool Subdirectories = false;
    // Name patterns with * and ?, separated by ";" (or ","), such as "*.html;*.css;*.js"; letters
    // match in either case. Empty: every file.
    QString Masks;
};

class TFileMasks {
public:
    explicit TFileMasks(const QString& Masks);
    bool Matches(const char* Name) const;

private:
    std::vector<QByteArray> FMasks;
};

// A file met on the way. Path and Relative are the system's bytes; Relative is the path below the
// folder, with "/" between the parts.
struct TWalkedFile {
    QByteArray Path;
    QByteArray Relative;
    bool KnownRegular = false; // the folder listing said so: no look before opening is needed
};

// What went wrong with a file or a folder: its path below the folder and the reason, in German.
struct TFileProblem {
    QString Path;
    QString Reason;
};

// Walks the scope on the calling thread and hands every file to Work on one of the worker threads
// (Threads of them; 0: one per core), with the worker's number, so that a worker can keep its buffers
// from file to file. Problem gets the folders that cannot be read (called on the calling thread).
// Stop ends the walk and leaves the files not yet begun. Returns when every worker is done.
// ListFirst: the whole walk is done before the first file is handed on, so that files the work
// creates (backups, files written beside the original) are never met.
void RunOverFiles(const TFileScope& Scope, int Threads, const std::atomic<bool>& Stop,
                  const std::function<void(int Worker, const TWalkedFile& File)>& Work,
                  const std::function<void(const TFileProblem& Problem)>& Problem, bool ListFirst = false);

// The number of worker threads RunOverFiles uses for Threads.
int WorkerCount(int Threads);
