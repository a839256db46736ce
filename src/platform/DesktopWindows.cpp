#include "platform/DesktopWindows.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QVector>
#include <QWidget>

#include "platform/X11Support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

namespace {

Atom atom(Display* D, const char* Name) {
    return XInternAtom(D, Name, False);
}

// A property's items (8, 16 or 32 bits each, 32-bit ones as longs as Xlib hands them out).
struct TProperty {
    Atom Type = 0;
    int Format = 0;
    QByteArray Data;
    unsigned long Count = 0;

    QVector<unsigned long> Longs() const {
        QVector<unsigned long> out;
        if (Format != 32) return out;
        const auto* items = reinterpret_cast<const unsigned long*>(Data.constData());
        out.reserve(qsizetype(Count));
        for (unsigned long i = 0; i < Count; ++i)
            out << items[i];
        return out;
    }
};

TProperty readProperty(Display* D, Window W, Atom Property, Atom Type = AnyPropertyType) {
    TProperty result;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Window lists and titles are far below this limit (in 32-bit units).
    if (XGetWindowProperty(D, W, Property, 0, 1 << 20, False, Type, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
        return result;
    const int itemSize = format == 32 ? int(sizeof(long)) : format / 8;
    result.Type = type;
    result.Format = format;
    result.Count = count;
    result.Data = QByteArray(reinterpret_cast<const char*>(data), int(count) * itemSize);
    XFree(data);
    return result;
}

// The window manager when it follows the desktop conventions (EWMH): its check window must point to
// itself, or the root's properties are left over from one that has gone.
bool ewmhWindowManager(Display* D, Window Root) {
    const Atom check = atom(D, "_NET_SUPPORTING_WM_CHECK");
    const QVector<unsigned long> fromRoot = readProperty(D, Root, check, XA_WINDOW).Longs();
    if (fromRoot.isEmpty() || fromRoot[0] == 0) return false;
    const QVector<unsigned long> fromChild = readProperty(D, fromRoot[0], check, XA_WINDOW).Longs();
    return !fromChild.isEmpty() && fromChild[0] == fromRoot[0];
}

bool wmSupports(Display* D, Window Root, const char* Name) {
    if (!ewmhWindowManager(D, Root)) return false;
    return readProperty(D, Root, atom(D, "_NET_SUPPORTED"), XA_ATOM).Longs().contains(atom(D, Name));
}

QString windowTitle(Display* D, Window W) {
    const TProperty net = readProperty(D, W, atom(D, "_NET_WM_NAME"), atom(D, "UTF8_STRING"));
    if (net.Format == 8) return QString::fromUtf8(net.Data);
    const TProperty name = readProperty(D, W, XA_WM_NAME);
    if (name.Format != 8) return QString();
    if (name.Type == XA_STRING) return QString::fromLatin1(name.Data);
    if (name.Type == atom(D, "UTF8_STRING")) return QString::fromUtf8(name.Data);
    // Compound text: let Xlib convert it.
    XTextProperty text;
    text.value = reinterpret_cast<unsigned char*>(const_cast<char*>(name.Data.constData()));
    text.encoding = name.Type;
    text.format = 8;
    text.nitems = name.Count;
    char** list = nullptr;
    int count = 0;
    QString out;
    if (Xutf8TextPropertyToTextList(D, &text, &list, &count) >= Success && list) {
        if (count > 0) out = QString::fromUtf8(list[0]);
        XFreeStringList(list);
    }
    return out;
}

QByteArray localHostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return QByteArray(name);
}

quint32 windowProcessId(Display* D, Window W) {
    // A process id only means something on the machine that runs the program.
    const TProperty machine = readProperty(D, W, XA_WM_CLIENT_MACHINE);
    if (machine.Format == 8 && machine.Data != localHostName()) return 0;
    const QVector<unsigned long> pid = readProperty(D, W, atom(D, "_NET_WM_PID"), XA_CARDINAL).Longs();
    return pid.isEmpty() ? 0 : quint32(pid[0]);
}

bool hasWmState(Display* D, Window W) {
    return readProperty(D, W, atom(D, "WM_STATE")).Format != 0;
}

// Under a window manager that puts frames around windows, the program's own window is the one inside
// the frame that carries WM_STATE; without such a manager the top-level window is the program's.
Window clientWindow(Display* D, Window TopLevel) {
    if (hasWmState(D, TopLevel)) return TopLevel;
    QVector<Window> level{TopLevel};
    for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
        QVector<Window> next;
        for (Window w : level) {
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(D, w, &root, &parent, &children, &count)) continue;
            for (unsigned i = 0; i < count; ++i)
                next << children[i];
            if (children) XFree(children);
        }
        for (Window w : next)
            if (hasWmState(D, w)) return w;
        level = next;
    }
    return TopLevel;
}

