#pragma once
// A system-wide key combination: pressed anywhere on the desktop, whichever program has the keyboard
// focus, it reaches this program. One combination per object.

#include <QObject>
#include <QString>
#include <memory>

class TGlobalHotKey : public QObject {
    Q_OBJECT
public:
    ~TGlobalHotKey() override = default;

    // Whether this window system offers system-wide keys at all (X11 does; a Wayland desktop only
    // through its portal; the offscreen platform not).
    virtual bool Available() const = 0;
    // Claims Key (a Qt key code) with exactly the modifiers Shift, Ctrl and Alt of Modifiers, after
    // releasing this object's previous combination. False, with nothing claimed, when the window
    // system refuses (another program holds the combination, the key is not on the keyboard) or has
    // no system-wide keys at all. A portal answers later: true then means asked, and Refused follows
    // when the desktop (or the user in its dialog) says no.
    virtual bool Grab(int Key, Qt::KeyboardModifiers Modifiers) = 0;
    // Gives the combination back; nothing when none is claimed.
    virtual void Release() = 0;
    virtual bool Grabbed() const = 0;

signals:
    // On the user-interface thread each time the combination is pressed.
    void Pressed();
    // A combination that Grab accepted was refused afterwards; nothing is claimed any more.
    void Refused();
};

// The implementation of the window system the program runs on: the X11 key grab, the desktop portal's
// global shortcuts on a native Wayland session, or none.
std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey();

// The desktop portal's global shortcuts on the session bus, or on the bus at BusAddress.
std::unique_ptr<TGlobalHotKey> CreatePortalGlobalHotKey(const QString& BusAddress = QString());
