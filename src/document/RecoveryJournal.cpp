#include "document/RecoveryJournal.h"

#include "document/FileState.h"
#include "document/TextDocument.h"
#include "document/TextView.h"

#include <QFile>

#include <algorithm>
#include <condition_variable>
#include <cstring>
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

namespace {
// Texts from this size on are copied into memory the journal's thread made ready beforehand (fresh
// memory costs the system a page fault per page on first touch, far more than the copy itself), and
// after a pause in pieces of this size, each a few milliseconds.
constexpr qint64 largeText = qint64(4) << 20;
constexpr qint64 copyPieceBytes = qint64(4) << 20;

qsizetype roomFor(qint64 Length) {
    // Some room to grow: the text changes between the preparation and the copy.
    return qsizetype(Length + std::max<qint64>(qint64(1) << 20, Length / 16));
}
} // namespace

// The thread that writes and removes the file, one job at a time, in the order they were given: a
// removal never overtakes a write. A job that waits is replaced by a newer one (only the newest text
// counts). Before its jobs it makes memory ready for the next copy of the text when asked.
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

    // Asks for a buffer of Size bytes, touched, handed to the journal's Prepared on its thread.
    void Prepare(qsizetype Size) {
        std::lock_guard<std::mutex> lock(FMutex);
        FPrepare = Size;
        FChanged.notify_all();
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
            FChanged.wait(lock, [&] { return FQuit || FWaiting || FPrepare > 0; });
            if (FPrepare > 0 && !FQuit) {
                const qsizetype size = FPrepare;
                FPrepare = 0;
                lock.unlock();
                prepare(size);
                lock.lock();
                continue;
            }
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

    void prepare(qsizetype Size) {
        QByteArray buffer;
        try {
            buffer.resize(Size);
            std::memset(buffer.data(), 0, size_t(Size));
        } catch (const std::bad_alloc&) {
            buffer = QByteArray(); // the window's thread copies into memory of its own then
        }
        QMetaObject::invokeMethod(
            &FJournal,
            [journal = &FJournal, buffer = std::move(buffer)]() mutable {
                journal->prepared(std::move(buffer));
            },
            Qt::QueuedConnection);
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
    qsizetype FPrepare = 0;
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
    // After a pause the copy may take its time; after the longest wait it is taken at once.
    connect(&FPause, &QTimer::timeout, this, [this] { write(false); });
    connect(&FLongest, &QTimer::timeout, this, [this] { write(true); });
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
    // What was copied so far is no longer the text.
    abortCopy();
    FWaitingForMemory = false;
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
    prepare();
    if (FHolds > 0) return;
    FPause.start();
    if (!FLongest.isActive()) FLongest.start();
}

void TRecoveryJournal::prepare() {
    const qint64 length = FDocument.ByteLength();
    if (FPreparing || length < largeText || FSpare.capacity() >= length) return;
    FPreparing = true;
    FWorker->Prepare(roomFor(length));
}

void TRecoveryJournal::prepared(QByteArray Buffer) {
    FPreparing = false;
    if (Buffer.capacity() > FSpare.capacity()) FSpare = std::move(Buffer);
    // A write that waited for the memory goes now.
    if (FWaitingForMemory) {
        FWaitingForMemory = false;
        write(false);
    }
}

TRecoveryJournal::TJob TRecoveryJournal::newJob() {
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
    // Memory made ready on the journal's thread, when there is some.
    job.Text = std::move(FSpare);
    FSpare = QByteArray();
    return job;
}

void TRecoveryJournal::handOver(TJob Job) {
    stopTimers();
    FDirty = false;
    post(std::move(Job));
    FOnDisk = true;
}

// The copy is all the user's thread does; encoding and writing happen on the journal's. A large text is
// copied in pieces between the events of the window, so keys are answered meanwhile; a change starts
// it over at the next pause. At the longest wait, and when the text is needed now, it is copied whole.
void TRecoveryJournal::write(bool AtOnce) {
    if (!FWorker || FDiscarded || !FDirty) return;
    const bool large = FDocument.ByteLength() >= largeText;
    if (large && !AtOnce && FHolds == 0) {
        if (FCopy) return;
        if (FPreparing) {
            FWaitingForMemory = true;
            return;
        }
        FCopy = std::make_unique<TJob>(newJob());
        FCopy->Text.resize(qsizetype(FDocument.ByteLength()));
        FCopied = 0;
        FPause.stop();
        copyPiece();
        return;
    }
    TJob job;
    if (FCopy) { // the rest of a copy in pieces
        job = std::move(*FCopy);
        FCopy.reset();
        const qint64 length = FDocument.ByteLength();
        FDocument.CopyUtf8Range(FCopied, length - FCopied, job.Text.data() + FCopied);
    } else {
        job = newJob();
        FDocument.CopyUtf8(job.Text);
    }
    handOver(std::move(job));
}

void TRecoveryJournal::copyPiece() {
    if (!FCopy) return;
    const qint64 length = FDocument.ByteLength();
    const qint64 n = std::min<qint64>(copyPieceBytes, length - FCopied);
    FDocument.CopyUtf8Range(FCopied, n, FCopy->Text.data() + FCopied);
    FCopied += n;
    if (FCopied < length) {
        QTimer::singleShot(0, this, &TRecoveryJournal::copyPiece);
        return;
    }
    TJob job = std::move(*FCopy);
    FCopy.reset();
    handOver(std::move(job));
}

void TRecoveryJournal::abortCopy() {
    if (!FCopy) return;
    // The memory serves the next copy.
    if (FCopy->Text.capacity() > FSpare.capacity()) FSpare = std::move(FCopy->Text);
    FCopy.reset();
}

void TRecoveryJournal::writeFailed() {
    if (FDiscarded || !FDocument.Modified()) return;
    FDirty = true;
    if (FHolds == 0 && !FLongest.isActive()) FLongest.start();
}

void TRecoveryJournal::Hold() {
    if (FHolds++ == 0) {
        write(true);
        stopTimers();
        FWaitingForMemory = false;
    }
}

void TRecoveryJournal::Release() {
    if (FHolds == 0 || --FHolds > 0) return;
    if (FDirty) touched();
}

bool TRecoveryJournal::WriteNow() {
    if (!FWorker || FDiscarded) return false;
    if (FHolds == 0) write(true);
    FWaitingForMemory = false;
    return FWorker->WaitIdle();
}

void TRecoveryJournal::Discard() {
    if (!FWorker || FDiscarded) return;
    stopTimers();
    abortCopy();
    FDirty = false;
    FWaitingForMemory = false;
    TJob job;
    job.Remove = true;
    post(std::move(job));
    FOnDisk = false;
    FDiscarded = true;
    FWorker->WaitIdle();
}
