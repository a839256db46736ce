// The program on a Wayland desktop (weston, headless): by default it takes XWayland, where every
// feature works; asked for Wayland it runs natively, and each feature that needs X11 tells the user
// so once. The desktop has no input devices and Wayland lets no client type into another, so keys
// reach a native window through Qt's own test input (QTest, inside the program's process); on
// XWayland they come from xdotool through the X server's XTest, as a user's would.

#include "e2e/EndToEnd.h"
#include "e2e/WestonSession.h"
#include "html/dlgColorEx.h"
#include "scripting/ScriptWindow.h"
#include "support/FakePortal.h"
#include "support/SessionBus.h"
#include "ui/SessionNotes.h"

#include <QTest>
#include <cstdio>
#include <poll.h>

namespace {

// Skips the test when weston cannot run here.
#define VX_REQUIRE_WESTON(Session)                                                                           \
    if (!(Session).Error().isEmpty())                                                                        \
    GTEST_SKIP() << "no Wayland desktop: " << (Session).Error().toStdString()

// Points the programs started from here at Session's desktop: Wayland, and X11 through XWayland when
// it has one.
void useDesktop(TScopedEnvironment& Env, const TWestonSession& Session) {
    Env.Set("WAYLAND_DISPLAY", Session.Socket());
    Env.Set("DISPLAY", Session.XDisplay().isEmpty() ? QString() : Session.XDisplay());
    Env.Set("XDG_SESSION_TYPE", QStringLiteral("wayland"));
    Env.Set("QT_QPA_PLATFORM", QString());
}

class WaylandSession : public EndToEnd {};

TEST_F(WaylandSession, ByDefaultTheWindowIsAnXWaylandWindow) {
    TWestonSession weston(true);
    VX_REQUIRE_WESTON(weston);
    TScopedEnvironment env;
    useDesktop(env, weston); // xdotool, too, looks at XWayland's display now
    // The window is found on XWayland's X display by the program's process and title.
    startOn(QStringLiteral("brief.txt"), "Gruß\r\n");
}

// The program started on the desktop with Arguments, until it has saved a
// picture of its window and ended by itself (VELLUMIX_SCREENSHOT); what libwayland logged of its
// Wayland connection comes back in Log. QpaPlatform, when not empty, is the QT_QPA_PLATFORM it sees.
struct TStartResult {
    int ExitCode = -1;
    bool Picture = false;
    QString Log;
};
TStartResult startAndPhotograph(TVellumixInstance& App, const QStringList& Arguments,
                                const QString& QpaPlatform) {
    TScopedEnvironment env;
    const QString picture = App.DocumentPath(QStringLiteral("fenster.png"));
    const QString log = App.DocumentPath(QStringLiteral("wayland.log"));
    env.Set("VELLUMIX_SCREENSHOT", picture);
    env.Set("WAYLAND_DEBUG", QStringLiteral("client"));
    env.Set("VX_WAYLAND_LOG", log);
    TStartResult result;
    // The program driver starts the program without QT_QPA_PLATFORM (the X server's tests want it so);
    // the shell sets the one this start is about.
    if (!App.Launch(Arguments,
                    QStringLiteral("%1exec \"$0\" \"$@\" 2>\"$VX_WAYLAND_LOG\"")
                        .arg(QpaPlatform.isEmpty() ? QString()
                                                   : QStringLiteral("QT_QPA_PLATFORM=%1 ").arg(QpaPlatform))))
        return result;
    result.ExitCode = App.WaitForExit();
    result.Picture = !QImage(picture).isNull();
    result.Log = QString::fromUtf8(ReadFileBytes(log));
    return result;
}

TEST(WaylandSessionStart, NativeOnlyWhenAskedOrWithoutX) {
    struct TCase {
        bool XWayland;
        QStringList Arguments;
        QString QpaPlatform;
        bool Native;
    };
    const QList<TCase> cases{
        {true, {}, QString(), false},
        {true, {QStringLiteral("--platform"), QStringLiteral("wayland")}, QString(), true},
        {true, {}, QStringLiteral("wayland"), true},
        {false, {}, QString(), true}, // no X display at all
    };
    for (const TCase& c : cases) {
        TWestonSession weston(c.XWayland);
        VX_REQUIRE_WESTON(weston);
        TScopedEnvironment env;
        useDesktop(env, weston);
        TVellumixInstance app;
        const TStartResult result = startAndPhotograph(app, c.Arguments, c.QpaPlatform);
        const std::string what = (c.XWayland ? "with XWayland, " : "without XWayland, ") +
                                 c.Arguments.join(' ').toStdString() +
                                 " QT_QPA_PLATFORM=" + c.QpaPlatform.toStdString();
        EXPECT_EQ(result.ExitCode, 0) << what << "\n" << result.Log.right(2000).toStdString();
        EXPECT_TRUE(result.Picture) << what;
        // A native window is an xdg_toplevel of the Wayland connection; on XWayland there is none.
        EXPECT_EQ(result.Log.contains(QLatin1String("xdg_toplevel")), c.Native) << what;
    }
}

// ---- the features that need X11, in a window of a child process on the desktop -----------------

// The child: this program again, running only the test below, on the platform its environment names.
struct TChildResult {
    int ExitCode = -1;
    QStringList Lines;
};

class TWindowChild {
public:
    TWindowChild(const QList<std::pair<const char*, QString>>& Environment) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : Environment)
            if (value.isNull())
                env.remove(QString::fromLatin1(name));
            else
                env.insert(QString::fromLatin1(name), value);
        // Qt 6.4's own Wayland input method expects a seat with a keyboard, which the headless desktop
        // lacks (it crashes when a window that was made active is hidden): the plain one is enough here.
        env.insert(QStringLiteral("QT_IM_MODULE"), QStringLiteral("compose"));
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=DISABLED_WaylandSessionChild.*")});
    }
    ~TWindowChild() {
        if (FProcess.state() == QProcess::NotRunning) return;
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
    // Lets the child go on from its wait (after the hot key was armed) and collects its report.
    TChildResult Finish() {
        FProcess.closeWriteChannel();
        TChildResult result;
        if (FProcess.waitForFinished(vxE2ETimeout * 2) && FProcess.exitStatus() == QProcess::NormalExit)
            result.ExitCode = FProcess.exitCode();
        for (const QByteArray& line : FProcess.readAllStandardOutput().split('\n'))
            if (line.startsWith("vx:")) result.Lines << QString::fromUtf8(line.mid(3));
        return result;
    }

private:
    QProcess FProcess;
};

