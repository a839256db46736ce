#include "document/RecoveryJournal.h"

#include "document/FileState.h"
#include "document/TextDocument.h"
#include "document/TextView.h"

#include <QFile>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include <cerrno>
#include <unistd.h>

struct TRecoveryJournal::TJob {
    bool Remove = false;
    TRecoveryRecord Record;
    QByteArray Text;
    quint64 Serial = 0;
};

// The thread that writes and removes the file, one job at a time, in the order they were given: a
// removal never overtakes a write. A job that waits is replaced by a newer one (only the newest text
// counts).
class TRecoveryJournal::TWorker {
public:
    explicit TWorker(TRecoveryJournal& Journal) : FJournal(Journal), FThread([this] { loop(); }) {}
    ~TWorker() {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FQuit = true;
        }
        FChanged.notify_all();
        FThread.join();
    }

    quint64 Post(TJob Job) {
        std::lock_guard<std::mutex> lock(FMutex);
        Job.Serial = ++FPosted;
        FWaiting = std::move(Job);
        FChanged.notify_all();
        return FPosted;
    }

    // Returns once every job given so far is done; false when the last write failed.
    bool WaitIdle() {
        std::unique_lock<std::mutex> lock(FMutex);
        const quint64 target = FPosted;
        FChanged.wait(lock, [&] { return FDone >= target; });
        return !FLastWriteFailed;
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FChanged.wait(lock, [&] { return FQuit || FWaiting; });
            if (!FWaiting) return;
            TJob job = std::move(*FWaiting);
            FWaiting.reset();
            lock.unlock();
            const bool failed = !run(job);
            lock.lock();
            if (!job.Remove) FLastWriteFailed = failed;
            FDone = job.Serial;
            FChanged.notify_all();
        }
    }

    // False when the job failed.
    bool run(const TJob& Job) {
        QString failure;
        if (Job.Remove) {
            if (::unlink(QFile::encodeName(FJournal.FPath).constData()) != 0 && errno != ENOENT)
                failure = QStringLiteral("Die Wiederherstellungsdatei \"%1\" kann nicht gelöscht werden.")
                              .arg(FJournal.FPath);
        } else {
            try {
                FJournal.FWriter(FJournal.FPath, Job.Record, Job.Text);
            } catch (const std::exception& E) {
                failure = QString::fromUtf8(E.what());
            }
        }
        const bool write = !Job.Remove;
        // Reported on the journal's thread; a report to a journal that is gone is dropped with it.
        QMetaObject::invokeMethod(
            &FJournal,
            [journal = &FJournal, failure, write] {
                if (write) ++journal->FWrites;
                if (failure.isEmpty()) {
                    if (write) emit journal->Written();
                    return;
                }
                // Tried again with the next change, or after the longest wait.
                if (write) journal->writeFailed();
                emit journal->Failed(failure);
            },
            Qt::QueuedConnection);
        return failure.isEmpty();
    }

    TRecoveryJournal& FJournal;
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::optional<TJob> FWaiting;
    quint64 FPosted = 0;
    quint64 FDone = 0;
    bool FLastWriteFailed = false;
    bool FQuit = false;
    std::thread FThread;
};

TRecoveryJournal::TRecoveryJournal(TTextDocument& Document, TFileState& File, const TTextView* View,
                                   const QString& Folder, TWriter Writer, TRecoveryTiming Timing)
    : FDocument(Document), FFile(File), FView(View), FWriter(std::move(Writer)) {
    if (Folder.isEmpty() || !FWriter) return;
    FPath = Folder + QLatin1Char('/') + RecoveryFileName(ThisProcess());
    FWorker = std::make_unique<TWorker>(*this);
    FPause.setSingleShot(true);
    FPause.setInterval(Timing.PauseMs);
    FLongest.setSingleShot(true);
    FLongest.setInterval(Timing.LongestMs);
    connect(&FPause, &QTimer::timeout, this, &TRecoveryJournal::snapshot);
    connect(&FLongest, &QTimer::timeout, this, &TRecoveryJournal::snapshot);
    connect(&FDocument, &TTextDocument::Changed, this, &TRecoveryJournal::touched);
    connect(&FDocument, &TTextDocument::BulkChanged, this, &TRecoveryJournal::touched);
    connect(&FDocument, &TTextDocument::Loaded, this, &TRecoveryJournal::touched);
    connect(&FDocument, &TTextDocument::ModifiedChanged, this, &TRecoveryJournal::touched);
    // The header names the file: a new name is written with the next text.
    connect(&FFile, &TFileState::FileNameChanged, this, &TRecoveryJournal::touched);
    touched();
}

TRecoveryJournal::~TRecoveryJournal() {
    Discard();
    FWorker.reset();
}

void TRecoveryJournal::post(TJob Job) {
    FWorker->Post(std::move(Job));
}

void TRecoveryJournal::stopTimers() {
    FPause.stop();
    FLongest.stop();
}

void TRecoveryJournal::touched() {
    if (!FWorker || FDiscarded) return;
    if (!FDocument.Modified()) {
        // Nothing unsaved: nothing to keep.
        stopTimers();
        FDirty = false;
        if (FOnDisk) {
            TJob job;
            job.Remove = true;
            post(std::move(job));
            FOnDisk = false;
        }
        return;
    }
    FDirty = true;
    if (FHolds > 0) return;
    FPause.start();
    if (!FLongest.isActive()) FLongest.start();
}

void TRecoveryJournal::snapshot() {
    if (!FWorker || FDiscarded || !FDirty) return;
    stopTimers();
    FDirty = false;
    TJob job;
    TRecoveryRecord& r = job.Record;
    r.FileName = FFile.NativeName();
    r.LineBreak = FFile.LineBreak();
    r.Charset = FFile.Charset();
    r.TextCharset = FFile.Charset();
    r.Caret = FView ? FView->CaretPosition() : 0;
    r.Time = QDateTime::currentDateTimeUtc();
    r.Process = ThisProcess();
    if (!FFile.FileName().isEmpty() && FFile.IdentityName() == FFile.FileName())
        r.DiskFile = FFile.Identity();
    // The copy is all the user's thread does; encoding and writing happen on the journal's.
    job.Text = FDocument.Utf8Text();
    post(std::move(job));
    FOnDisk = true;
}

void TRecoveryJournal::writeFailed() {
    if (FDiscarded || !FDocument.Modified()) return;
    FDirty = true;
    if (FHolds == 0 && !FLongest.isActive()) FLongest.start();
}

void TRecoveryJournal::Hold() {
    if (FHolds++ == 0) {
        snapshot();
        stopTimers();
    }
}

void TRecoveryJournal::Release() {
    if (FHolds == 0 || --FHolds > 0) return;
    if (FDirty) touched();
}

bool TRecoveryJournal::WriteNow() {
    if (!FWorker || FDiscarded) return false;
    if (FHolds == 0) snapshot();
    return FWorker->WaitIdle();
}

void TRecoveryJournal::Discard() {
    if (!FWorker || FDiscarded) return;
    stopTimers();
    FDirty = false;
    TJob job;
    job.Remove = true;
    post(std::move(job));
    FOnDisk = false;
    FDiscarded = true;
    FWorker->WaitIdle();
}
