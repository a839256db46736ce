#include "scripting/uAppHotKey.h"

#include "platform/GlobalHotKey.h"

int AppHotKeyToQtKey(TAppHotKeys Key) {
    if (Key >= Key_A && Key <= Key_Z) return Qt::Key_A + (Key - Key_A);
    if (Key >= Key_0 && Key <= Key_9) return Qt::Key_0 + (Key - Key_0);
    return Qt::Key_F1 + (Key - Key_F1);
}

TAppHotKey::TAppHotKey(QObject* Owner) : QObject(Owner), FGrab(CreateGlobalHotKey()), FKey(Qt::Key_A) {
    connect(FGrab.get(), &TGlobalHotKey::Pressed, this, [this] { emit OnHotKey(this); });
    connect(FGrab.get(), &TGlobalHotKey::Refused, this, [this] {
        FEnabled = false;
        emit OnRefused(this);
    });
}

bool TAppHotKey::Available() const {
    return FGrab->Available();
}

TAppHotKey::~TAppHotKey() {
    FGrab->Release();
}

TShortCut TAppHotKey::ShortCut() const {
    int value = FKey;
    if (FShift) value |= Qt::ShiftModifier;
    if (FCtrl) value |= Qt::ControlModifier;
    if (FAlt) value |= Qt::AltModifier;
    return value;
}

void TAppHotKey::SetShortCut(TShortCut ShortCut) {
    FKey = ShortCut & ~int(Qt::KeyboardModifierMask);
    FShift = ShortCut & Qt::ShiftModifier;
    FCtrl = ShortCut & Qt::ControlModifier;
    FAlt = ShortCut & Qt::AltModifier;
}

void TAppHotKey::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    if (Value) {
        Qt::KeyboardModifiers modifiers;
        modifiers.setFlag(Qt::ShiftModifier, FShift);
        modifiers.setFlag(Qt::ControlModifier, FCtrl);
        modifiers.setFlag(Qt::AltModifier, FAlt);
        FEnabled = FGrab->Grab(FKey, modifiers);
    } else {
        FGrab->Release();
        FEnabled = false;
    }
}

bool TAppHotKey::Rearm(TShortCut ShortCut) {
    SetEnabled(false);
    SetShortCut(ShortCut);
    SetEnabled(true);
    return FEnabled;
}
