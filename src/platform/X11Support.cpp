#include <QGuiApplication>
#include <QtGlobal>

#include "platform/WindowSystem.h"
#include "platform/X11Support.h"

#include <X11/keysym.h>

namespace x11 {

Display* ServiceDisplay() {
    // Through XWayland an X client sees only the desktop's X windows, not its Wayland ones, and the
    // compositor decides about focus and input: on a native Wayland session the services are off.
    if (NativeWaylandSession()) return nullptr;
    static Display* display = nullptr;
    if (!display && !qEnvironmentVariableIsEmpty("DISPLAY"))
        display = XOpenDisplay(nullptr); // kept for the life of the program
    return display;
}

Display* QtDisplay() {
#if QT_CONFIG(xcb)
    if (auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return app->display();
#endif
    return nullptr;
}

namespace {
TErrorTrap* currentTrap = nullptr;
} // namespace

TErrorTrap::TErrorTrap(Display* D) : FDisplay(D), FOuter(currentTrap) {
    // Requests sent before the trap are not its business.
    XSync(FDisplay, False);
    FPrevious = XSetErrorHandler(&TErrorTrap::handler);
    currentTrap = this;
}

TErrorTrap::~TErrorTrap() {
    XSync(FDisplay, False);
    XSetErrorHandler(FPrevious);
    currentTrap = FOuter;
}

bool TErrorTrap::Sync() {
    XSync(FDisplay, False);
    return FLastError == 0;
}

int TErrorTrap::handler(Display* D, XErrorEvent* E) {
    for (TErrorTrap* trap = currentTrap; trap; trap = trap->FOuter)
        if (trap->FDisplay == D) {
            trap->FLastError = E->error_code;
            return 0;
        }
    // Another connection's error: the handler from before the outermost trap decides.
    TErrorTrap* outermost = currentTrap;
    while (outermost && outermost->FOuter)
        outermost = outermost->FOuter;
    return outermost && outermost->FPrevious ? outermost->FPrevious(D, E) : 0;
}

KeySym QtKeyToKeySym(int QtKey) {
    struct TNamed {
        int Key;
        KeySym Sym;
    };
    static const TNamed named[] = {
        {Qt::Key_Return, XK_Return},
        {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Space, XK_space},
        {Qt::Key_Tab, XK_Tab},
        {Qt::Key_Backtab, XK_Tab},
        {Qt::Key_Escape, XK_Escape},
        {Qt::Key_Backspace, XK_BackSpace},
        {Qt::Key_Insert, XK_Insert},
        {Qt::Key_Delete, XK_Delete},
        {Qt::Key_Home, XK_Home},
        {Qt::Key_End, XK_End},
        {Qt::Key_PageUp, XK_Prior},
        {Qt::Key_PageDown, XK_Next},
        {Qt::Key_Left, XK_Left},
        {Qt::Key_Right, XK_Right},
        {Qt::Key_Up, XK_Up},
        {Qt::Key_Down, XK_Down},
        {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Print, XK_Print},
        {Qt::Key_Menu, XK_Menu},
    };
    for (const TNamed& n : named)
        if (n.Key == QtKey) return n.Sym;
    if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F35) return XK_F1 + (QtKey - Qt::Key_F1);
    if (QtKey >= Qt::Key_A && QtKey <= Qt::Key_Z) return XK_a + (QtKey - Qt::Key_A);
    // Other printable Latin-1 keys: Qt's key code is the character, and so is the key symbol
    // (upper-case letters such as Ä as their lower-case symbol, like A to Z).
    if (QtKey > 0x20 && QtKey < 0x7F) return KeySym(QtKey);
    if (QtKey >= 0xC0 && QtKey <= 0xDE && QtKey != 0xD7) return KeySym(QtKey + 0x20);
    if (QtKey >= 0xA0 && QtKey <= 0xFF) return KeySym(QtKey);
    return NoSymbol;
}

unsigned ModifierMaskOf(Display* D, KeySym Sym) {
    const KeyCode code = XKeysymToKeycode(D, Sym);
    if (code == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(D);
    if (!map) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && !mask; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == code) {
                mask = 1u << modifier;
                break;
            }
    XFreeModifiermap(map);
    return mask;
}

} // namespace x11
