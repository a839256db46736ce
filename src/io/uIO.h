#pragma once
// The document manager: the File menu's commands on the document as a whole (new, open, reload, save,
// save as, line-break style and encoding), the question whether unsaved changes may go, the check for
// changes made to the file by other programs, and further processes of the program. It works on the
// document's text and its file state; no window is needed.

#include "document/FileState.h"
#include "io/TextCodec.h"
#include "platform/FileSystem.h"

#include <QObject>
#include <QString>
#include <optional>

class TTextDocument;
class TTextView;
class TRecoveryOffers;
struct TRecovered;

// What the document manager tells while it reads a file.
class TReadProgress {
public:
    virtual ~TReadProgress() = default;
    virtual void ReadStarted() {}
    // After every piece: Done of Total bytes (both passes over the file together). False stops reading.
    virtual bool ReadStep(qint64 Done, qint64 Total) = 0;
    // Last, also when reading failed or stopped.
    virtual void ReadFinished() {}
};

class TIO : public QObject {
    Q_OBJECT
public:
    // Neither the text nor its file state is owned. The window passes its document and Share's file
    // state, so that Share's FileName is the document's name.
    TIO(TTextDocument& Document, TFileState& File);

    // May unsaved changes be dropped? Offers to save them first.
    bool CloseQuery();
    void NewDocument();
    // Loads a file into this window; a missing one gives an empty document under its name. When the
    // unsaved work of a run that ended is kept for the file, the user is asked first whether to take it
    // back (SetRecovery).
    void OpenFile(const QString& Path);
    // At a start without a file: the unsaved work of unnamed documents of runs that ended is offered.
    void RecoverUnnamed();
    // Where recoveries come from, and the view that gets a recovered caret (both may be null).
    void SetRecovery(TRecoveryOffers* Offers, TTextView* View);
    void Reload();
    // False when the user cancelled (the Save As dialog, the question about a file that another
    // program changed, or the one about characters that code page 1252 cannot hold). A failed write
    // raises EFileError; the document then stays modified under its name.
    bool Save();
    bool SaveAs();
    // Asks once per change whether to reload a file that another program changed.
    void CheckExternalChange();
    // Starts another process of the program with Argument as its only argument (none when empty).
    void OpenInNewInstance(const QString& Argument = QString());

    // Last-write time of the file in nanoseconds, 0 when it cannot be found.
    using TFileTime = qint64;
    TFileTime ReadFileTime() const;
    void RememberFileTime();

    // ---- the codec ----
    // Reads the file named by FileName: detects style and encoding and replaces the document's text.
    // Raises EFileError when the file cannot be read; nothing has changed then. False when ReadProgress
    // stopped reading: the window then holds an empty unnamed document.
    bool LoadFromFile();
    // Hears how far reading a file has come (not owned; none by default).
    TReadProgress* ReadProgress = nullptr;
    // Writes the document's text to FileName in the current style and encoding through the safe
    // writer: the old file stays as it was unless the new one was written completely. False when the
    // user declined to save text that code page 1252 cannot hold; when the user chose to replace those
    // characters by "?", the document holds them so too (one undo step). Raises EFileError when
    // writing fails.
    bool SaveToFile();
    QByteArrayView LineBreakText() const { return TextCodec::LineBreakText(FFile.LineBreak()); }

    // ---- menu handlers ----
    void NewMenuClick(QObject* Sender = nullptr);
    void OpenMenuClick(QObject* Sender = nullptr);
    void ReloadMenuClick(QObject* Sender = nullptr);
    void SaveMenuClick(QObject* Sender = nullptr);
    void SaveAsMenuClick(QObject* Sender = nullptr);
    // Radio entries: the entry's tag chooses the value; only menu entries count as senders.
    void LineBreakMenuClick(QObject* Sender);
    void CharsetMenuClick(QObject* Sender);

    quint8 LineBreak() const { return FFile.LineBreak(); }
    quint8 Charset() const { return FFile.Charset(); }
    TFileTime FileTime() const { return FFile.FileTime(); }
    // The file as this window last read or wrote it; none for an unnamed document.
    const std::optional<TFileIdentity>& Identity() const { return FFile.Identity(); }
    TTextDocument& Document() const { return FDocument; }
    TFileState& File() const { return FFile; }

signals:
    // Raised when the state shown in the menus may have changed.
    void OnUpdate(TIO* Sender);

private:
    void update();
    void clearDocument(const QString& FileName);
    void abandonDocument();
    void remember(const TFileIdentity& Identity);
    bool confirmOverwrite();
    void replaceUnencodable();
    void takeRecovered(const TRecovered& Recovered);

    TTextDocument& FDocument;
    // What was read or last written, and under which name: another program's change to that file is
    // asked about before it is overwritten.
    TFileState& FFile;
    TRecoveryOffers* FRecovery = nullptr;
    TTextView* FRecoveryView = nullptr;
};
