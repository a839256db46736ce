#pragma once
// A system-wide key combination: pressed anywhere on the desktop, whichever program has the keyboard
// focus, it reaches this program. One combination per object.

#include <QObject>
#include <memory>

class TGlobalHotKey : public QObject {
    Q_OBJECT
public:
    ~TGlobalHotKey() override = default;

    // Claims Key (a Qt key code) with exactly the modifiers Shift, Ctrl and Alt of Modifiers, after
    // releasing this object's previous combination. False, with nothing claimed, when the window
    // system refuses (another program holds the combination, the key is not on the keyboard) or has
    // no system-wide keys at all (Wayland, no window system).
    virtual bool Grab(int Key, Qt::KeyboardModifiers Modifiers) = 0;
    // Gives the combination back; nothing when none is claimed.
    virtual void Release() = 0;
    virtual bool Grabbed() const = 0;

signals:
    // On the user-interface thread each time the combination is pressed.
    void Pressed();
};

// The implementation of the window system the program runs on.
std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey();
