// The script's hot key on a real X server: armed from a script, pressed by another client while
// another program's window has the focus.

#include "ScriptWindow.h"
#include "X11TestSupport.h"
#include "scripting/uAppHotKey.h"
#include "scripting/uFindApp.h"
#include "scripting/uScriptEditor.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {
// Waits until this program has handled every event the X server had for it so far: a message of the
// test's own, sent to Window after them on the program's connection, must come through. The window
// system events those caused (activation) are delivered with it.
bool handledXEventsSoFar(QWidget* Window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return false;
    struct TMarkerFilter : QAbstractNativeEventFilter {
        Atom Marker = 0;
        bool Seen = false;
        bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
            if (Type != "xcb_generic_event_t") return false;
            const auto* event = static_cast<const xcb_client_message_event_t*>(Message);
            if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE || event->type != Marker) return false;
            Seen = true;
            return true;
        }
    } filter;
    filter.Marker = XInternAtom(display, "VELLUMIX_TEST_MARKER", False);
    qApp->installNativeEventFilter(&filter);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window->winId();
    event.xclient.message_type = filter.Marker;
    event.xclient.format = 32;
    XSendEvent(display, Window->winId(), False, NoEventMask, &event);
    XFlush(display);
    const bool seen = QTest::qWaitFor([&] { return filter.Seen; }, 10000);
    qApp->removeNativeEventFilter(&filter);
    QCoreApplication::processEvents();
    return seen;
}

// Whether another client could take the combination, that is, whether nobody holds it.
bool freeForOthers(KeySym Sym, unsigned Modifiers) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    static int error;
    error = 0;
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* E) {
        error = E->error_code;
        return 0;
    });
    const Window root = DefaultRootWindow(display);
    XGrabKey(display, XKeysymToKeycode(display, Sym), Modifiers, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    XUngrabKey(display, XKeysymToKeycode(display, Sym), Modifiers, root);
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    return error == 0;
}
} // namespace

TEST_F(ScriptWindowTest, HotKeyBringsTheEditorBackOnceAndRearmingKeepsOnlyTheNewCombination) {
    TX11InputLock lock;
    ASSERT_TRUE(lock.Locked);
    Start(QStringLiteral(
        "procedure Arm;\r\nbegin\r\n  Editor.SetGlobalVellumixHotKey('Strg+Alt+H');\r\nend;\r\n"
        "procedure Rearm;\r\nbegin\r\n  Editor.SetGlobalVellumixHotKey('Strg+Alt+H');\r\n"
        "  Editor.SetGlobalVellumixHotKey('Umsch+F5');\r\n"
        "  Editor.SetGlobalVellumixHotKey('keine Taste');\r\nend;\r\n"
        "begin\r\n  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
        "  Editor.RegisterScript('ScriptsMenu', 'Scharf', '', 'Arm');\r\n"
        "  Editor.RegisterScript('ScriptsMenu', 'Neu', '', 'Rearm');\r\nend.\r\n"));
    Form->activateWindow();
    // Activation disarms the hot key: it is armed once the editor is settled as the active program,
    // with every focus event the server had for it handled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Form->isActiveWindow() && QGuiApplication::applicationState() == Qt::ApplicationActive;
        },
        5000));
    ASSERT_TRUE(handledXEventsSoFar(Form.get()));
    ASSERT_TRUE(Form->isActiveWindow());
    TAppHotKey* hotKey = Form->ScriptEditor()->HotKey();

    Form->MenuItem("ArmScriptMenu")->trigger();
    ASSERT_TRUE(hotKey->Enabled());
    EXPECT_TRUE(Form->windowTitle().startsWith("[Strg+Alt+H] Vellumix "))
        << Form->windowTitle().toStdString();
    EXPECT_FALSE(freeForOthers(XK_h, ControlMask | Mod1Mask));

    // Another program takes the focus; the hot key, pressed there, brings the editor back and disarms.
    TTargetWindow other(QStringLiteral("vxhotkey%1").arg(getpid()),
                        QStringLiteral("Vellumix Hotkey %1").arg(getpid()));
    ASSERT_NE(other.WindowId, 0u);
    BringAppToFront(other.WindowId);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isActiveWindow(); }, 5000));
    ASSERT_EQ(QProcess::execute("xdotool", {"key", "ctrl+alt+h"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->isActiveWindow(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !hotKey->Enabled(); }, 5000));
    EXPECT_TRUE(Share.HotKey().isEmpty());
    EXPECT_TRUE(Form->windowTitle().startsWith("Vellumix ")) << Form->windowTitle().toStdString();
    EXPECT_TRUE(freeForOthers(XK_h, ControlMask | Mod1Mask)) << "a second press no longer reaches the editor";

    // Re-armed while armed: only the last combination is held; a text that does not parse changes nothing.
    Form->MenuItem("RearmScriptMenu")->trigger();
    EXPECT_TRUE(hotKey->Enabled());
    EXPECT_EQ(Share.HotKey(), "Umsch+F5");
    EXPECT_TRUE(freeForOthers(XK_h, ControlMask | Mod1Mask));
    EXPECT_FALSE(freeForOthers(XK_F5, ShiftMask));
}
