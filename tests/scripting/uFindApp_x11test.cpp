// Other programs' windows on a real X server: found by program name and title, brought to the front,
// and typed into. The other program is this test program started again (TTargetWindow).

#include "X11TestSupport.h"
#include "scripting/uFindApp.h"
#include "support/VxTest.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {
void say(const QString& Line) {
    std::printf("%s\n", Line.toUtf8().constData());
    std::fflush(stdout);
}

// The window of the target process: reports keys and activation on standard output.
class TReportingWindow : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* E) override { report(QStringLiteral("press"), E); }
    void keyReleaseEvent(QKeyEvent* E) override { report(QStringLiteral("release"), E); }
    void changeEvent(QEvent* E) override {
        if (E->type() == QEvent::ActivationChange)
            say(isActiveWindow() ? QStringLiteral("active") : QStringLiteral("inactive"));
        QWidget::changeEvent(E);
    }

private:
    static void report(const QString& What, QKeyEvent* E) {
        if (!E->isAutoRepeat())
            say(QStringLiteral("%1 %2 %3").arg(What).arg(E->key(), 0, 16).arg(int(E->modifiers()), 0, 16));
    }
};

QString keyLine(const char* What, int Key, Qt::KeyboardModifiers Modifiers) {
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(What)).arg(Key, 0, 16).arg(int(Modifiers), 0, 16);
}

// The window with the keyboard focus, as the X server sees it.
quint32 focusedWindow() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XCloseDisplay(display);
    return quint32(focus);
}

// A name and a title that no other program on the server has.
QString unique(const char* Prefix) {
    return QStringLiteral("%1%2").arg(QLatin1String(Prefix)).arg(getpid());
}
} // namespace

TEST(DISABLED_TargetWindowProcess, Run) {
    const QString title = qEnvironmentVariable("VX_TARGET_TITLE");
    if (title.isEmpty()) GTEST_SKIP() << "started only as the window of another test";
    TReportingWindow window;
    window.setWindowTitle(title);
    window.setGeometry(200, 200, 320, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    say(QStringLiteral("ready %1").arg(window.winId()));
    QEventLoop loop;
    QSocketNotifier commands(0, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char line[64] = {};
        if (!std::fgets(line, sizeof line, stdin)) return loop.quit();
        const QByteArray command = QByteArray(line).trimmed();
        if (command == "hide")
            window.hide();
        else if (command == "show")
            window.show();
        say(QString::fromLatin1(command) + QStringLiteral(" done"));
    });
    // Never outlives a test that forgot it.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(FindAppX11, FindsAnotherProgramsWindowByNameAndTitle) {
    const QString name = unique("vxziel");
    TTargetWindow target(name, unique("Vellumix Zielfenster "));
    ASSERT_NE(target.WindowId, 0u) << target.Lines.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(FindApp(name, QString()), target.WindowId);
    EXPECT_EQ(FindApp(QStringLiteral("/irgendein/Ordner/") + name.toUpper(), target.Title), target.WindowId);
    EXPECT_EQ(FindApp(QString(), target.Title), target.WindowId);
    EXPECT_EQ(FindApp(name, target.Title + QLatin1Char(' ')), 0u);
    EXPECT_EQ(FindApp(QString(), target.Title.toLower()), 0u);
    EXPECT_EQ(FindApp(name + QStringLiteral("x"), QString()), 0u);

    // Only visible windows count.
    target.Command("hide");
    target.WaitForLine(QStringLiteral("hide done"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindApp(name, QString()) == 0; }, 5000));
    EXPECT_EQ(FindApp(QString(), target.Title), 0u);
    target.Command("show");
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindApp(name, QString()) == target.WindowId; }, 5000));
}

TEST(FindAppX11, WindowsKnowTheirProcess) {
    TTargetWindow target(unique("vxpid"), unique("Vellumix Prozess "));
    ASSERT_NE(target.WindowId, 0u);
    bool seen = false;
    for (const TDesktopWindow& window : VisibleTopLevelWindows())
        if (window.Id == target.WindowId) {
            seen = true;
            EXPECT_EQ(window.ProcessId, target.Pid());
            EXPECT_EQ(window.Title, target.Title);
        }
    EXPECT_TRUE(seen);
}

