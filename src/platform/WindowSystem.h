#pragma once
// Which window system the program runs on, and which one it asks Qt for. The services for other
// programs' windows (finding, activating, typing into them, the system-wide hot key by key grab, screen
// pixels) are X11's: a native Wayland client may not reach other windows at all.

#include <QByteArray>
#include <QList>

// True when the program's windows are native Wayland windows (Qt's Wayland platform).
bool NativeWaylandSession();

// The Qt platform to ask for when the user chose none: X11 whenever an X display is named (on a Wayland
// desktop that is XWayland), so every service works for X11 windows, with Wayland as the fallback when
// that display cannot be opened. Empty, and Qt decides, when the user chose a platform (Qt's -platform
// option, QT_QPA_PLATFORM) or no X display is named. Arguments without the program's name.
QByteArray PlatformToAsk(const QList<QByteArray>& Arguments, const QByteArray& QpaPlatform,
                         const QByteArray& Display);
