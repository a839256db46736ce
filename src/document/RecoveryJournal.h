#pragma once
// The recovery journal of a document: while the text has unsaved changes, a copy of it is kept in this
// run's file of the recovery folder (see RecoveryFiles.h), so that a crash, a kill or a logout loses at
// most the last seconds of typing. It is written after a pause in typing and at the latest every few
// seconds while typing goes on, from a copy of the text on a thread of its own, so even a very large
// document never holds up typing. Once the text has no unsaved changes any more (saved, reloaded,
// replaced, undone back to the saved state), the file goes; at a clean end too.
//
// How the file is written (the codec and the safe writer) is the writer's business, which the window
// hands in; the journal decides when and what.

#include "document/RecoveryFiles.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class TTextDocument;
class TTextView;
class TFileState;

struct TRecoveryTiming {
    int PauseMs = 1000;    // written when typing has paused this long
    int LongestMs = 10000; // and at the latest this long after the first change not yet written
};

class TRecoveryJournal : public QObject {
    Q_OBJECT
public:
    // Writes the file at Path: Record's header (the writer fills in TextCharset and TextLength) and the
    // document text Utf8 (UTF-8, line breaks CR LF) as the document's file would hold it. Raises an
    // exception with a German message (what()) when it fails. Runs on the journal's thread.
    using TWriter = std::function<void(const QString& Path, TRecoveryRecord Record, QByteArrayView Utf8)>;

    // Keeps the journal of Document under File's name and format in Folder (empty: nowhere, the journal
    // then does nothing); View gives the caret (may be null).
    TRecoveryJournal(TTextDocument& Document, TFileState& File, const TTextView* View, const QString& Folder,
                     TWriter Writer, TRecoveryTiming Timing = {});
    // A clean end: the file goes (Discard).
    ~TRecoveryJournal() override;
    TRecoveryJournal(const TRecoveryJournal&) = delete;
    TRecoveryJournal& operator=(const TRecoveryJournal&) = delete;

    // This run's file; empty without a folder.
    const QString& Path() const { return FPath; }

    // A script call begins: the text as it is now is written (when it is not yet), and nothing after it
    // until the call has ended, so that a kill during the call leaves the text from before it. Nested.
    void Hold();
    void Release();

    // Writes the text with its unsaved changes at once (while held: the text from before the call) and
    // returns when it is on disk (true) or writing failed. For the end of the program on a signal.
    bool WriteNow();
    // The unsaved changes are given up on purpose (the window closes without saving): the file goes,
    // and nothing is written any more.
    void Discard();

    // Writes finished so far (also failed ones), for tests and measurements.
    int Writes() const { return FWrites; }

signals:
    void Written();
    // Writing failed; Message says why, in German.
    void Failed(const QString& Message);

private:
    struct TJob;
    class TWorker;

    void touched();
    void write(bool AtOnce);
    TJob newJob();
    void handOver(TJob Job);
    void copyPiece();
    void abortCopy();
    void writeFailed();
    void prepare();
    void prepared(QByteArray Buffer);
    void stopTimers();
    void post(TJob Job);

    TTextDocument& FDocument;
    TFileState& FFile;
    const TTextView* FView;
    QString FPath;
    TWriter FWriter;
    QTimer FPause;
    QTimer FLongest;
    std::unique_ptr<TWorker> FWorker;
    bool FDirty = false; // changes not yet handed to the writer
    QByteArray FSpare;   // memory made ready for the next copy of a large text
    bool FPreparing = false;
    bool FWaitingForMemory = false; // a write waits for FSpare
    std::unique_ptr<TJob> FCopy;    // a large text being copied in pieces, FCopied bytes so far
    qint64 FCopied = 0;
    bool FOnDisk = false; // a file was written (or is being written) and not removed since
    int FHolds = 0;
    bool FDiscarded = false;
    int FWrites = 0;
};