QVector<Window> visibleClientsTopmostFirst(Display* D, Window Root) {
    QVector<Window> out;
    if (ewmhWindowManager(D, Root)) {
        // The manager's list holds the windows it manages, bottom to top; minimised ones count as
        // visible, as they do on other desktops.
        const QVector<unsigned long> stacking =
            readProperty(D, Root, atom(D, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW).Longs();
        for (auto it = stacking.crbegin(); it != stacking.crend(); ++it)
            out << Window(*it);
        if (!out.isEmpty()) return out;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(D, Root, &root, &parent, &children, &count)) return out;
    // Children of the root come bottom to top. Menus and tooltips bypass the manager (override
    // redirect) and are not program windows.
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(D, children[i], &attributes) || attributes.override_redirect ||
            attributes.map_state != IsViewable || attributes.c_class != InputOutput)
            continue;
        out << clientWindow(D, children[i]);
    }
    if (children) XFree(children);
    return out;
}

} // namespace

QList<TDesktopWindow> VisibleTopLevelWindows() {
    QList<TDesktopWindow> out;
    Display* d = x11::ServiceDisplay();
    if (!d) return out;
    // Windows may close while they are read: their requests fail and they give empty values.
    x11::TErrorTrap trap(d);
    for (Window w : visibleClientsTopmostFirst(d, DefaultRootWindow(d))) {
        TDesktopWindow window;
        window.Id = quint32(w);
        window.ProcessId = windowProcessId(d, w);
        window.Title = windowTitle(d, w);
        out << window;
    }
    return out;
}

void ActivateDesktopWindow(quint32 Id) {
    Display* d = x11::ServiceDisplay();
    if (!d || Id == 0) return;
    const Window w = Id;
    const Window root = DefaultRootWindow(d);
    x11::TErrorTrap trap(d);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes) || !trap.Sync()) return; // no such window
    if (wmSupports(d, root, "_NET_ACTIVE_WINDOW")) {
        // Asked as a pager (source 2): managers grant that request even against their focus rules.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom(d, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else if (attributes.map_state == IsViewable) {
        XRaiseWindow(d, w);
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    trap.Sync();
}

void BringWindowToFront(QWidget* Window) {
    if (!Window) return;
    if (Window->isMinimized()) Window->setWindowState(Window->windowState() & ~Qt::WindowMinimized);
    Window->show();
    Window->raise();
    Window->activateWindow();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        ActivateDesktopWindow(quint32(Window->window()->winId()));
}

void TypeKeyCombination(int KeyCombination) {
    Display* d = x11::ServiceDisplay();
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!d || !XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) return;
    const KeySym sym = x11::QtKeyToKeySym(KeyCombination & ~int(Qt::KeyboardModifierMask));
    const KeyCode key = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (key == 0) return;
    QVector<KeyCode> modifiers;
    const auto addModifier = [&](Qt::KeyboardModifier Modifier, KeySym Sym) {
        if (!(KeyCombination & Modifier)) return;
        if (const KeyCode code = XKeysymToKeycode(d, Sym)) modifiers << code;
    };
    addModifier(Qt::ShiftModifier, XK_Shift_L);
    addModifier(Qt::AltModifier, XK_Alt_L);
    addModifier(Qt::ControlModifier, XK_Control_L);

    x11::TErrorTrap trap(d);
    for (KeyCode code : modifiers)
        XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeKeyEvent(d, key, False, CurrentTime);
    for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
        XTestFakeKeyEvent(d, *it, False, CurrentTime);
    trap.Sync();
}