class DISABLED_WaylandSessionChild : public ScriptWindowTest {};

void report(const QString& Line) {
    std::printf("vx:%s\n", Line.toUtf8().constData());
    std::fflush(stdout);
}

TEST_F(DISABLED_WaylandSessionChild, Run) {
    report(QStringLiteral("platform=") + QGuiApplication::platformName());
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    Start(QStringLiteral(
              "procedure Probe;\r\nbegin\r\n"
              "  Tools.ShowMessage('FindApp=' + IntToStr(Tools.FindApp('%1', '')));\r\n"
              "  Tools.BringAppToFront(0);\r\n"
              "  Tools.InvokeKeystroke(0, 'Umsch+F12');\r\nend;\r\n"
              "procedure Arm;\r\nbegin\r\n  Editor.SetGlobalVellumixHotKey('Strg+Alt+H');\r\nend;\r\n"
              "begin\r\n  Editor.RegisterMenu('', 'ScriptsMenu', 'Skripte');\r\n"
              "  Editor.RegisterScript('ScriptsMenu', 'Probe', '', 'Probe');\r\n"
              "  Editor.RegisterScript('ScriptsMenu', 'Arm', '', 'Arm');\r\nend.\r\n")
              .arg(self));
    // The compositor has shown the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get(), vxE2ETimeout));

    // Typed into the window: key events handed to Qt as the platform would hand them.
    Form->SynEdit->setFocus();
    for (char c : QByteArray("Hallo Wayland"))
        QTest::keyClick(Form->windowHandle(), c);
    EXPECT_EQ(Form->SynEdit->Document().Text(), QStringLiteral("Hallo Wayland"));

    Form->MenuItem(QStringLiteral("ArmScriptMenu"))->trigger();
    report(QStringLiteral("hotkey=") + Share.HotKey());
    // The parent looks at the portal meanwhile; it closes our input when it has seen what it needs.
    WaitUntil([] {
        pollfd input{0, POLLIN, 0};
        return ::poll(&input, 1, 0) > 0;
    });
    for (int i = 0; i < 2; ++i)
        Form->MenuItem(QStringLiteral("ProbeScriptMenu"))->trigger();

    TColorExDialog colours(Form.get());
    colours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&colours, vxE2ETimeout));
    for (int i = 0; i < 2; ++i) {
        QTest::mousePress(colours.ColorPanel, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(colours.ColorPanel, Qt::LeftButton, {}, QPoint(10, 10));
    }
    for (const TScriptedPrompts::TRecord& r : Prompts.Asked)
        report(QStringLiteral("message=%1|%2").arg(r.Type == mtInformation ? "i" : "?", r.Text));
}

