/*
 * Walks a folder tree on the calling thread and hands the files whose names fit the masks to a
 * pool of worker threads through one shared queue. TWalker keeps a stack of folders still to list,
 * skips any folder already entered (by device and inode), pushes each fitting file onto TFileQueue
 * and stacks the subfolders. Workers block in Pop until a file arrives or the queue is closed, so
 * Close must follow the walk for them to end. With ListFirst the workers start only after the
 * whole walk, and folders that cannot be read go to the problem callback on the walking thread.
 */
#include "search/FileWalker.h"

#include "platform/FileSystem.h"
#include "platform/NativeFileName.h"

#include <QRegularExpression>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

TFileMasks::TFileMasks(const QString& Masks) {
    // Both ";" and "," separate masks; SkipEmptyParts drops pieces such as the middle of "a;;b",
    // and trimming turns " *.js " into "*.js".
    for (const QString& part : Masks.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
        const QString mask = part.trimmed();
        if (mask.isEmpty()) continue;
        // "*.*" is every file, as users of other systems write it.
        if (mask == QLatin1String("*") || mask == QLatin1String("*.*")) {
            // An empty list means every file to Matches, so "*.js;*" drops even the masks given
            // before the "*".
            FMasks.clear();
            return;
        }
        // Kept in the system's bytes, so that fnmatch compares them with the raw entry names.
        FMasks.push_back(NativeFileName(mask));
    }
}

bool TFileMasks::Matches(const char* Name) const {
    if (FMasks.empty()) return true;
    // FNM_CASEFOLD lets letters match in either case; the first mask that fits ends the loop.
    for (const QByteArray& mask : FMasks)
        if (::fnmatch(mask.constData(), Name, FNM_CASEFOLD) == 0) return true;
    return false;
}

