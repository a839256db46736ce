#pragma once
// The top-level windows of the desktop, whichever program owns them: listing them, bringing one to the
// front, typing a key combination into the active one. Without a window system that allows this
// (no X server, a native Wayland session) the list is empty and the rest does nothing.

#include <QList>
#include <QString>

class QWidget;

struct TDesktopWindow {
    quint32 Id = 0;        // the window system's handle
    quint32 ProcessId = 0; // the owning process, 0 when unknown (or on another machine)
    QString Title;
};

// The visible top-level windows, topmost first.
QList<TDesktopWindow> VisibleTopLevelWindows();

// Makes the window the active one with the keyboard focus, in front of the others. Through the window
// manager when there is one; without one, by raising it and giving it the focus directly.
void ActivateDesktopWindow(quint32 Window);

// Brings one of this program's own windows to the front and activates it (restoring it when it is
// minimised): a hot key pressed in another program calls this, and window managers grant such a
// request only when it comes as from the desktop's task bar, which ActivateDesktopWindow does.
void BringWindowToFront(QWidget* Window);

// Types one key combination (a Qt key code with Shift, Ctrl, Alt modifiers) into the window that has
// the keyboard focus, as if typed on the keyboard: Shift, Alt and left Ctrl down as needed, the key
// down and up, then the modifiers up in reverse order.
void TypeKeyCombination(int KeyCombination);