class WaylandSessionFeatures : public ::testing::Test {
protected:
    static QString note() { return QStringLiteral("message=i|") + X11SessionNote(); }
};

TEST_F(WaylandSessionFeatures, NativeWithoutPortalNotesEachFeatureOnce) {
    TWestonSession weston(false);
    VX_REQUIRE_WESTON(weston);
    TPrivateSessionBus bus; // a desktop without the portal
    ASSERT_FALSE(bus.Address().isEmpty()) << bus.Error().toStdString();
    TWindowChild child({{"WAYLAND_DISPLAY", weston.Socket()},
                        {"DISPLAY", QString()},
                        {"QT_QPA_PLATFORM", QStringLiteral("wayland")},
                        {"DBUS_SESSION_BUS_ADDRESS", bus.Address()}});
    const TChildResult result = child.Finish();
    EXPECT_EQ(result.ExitCode, 0) << result.Lines.join('\n').toStdString();
    // Hot key; finding windows (bringing one to the front is the same feature); keystrokes; the second
    // run of the same routines is silent; the screen colour once for two presses.
    EXPECT_EQ(result.Lines, QStringList({"platform=wayland", "hotkey=", note(), note(), "message=i|FindApp=0",
                                         note(), "message=i|FindApp=0", note()}));
}

TEST_F(WaylandSessionFeatures, NativeHotKeyGoesThroughThePortal) {
    TWestonSession weston(true);
    VX_REQUIRE_WESTON(weston);
    TPrivateSessionBus bus;
    ASSERT_FALSE(bus.Address().isEmpty()) << bus.Error().toStdString();
    TFakeGlobalShortcutsPortal portal(bus.Address());
    ASSERT_TRUE(portal.Connected());
    TWindowChild child({{"WAYLAND_DISPLAY", weston.Socket()},
                        {"DISPLAY", weston.XDisplay()},
                        {"QT_QPA_PLATFORM", QStringLiteral("wayland")},
                        {"DBUS_SESSION_BUS_ADDRESS", bus.Address()}});
    EXPECT_TRUE(WaitUntil([&] { return !portal.Bindings().isEmpty(); }, vxE2ETimeout * 2));
    const TChildResult result = child.Finish();
    EXPECT_EQ(result.ExitCode, 0) << result.Lines.join('\n').toStdString();
    ASSERT_EQ(portal.Bindings().size(), 1);
    EXPECT_EQ(portal.Bindings().first().PreferredTrigger, QStringLiteral("CTRL+ALT+h"));
    // Native even with XWayland at hand: the other features still note, the hot key does not.
    EXPECT_EQ(result.Lines, QStringList({"platform=wayland", "hotkey=Strg+Alt+H", note(),
                                         "message=i|FindApp=0", note(), "message=i|FindApp=0", note()}));
}

TEST_F(WaylandSessionFeatures, OnXWaylandEveryFeatureWorksWithoutNotes) {
    TWestonSession weston(true);
    VX_REQUIRE_WESTON(weston);
    TWindowChild child({{"WAYLAND_DISPLAY", weston.Socket()},
                        {"DISPLAY", weston.XDisplay()},
                        {"QT_QPA_PLATFORM", QStringLiteral("xcb")}});
    const TChildResult result = child.Finish();
    EXPECT_EQ(result.ExitCode, 0) << result.Lines.join('\n').toStdString();
    ASSERT_EQ(result.Lines.size(), 4) << result.Lines.join('\n').toStdString();
    EXPECT_EQ(result.Lines[0], "platform=xcb");
    EXPECT_EQ(result.Lines[1], "hotkey=Strg+Alt+H");
    // The window search finds the child's own window on XWayland, both times.
    for (int i : {2, 3}) {
        EXPECT_TRUE(result.Lines[i].startsWith("message=i|FindApp=")) << result.Lines[i].toStdString();
        EXPECT_NE(result.Lines[i], "message=i|FindApp=0");
    }
}

} // namespace
