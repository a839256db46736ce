#pragma once
// Shared pieces of the X11 services: the connections they use, a trap for the errors of a batch of
// requests, and the key symbols of Qt keys. Only the platform's own sources include this header,
// after their Qt headers (Xlib's macros such as None and KeyPress would clash with Qt's names).

#include <X11/Xlib.h>

namespace x11 {

// The connection of the window services (find, activate, type). It is a connection of its own, so the
// services also work in a program without a Qt window system, as long as there is an X server.
// nullptr when there is none, and on a native Wayland session.
Display* ServiceDisplay();

// Qt's own connection when the program's windows live on X11 (events of this connection reach Qt's
// native event filters); nullptr on any other window system.
Display* QtDisplay();

// While a trap lives, X errors of its connection are recorded instead of ending the program (Xlib's
// default) or being printed; errors of other connections go to the handler that was there before.
// One trap at a time, on the user-interface thread.
class TErrorTrap {
public:
    explicit TErrorTrap(Display* D);
    ~TErrorTrap();
    TErrorTrap(const TErrorTrap&) = delete;
    TErrorTrap& operator=(const TErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far; true when none of the requests
    // sent since the trap was set failed.
    bool Sync();
    // The error code of the last failed request (BadAccess, BadWindow, ...), 0 when none failed.
    int LastError() const { return FLastError; }

private:
    static int handler(Display* D, XErrorEvent* E);
    Display* FDisplay;
    int FLastError = 0;
    int (*FPrevious)(Display*, XErrorEvent*) = nullptr;
    TErrorTrap* FOuter = nullptr;
};

// The key symbol of a Qt key code (letters give the lower-case symbol); NoSymbol when X has none.
KeySym QtKeyToKeySym(int QtKey);

// The modifier bit that a key such as Num_Lock or Alt_L sets in the current keyboard mapping; 0 when
// no modifier carries it.
unsigned ModifierMaskOf(Display* D, KeySym Sym);

} // namespace x11
