#include "platform/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include "platform/WindowSystem.h"
#include "platform/X11Support.h"

#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

// Without a window system that has system-wide keys, nothing can be claimed.
class TNoGlobalHotKey final : public TGlobalHotKey {
public:
    bool Available() const override { return false; }
    bool Grab(int, Qt::KeyboardModifiers) override { return false; }
    void Release() override {}
    bool Grabbed() const override { return false; }
};

// The key grabbed on the root window with Qt's own connection, so the key events arrive in Qt's event
// loop and are picked out by a native event filter. Caps Lock and Num Lock change the modifier state of
// a key press, so each combination is grabbed with every state of those two as well.
class TX11GlobalHotKey final : public TGlobalHotKey, private QAbstractNativeEventFilter {
public:
    explicit TX11GlobalHotKey(Display* D) : FDisplay(D), FRoot(DefaultRootWindow(D)) {}
    ~TX11GlobalHotKey() override {
        Release();
        if (FFilterInstalled && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool Available() const override { return true; }

    bool Grab(int Key, Qt::KeyboardModifiers Modifiers) override {
        Release();
        const KeySym sym = x11::QtKeyToKeySym(Key);
        const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(FDisplay, sym);
        if (code == 0) return false;
        unsigned mask = 0;
        if (Modifiers & Qt::ShiftModifier) mask |= ShiftMask;
        if (Modifiers & Qt::ControlModifier) mask |= ControlMask;
        if (Modifiers & Qt::AltModifier) mask |= altMask();
        const unsigned numLock = x11::ModifierMaskOf(FDisplay, XK_Num_Lock);
        FKeyCode = code;
        FModifiers = mask;
        FLocks = LockMask | numLock;

        x11::TErrorTrap trap(FDisplay);
        for (unsigned locks : lockVariants())
            XGrabKey(FDisplay, code, mask | locks, FRoot, False, GrabModeAsync, GrabModeAsync);
        if (!trap.Sync()) {
            // BadAccess: another client holds one of the variants. Give back the ones we got.
            ungrabAll();
            trap.Sync();
            FKeyCode = 0;
            return false;
        }
        if (!FFilterInstalled) {
            QCoreApplication::instance()->installNativeEventFilter(this);
            FFilterInstalled = true;
        }
        return true;
    }

    void Release() override {
        if (FKeyCode == 0) return;
        x11::TErrorTrap trap(FDisplay);
        ungrabAll();
        trap.Sync();
        FKeyCode = 0;
    }

    bool Grabbed() const override { return FKeyCode != 0; }

private:
    bool nativeEventFilter(const QByteArray& EventType, void* Message, qintptr*) override {
        if (FKeyCode == 0 || EventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(Message);
        const int type = event->response_type & 0x7F;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
        const auto* key = static_cast<const xcb_key_press_event_t*>(Message);
        if (key->event != FRoot || key->detail != FKeyCode || (key->state & ~FLocks & 0xFF) != FModifiers)
            return false;
        if (type == XCB_KEY_PRESS) emit Pressed();
        return true;
    }

    unsigned altMask() const {
        const unsigned mask = x11::ModifierMaskOf(FDisplay, XK_Alt_L);
        return mask ? mask : Mod1Mask;
    }

    QList<unsigned> lockVariants() const {
        const unsigned numLock = FLocks & ~unsigned(LockMask);
        QList<unsigned> variants{0, LockMask};
        if (numLock) variants << numLock << (LockMask | numLock);
        return variants;
    }

    void ungrabAll() {
        // Only this client's own grabs are released; one that another client holds stays.
        for (unsigned locks : lockVariants())
            XUngrabKey(FDisplay, FKeyCode, FModifiers | locks, FRoot);
    }

    Display* FDisplay;
    Window FRoot;
    KeyCode FKeyCode = 0;
    unsigned FModifiers = 0;
    unsigned FLocks = LockMask;
    bool FFilterInstalled = false;
};

} // namespace

std::unique_ptr<TGlobalHotKey> CreateGlobalHotKey() {
    if (Display* display = x11::QtDisplay()) return std::make_unique<TX11GlobalHotKey>(display);
    if (NativeWaylandSession()) return CreatePortalGlobalHotKey();
    return std::make_unique<TNoGlobalHotKey>();
}
