#pragma once
// The system-wide hot key of the program: a key combination that, pressed anywhere on the desktop,
// raises OnHotKey. Created disabled; setting Enabled arms it, and Enabled then tells whether the window
// system accepted the combination.

#include "common/ShortcutText.h"

#include <QObject>
#include <memory>

class TGlobalHotKey;

// The keys of the classic hot-key table: letters, digits and F1 to F12.
// clang-format off
enum TAppHotKeys {
    Key_A, Key_B, Key_C, Key_D, Key_E, Key_F, Key_G, Key_H, Key_I, Key_J, Key_K, Key_L, Key_M,
    Key_N, Key_O, Key_P, Key_Q, Key_R, Key_S, Key_T, Key_U, Key_V, Key_W, Key_X, Key_Y, Key_Z,
    Key_0, Key_1, Key_2, Key_3, Key_4, Key_5, Key_6, Key_7, Key_8, Key_9,
    Key_F1, Key_F2, Key_F3, Key_F4, Key_F5, Key_F6, Key_F7, Key_F8, Key_F9, Key_F10, Key_F11, Key_F12
};
// clang-format on

// The Qt key code of an entry of the table.
int AppHotKeyToQtKey(TAppHotKeys Key);

class TAppHotKey : public QObject {
    Q_OBJECT
public:
    explicit TAppHotKey(QObject* Owner = nullptr);
    ~TAppHotKey() override;

    // The key as a Qt key code. Any key of the shortcut notation can be used, not only the table's.
    int Key() const { return FKey; }
    void SetKey(int QtKey) { FKey = QtKey; }
    void SetKey(TAppHotKeys Key) { FKey = AppHotKeyToQtKey(Key); }
    bool Shift() const { return FShift; }
    void SetShift(bool Value) { FShift = Value; }
    bool Ctrl() const { return FCtrl; }
    void SetCtrl(bool Value) { FCtrl = Value; }
    bool Alt() const { return FAlt; }
    void SetAlt(bool Value) { FAlt = Value; }

    // Key and modifiers as one shortcut value (TextToShortCut), and back.
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut ShortCut);

    // Whether the window system offers system-wide keys at all.
    bool Available() const;

    bool Enabled() const { return FEnabled; }
    // True arms the current combination, false releases it; nothing when the value does not change.
    // Armed, Enabled is what the window system answered: false when it refused the combination
    // (another program holds it) or has no system-wide keys.
    void SetEnabled(bool Value);

    // Releases an armed combination first, then arms ShortCut; returns Enabled. So the new
    // combination is the only one armed, and a refused one leaves none.
    bool Rearm(TShortCut ShortCut);

signals:
    void OnHotKey(TAppHotKey* Sender);
    // An armed combination was refused afterwards (a portal that asked the user); Enabled is false.
    void OnRefused(TAppHotKey* Sender);

private:
    std::unique_ptr<TGlobalHotKey> FGrab;
    int FKey;
    bool FShift = false;
    bool FCtrl = false;
    bool FAlt = false;
    bool FEnabled = false;
};
