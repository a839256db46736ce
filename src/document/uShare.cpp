#include "document/uShare.h"

TShare::TShare() {
    // Whoever changes the file state, Share's handlers follow.
    connect(&FFile, &TFileState::FileNameChanged, this, [this] { emit OnFileNameChange(this); });
    connect(&FFile, &TFileState::ModifiedChanged, this, [this] { emit OnModifiedChange(this); });
}

void TShare::SetFileName(const QString& Value) {
    FFile.SetFileName(Value);
}

void TShare::SetModified(bool Value) {
    FFile.SetModified(Value);
}

void TShare::SetHotKey(const QString& Value) {
    if (Value == FHotKey) return;
    FHotKey = Value;
    emit OnHotKeyChange(this);
}

namespace {
// Created on first use, so it exists before any window, and destroyed after main() returns.
TShare* shareInstance() {
    static TShare instance;
    return &instance;
}
} // namespace

TShare& Share = *shareInstance();
