// The system-wide hot key on a real X server, pressed by another client (xdotool).

#include <QProcess>
#include <QTest>

#include "X11TestSupport.h"
#include "scripting/uAppHotKey.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace {

void xdotool(const QStringList& Arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), Arguments), 0)
        << Arguments.join(' ').toStdString();
}

void pressKeys(const char* Keys) {
    xdotool({QStringLiteral("key"), QString::fromLatin1(Keys)});
}

int otherClientError = 0;
int recordError(Display*, XErrorEvent* E) {
    otherClientError = E->error_code;
    return 0;
}

// Another client of the X server; grabbing a combination that someone holds fails for it.
class TOtherClient {
public:
    TOtherClient() : FDisplay(XOpenDisplay(nullptr)) {}
    ~TOtherClient() {
        if (FDisplay) XCloseDisplay(FDisplay);
    }
    bool Grab(KeySym Sym, unsigned Modifiers) {
        otherClientError = 0;
        XSync(FDisplay, False);
        auto previous = XSetErrorHandler(recordError);
        XGrabKey(FDisplay, XKeysymToKeycode(FDisplay, Sym), Modifiers, DefaultRootWindow(FDisplay), False,
                 GrabModeAsync, GrabModeAsync);
        XSync(FDisplay, False);
        XSetErrorHandler(previous);
        return otherClientError == 0;
    }
    void Ungrab(KeySym Sym, unsigned Modifiers) {
        XUngrabKey(FDisplay, XKeysymToKeycode(FDisplay, Sym), Modifiers, DefaultRootWindow(FDisplay));
        XSync(FDisplay, False);
    }

private:
    Display* FDisplay;
};

// Counts the presses of the hot key.
class HotKeyX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Lock.Locked);
        QObject::connect(&HotKey, &TAppHotKey::OnHotKey, [this](TAppHotKey* Sender) {
            EXPECT_EQ(Sender, &HotKey);
            ++Presses;
        });
        // A second hot key of the test's own, pressed after the keys under test: the server hands the
        // presses of both to this program in order, so once the marker has come, any press of the
        // keys before it that counts has been counted.
        QObject::connect(&Marker, &TAppHotKey::OnHotKey, [this] { ++Markers; });
        ASSERT_TRUE(Marker.Rearm(TextToShortCut(QStringLiteral("Strg+Alt+Umsch+F12"))));
    }
    // Presses Keys; the presses of the hot key they made.
    int pressesAfter(const char* Keys) {
        const int before = Presses;
        const int markers = Markers;
        pressKeys(Keys);
        pressKeys("ctrl+alt+shift+F12");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Markers > markers; }, 10000)) << "the marker came";
        return Presses - before;
    }

    TX11InputLock Lock;
    TAppHotKey HotKey;
    TAppHotKey Marker;
    int Presses = 0;
    int Markers = 0;
};

const unsigned ctrlAlt = ControlMask | Mod1Mask;
} // namespace

TEST_F(HotKeyX11, ArmedCombinationFiresWhateverHasTheFocus) {
    EXPECT_FALSE(HotKey.Enabled()) << "created disabled";
    EXPECT_EQ(pressesAfter("ctrl+alt+h"), 0);
    HotKey.SetShortCut(TextToShortCut(QStringLiteral("Strg+Alt+H")));
    HotKey.SetEnabled(true);
    ASSERT_TRUE(HotKey.Enabled());
    pressKeys("ctrl+alt+h");
    EXPECT_TRUE(QTest::qWaitFor([this] { return Presses == 1; }, 5000));
    EXPECT_EQ(pressesAfter("ctrl+h"), 0) << "the modifiers must match";
    EXPECT_EQ(pressesAfter("ctrl+alt+shift+h"), 0);

    // With Num Lock or Caps Lock on, the same keys still count.
    for (const char* lockKey : {"Num_Lock", "Caps_Lock"}) {
        pressKeys(lockKey);
        const int presses = pressesAfter("ctrl+alt+h");
        pressKeys(lockKey);
        EXPECT_EQ(presses, 1) << lockKey;
    }

    HotKey.SetEnabled(false);
    EXPECT_FALSE(HotKey.Enabled());
    EXPECT_EQ(pressesAfter("ctrl+alt+h"), 0) << "released";
}

TEST_F(HotKeyX11, RearmingLeavesOnlyTheNewCombinationGrabbed) {
    ASSERT_TRUE(HotKey.Rearm(TextToShortCut(QStringLiteral("Strg+Alt+H"))));
    TOtherClient other;
    EXPECT_FALSE(other.Grab(XK_h, ctrlAlt)) << "held by the hot key";

    ASSERT_TRUE(HotKey.Rearm(TextToShortCut(QStringLiteral("Umsch+F5"))));
    EXPECT_FALSE(other.Grab(XK_F5, ShiftMask));
    EXPECT_TRUE(other.Grab(XK_h, ctrlAlt)) << "the old combination was released";
    other.Ungrab(XK_h, ctrlAlt);
    EXPECT_EQ(pressesAfter("shift+F5"), 1);
    EXPECT_EQ(pressesAfter("ctrl+alt+h"), 0);
}

TEST_F(HotKeyX11, CombinationHeldByAnotherProgramIsRefusedSilently) {
    TOtherClient other;
    ASSERT_TRUE(other.Grab(XK_j, ctrlAlt));
    ASSERT_TRUE(HotKey.Rearm(TextToShortCut(QStringLiteral("Strg+Alt+H"))));

    EXPECT_FALSE(HotKey.Rearm(TextToShortCut(QStringLiteral("Strg+Alt+J"))));
    EXPECT_FALSE(HotKey.Enabled());
    EXPECT_EQ(pressesAfter("ctrl+alt+h"), 0) << "the previous combination is not kept either";
    EXPECT_TRUE(other.Grab(XK_h, ctrlAlt));
    other.Ungrab(XK_h, ctrlAlt);

    // Once the other program lets go, the combination can be armed.
    other.Ungrab(XK_j, ctrlAlt);
    EXPECT_TRUE(HotKey.Rearm(TextToShortCut(QStringLiteral("Strg+Alt+J"))));
    EXPECT_EQ(pressesAfter("ctrl+alt+j"), 1);
}

TEST_F(HotKeyX11, AnyKeyOfTheShortcutNotation) {
    for (const char* text : {"Strg+Alt+Pos1", "Alt+Umsch+Eingabe", "Strg+Alt+BildAb"}) {
        ASSERT_TRUE(HotKey.Rearm(TextToShortCut(QString::fromUtf8(text)))) << text;
    }
    EXPECT_EQ(pressesAfter("ctrl+alt+Next"), 1);
    EXPECT_EQ(pressesAfter("ctrl+alt+Home"), 0);
}
