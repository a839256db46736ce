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

TShare::TShare() {
    // Whoever changes the file state, Share's handlers follow.
    QObject::connect(&FFile, &TFileState::FileNameChanged, [this] { OnFileNameChange.Broadcast(this); });
    QObject::connect(&FFile, &TFileState::ModifiedChanged, [this] { OnModifiedChange.Broadcast(this); });
}

void TShare::SetFileName(const QString& Value) {
    FFile.SetFileName(Value);
}

void TShare::SetModified(bool Value) {
    FFile.SetModified(Value);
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
