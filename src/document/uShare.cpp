#include "document/uShare.h"

void TNotifyEventList::Add(TNotifyEvent Handler) {
    FItems.push_back(std::make_unique<TNotifyEvent>(std::move(Handler)));
}

void TNotifyEventList::Broadcast(void* Sender) const {
    const std::size_t count = FItems.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TNotifyEvent& handler = *FItems[i];
        if (handler)
            handler(Sender);
    }
}

void TShare::SetFileName(const QString& Value) {
    if (Value == FFileName)
        return;
    FFileName = Value;
    OnFileNameChange.Broadcast(this);
}

void TShare::SetModified(bool Value) {
    if (Value == FModified)
        return;
    FModified = Value;
    OnModifiedChange.Broadcast(this);
}

void TShare::SetHotKey(const QString& Value) {
    if (Value == FHotKey)
        return;
    FHotKey = Value;
    OnHotKeyChange.Broadcast(this);
}

namespace {
// Created on first use, so it exists before any window, and destroyed after main() returns.
TShare* shareInstance() {
    static TShare instance;
    return &instance;
}
} // namespace

TShare& Share = *shareInstance();
