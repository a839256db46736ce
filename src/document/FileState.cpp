/*
 * Setters for the name and the modified flag emit their signal only when the value differs, the
 * identity and its name are always set together, and NativeName turns the kept name into system
 * bytes.
 */
#include "document/FileState.h"

#include "platform/NativeFileName.h"

TFileState::TFileState(QObject* Parent) : QObject(Parent) {}

void TFileState::SetFileName(const QString& Value) {
    if (Value == FFileName) return;
    FFileName = Value;
    emit FileNameChanged();
}

QByteArray TFileState::NativeName() const {
    return NativeFileName(FFileName);
}

void TFileState::SetIdentity(const std::optional<TFileIdentity>& Identity, const QString& Name) {
    FIdentity = Identity;
    FIdentityName = Name;
}

void TFileState::SetModified(bool Value) {
    if (Value == FModified) return;
    FModified = Value;
    emit ModifiedChanged();
}
