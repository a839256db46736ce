#pragma once
// The one process-wide document state: file name, modified flag and hot-key text, each with the
// handlers that follow its changes. Name and flag are those of the window's document (its file state).

#include "document/FileState.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

// A bound notify handler; its only argument is the sender.
using TNotifyEvent = std::function<void(void* Sender)>;

class TNotifyEventList {
public:
    void Add(TNotifyEvent Handler);
    // Calls every handler in the order it was added. The count is read once, so a handler added
    // while broadcasting runs from the next broadcast on.
    void Broadcast(void* Sender) const;
    int Count() const { return int(FItems.size()); }
    void Clear() { FItems.clear(); }

private:
    // Each entry is a small record the list owns.
    std::vector<std::unique_ptr<TNotifyEvent>> FItems;
};

class TShare {
public:
    TShare();
    TShare(const TShare&) = delete;
    TShare& operator=(const TShare&) = delete;

    // The file state of the process's document, which FileName and Modified are.
    TFileState& File() { return FFile; }
    const TFileState& File() const { return FFile; }

    const QString& FileName() const { return FFile.FileName(); }
    bool Modified() const { return FFile.Modified(); }
    const QString& HotKey() const { return FHotKey; }

    void SetFileName(const QString& Value);
    void SetModified(bool Value);
    void SetHotKey(const QString& Value);

    void AddFileNameHandler(TNotifyEvent Handler) { OnFileNameChange.Add(std::move(Handler)); }
    void AddModifiedHandler(TNotifyEvent Handler) { OnModifiedChange.Add(std::move(Handler)); }
    void AddHotKeyHandler(TNotifyEvent Handler) { OnHotKeyChange.Add(std::move(Handler)); }

    TNotifyEventList OnFileNameChange;
    TNotifyEventList OnModifiedChange;
    TNotifyEventList OnHotKeyChange;

private:
    TFileState FFile;
    QString FHotKey;
};

// The process's instance; it exists before any window and outlives them all.
extern TShare& Share;
