#pragma once
// The one process-wide document state: file name, modified flag and hot-key text, each with the
// handlers that follow its changes. Name and flag are those of the window's document (its file state).

#include "document/FileState.h"

#include <QObject>
#include <QString>

class TShare : public QObject {
    Q_OBJECT
public:
    TShare();

    // The file state of the process's document, which FileName and Modified are.
    TFileState& File() { return FFile; }
    const TFileState& File() const { return FFile; }

    const QString& FileName() const { return FFile.FileName(); }
    bool Modified() const { return FFile.Modified(); }
    const QString& HotKey() const { return FHotKey; }

    // Each stores the value and runs the handlers of its event, only when the value differs from the
    // stored one (texts compared exactly, letter case counts).
    void SetFileName(const QString& Value);
    void SetModified(bool Value);
    void SetHotKey(const QString& Value);

    // Handlers run in the order they were added, each with Share as the sender; a handler added while
    // the event runs is called from its next run on. Receiver ends the handler when it is destroyed.
    template <class TReceiver, class THandler>
    void AddFileNameHandler(const TReceiver* Receiver, THandler Handler) {
        connect(this, &TShare::OnFileNameChange, Receiver, std::move(Handler));
    }
    template <class TReceiver, class THandler>
    void AddModifiedHandler(const TReceiver* Receiver, THandler Handler) {
        connect(this, &TShare::OnModifiedChange, Receiver, std::move(Handler));
    }
    template <class TReceiver, class THandler>
    void AddHotKeyHandler(const TReceiver* Receiver, THandler Handler) {
        connect(this, &TShare::OnHotKeyChange, Receiver, std::move(Handler));
    }

signals:
    void OnFileNameChange(TShare* Sender);
    void OnModifiedChange(TShare* Sender);
    void OnHotKeyChange(TShare* Sender);

private:
    TFileState FFile;
    QString FHotKey;
};

// The process's instance; it exists before any window and outlives them all.
extern TShare& Share;