int WorkerCount(int Threads) {
    if (Threads > 0) return Threads;
    // hardware_concurrency gives 0 when it cannot tell, so at least one worker is kept; Threads 0
    // on an 8-core machine gives 8.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

namespace {
// The files waiting for a worker.
class TFileQueue {
public:
    void Push(TWalkedFile&& File) {
        {
            std::lock_guard lock(FMutex);
            FFiles.push_back(std::move(File));
        }
        // One file wakes one waiting worker; the lock is already released, so the woken worker
        // need not wait for it.
        FWake.notify_one();
    }
    void Close() {
        {
            std::lock_guard lock(FMutex);
            FClosed = true;
        }
        // Every waiting worker must wake, see FClosed and end once the deque is empty.
        FWake.notify_all();
    }
    // The next file; false when the walk is over and nothing is left.
    bool Pop(TWalkedFile& File) {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [this] { return !FFiles.empty() || FClosed; });
        // Files queued before Close are still handed out; only a closed and empty queue returns
        // false.
        if (FFiles.empty()) return false;
        File = std::move(FFiles.front());
        FFiles.pop_front();
        return true;
    }
    void Drop() {
        // After a stop the remaining files are thrown away, so the workers find nothing more and
        // end.
        std::lock_guard lock(FMutex);
        FFiles.clear();
    }

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<TWalkedFile> FFiles;
    bool FClosed = false;
};

struct TFolder {
    QByteArray Path;
    QByteArray Relative; // empty for the folder itself, else ending in "/"
};

class TWalker {
public:
    TWalker(const TFileScope& Scope, const std::atomic<bool>& Stop, TFileQueue& Queue,
            const std::function<void(const TFileProblem&)>& Problem)
        : FScope(Scope), FMasks(Scope.Masks), FStop(Stop), FQueue(Queue), FProblem(Problem) {}

    void Run() {
        QByteArray root = NativeFileName(FScope.Folder);
        // Trailing slashes go, except for a lone "/": "/data//" becomes "/data", so the prefix in
        // list never doubles a slash.
        while (root.size() > 1 && root.endsWith('/'))
            root.chop(1);
        if (root.isEmpty()) root = ".";
        // Used as a stack: the folder pushed last is listed next, a depth-first walk.
        std::vector<TFolder> pending{{root, {}}};
        while (!pending.empty() && !FStop.load(std::memory_order_relaxed)) {
            TFolder folder = std::move(pending.back());
            pending.pop_back();
            list(folder, pending);
        }
    }

private:
    void problem(const QByteArray& Relative, const TFileFault& Fault) {
        FProblem({FileNameFromNative(Relative.isEmpty() ? NativeFileName(FScope.Folder) : Relative),
                  Fault.Reason});
    }

    void list(const TFolder& Folder, std::vector<TFolder>& Pending) {
        const int fd = ::open(Folder.Path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            problem(Folder.Relative, TFileFault::System(errno));
            return;
        }
        struct stat s {};
        // Device and inode name the folder whatever path led to it; a folder whose fstat fails is
        // also skipped, without a problem.
        if (::fstat(fd, &s) != 0 || !FSeen.insert({quint64(s.st_dev), quint64(s.st_ino)}).second) {
            ::close(fd); // entered before: a link back up, or a second way to the same folder
            return;
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            problem(Folder.Relative, TFileFault::System(errno));
            ::close(fd);
            return;
        }
        std::vector<TFolder> subfolders;
        const QByteArray prefix = Folder.Path == "/" ? QByteArray("/") : Folder.Path + '/';
        errno = 0;
        while (const dirent* entry = ::readdir(dir)) {
            if (FStop.load(std::memory_order_relaxed)) break;
            const char* name = entry->d_name;
            // Skips the "." and ".." entries, which would lead back into this folder and its
            // parent.
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            unsigned char type = entry->d_type;
            const QByteArray path = prefix + name;
            // DT_UNKNOWN comes from file systems that leave d_type unset; stat follows a link to
            // learn what it names.
            if (type == DT_LNK || type == DT_UNKNOWN) {
                struct stat target {};
                // A link that leads nowhere (or to itself) names no file to search.
                if (::stat(path.constData(), &target) != 0) continue;
                // Devices, pipes and sockets become DT_UNKNOWN: still queued if the name fits, but
                // with KnownRegular false.
                type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
            }
            if (type == DT_DIR) {
                // Without Subdirectories a folder is neither entered nor queued; Relative ends in
                // "/" so that names append directly.
                if (FScope.Subdirectories) subfolders.push_back({path, Folder.Relative + name + '/'});
                continue;
            }
            // Masks filter files only; folders are entered whatever their names.
            if (!FMasks.Matches(name)) continue;
            // KnownRegular holds for a regular file named by the listing and for a link whose
            // target stat found regular.
            FQueue.Push({path, Folder.Relative + name, type == DT_REG});
        }
        ::closedir(dir);
        // In listing order: the first subfolder is walked next.
        for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
            Pending.push_back(std::move(*it));
    }

    const TFileScope& FScope;
    TFileMasks FMasks;
    const std::atomic<bool>& FStop;
    TFileQueue& FQueue;
    const std::function<void(const TFileProblem&)>& FProblem;
    std::set<std::pair<quint64, quint64>> FSeen;
};
} // namespace

void RunOverFiles(const TFileScope& Scope, int Threads, const std::atomic<bool>& Stop,
                  const std::function<void(int Worker, const TWalkedFile& File)>& Work,
                  const std::function<void(const TFileProblem& Problem)>& Problem, bool ListFirst) {
    TFileQueue queue;
    std::vector<std::thread> workers;
    const auto start = [&] {
        for (int i = 0, count = WorkerCount(Threads); i < count; ++i)
            workers.emplace_back([&queue, &Stop, &Work, i] {
                TWalkedFile file;
                // A file popped after Stop is passed over, so the workers empty the queue quickly.
                while (queue.Pop(file))
                    if (!Stop.load(std::memory_order_relaxed)) Work(i, file);
            });
    };
    // Without ListFirst the workers run alongside the walk and take files as they are found.
    if (!ListFirst) start();
    TWalker(Scope, Stop, queue, Problem).Run();
    if (Stop.load()) queue.Drop();
    // Must come before the joins, or workers waiting in Pop would never return.
    queue.Close();
    // The queue is already closed and full, so each of these workers ends as soon as it is empty.
    if (ListFirst) start();
    for (std::thread& worker : workers)
        worker.join();
}