TEST(FindAppX11, BringAppToFrontWithoutAWindowManager) {
    TX11InputLock lock;
    ASSERT_TRUE(lock.Locked);
    TTargetWindow target(unique("vxfront"), unique("Vellumix Vordergrund "));
    ASSERT_NE(target.WindowId, 0u);
    // Our own window has the focus first.
    QWidget own;
    own.setGeometry(50, 50, 200, 100);
    own.show();
    own.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isActiveWindow(); }, 5000));

    BringAppToFront(target.WindowId);
    EXPECT_EQ(focusedWindow(), target.WindowId);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !own.isActiveWindow(); }, 5000));

    // And back to our own window, as the hot key does.
    BringWindowToFront(&own);
    EXPECT_TRUE(QTest::qWaitFor([&] { return own.isActiveWindow(); }, 5000));
    EXPECT_EQ(focusedWindow(), quint32(own.winId()));
    BringAppToFront(0);
    BringAppToFront(0x7FFFFFF); // no such window: nothing happens
}

TEST(FindAppX11, InvokeKeystrokeTypesIntoTheWindow) {
    TX11InputLock lock;
    ASSERT_TRUE(lock.Locked);
    TTargetWindow target(unique("vxtasten"), unique("Vellumix Tasten "));
    ASSERT_NE(target.WindowId, 0u);
    // Our own window has the focus first: the keys reach the target only when it was activated.
    QWidget own;
    own.show();
    own.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.isActiveWindow(); }, 5000));
    ASSERT_NE(focusedWindow(), target.WindowId);

    InvokeKeystroke(FindApp(QString(), target.Title), QStringLiteral("Strg+S"));
    ASSERT_FALSE(target.WaitForLine(keyLine("release", Qt::Key_Control, {})).isEmpty())
        << target.Lines.join(QLatin1Char('\n')).toStdString();
    QStringList keys;
    for (const QString& line : target.Lines)
        if (line.startsWith(QLatin1String("press")) || line.startsWith(QLatin1String("release")))
            keys << line;
    // Ctrl (left) down, S down and up with Ctrl held, Ctrl up.
    ASSERT_EQ(keys.size(), 4) << keys.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(keys[0].startsWith(QStringLiteral("press %1 ").arg(int(Qt::Key_Control), 0, 16)));
    EXPECT_EQ(keys[1], keyLine("press", Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(keys[2], keyLine("release", Qt::Key_S, Qt::ControlModifier));
    EXPECT_EQ(keys[3], keyLine("release", Qt::Key_Control, {}));
}

namespace {
// Stands in for the desktop's opener of local files: notes each address as it is handed over.
class TOpenedFiles : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Urls;
public slots:
    void open(const QUrl& Url) { Urls << Url; }
};
} // namespace

TEST(FindAppX11, ShellExecuteOpensWithTheDefaultApplication) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("Bild eins.png"));
    QFile(picture).open(QIODevice::WriteOnly);
    const QString page = folder.filePath(QStringLiteral("seite.html"));
    QFile(page).open(QIODevice::WriteOnly);

    // Verbs the desktop does not know, and missing files, open nothing; what opens is handed over at
    // once, in order.
    {
        TOpenedFiles handler;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &handler, "open");
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
        ShellExecute(QStringLiteral("print"), picture);
        ShellExecute(QStringLiteral("open"), folder.filePath(QStringLiteral("fehlt.png")));
        ShellExecute(QStringLiteral("open"), page);
        ShellExecute(QStringLiteral("Edit"), picture);
        ShellExecute(QString(), page);
        EXPECT_EQ(handler.Urls, QList<QUrl>({QUrl::fromLocalFile(page), QUrl::fromLocalFile(picture),
                                             QUrl::fromLocalFile(page)}));
    }

    // Without a handler the desktop's own opener runs: here a stand-in that notes what it was asked to
    // open.
    const QString log = folder.filePath(QStringLiteral("geoeffnet.txt"));
    QFile opener(folder.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + QFile::encodeName(log) + "'; done\n");
    opener.close();
    opener.setPermissions(opener.permissions() | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));
    const auto opened = [&] {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly)) return QStringList();
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    ShellExecute(QStringLiteral("open"), picture);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened().isEmpty(); }, 10000));
    EXPECT_EQ(opened(), QStringList({QUrl::fromLocalFile(picture).toString(QUrl::FullyEncoded)}));
}

#include "uFindApp_x11test.moc"
