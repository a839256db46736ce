// Finding other programs' windows and starting programs, without a window system of their own.

#include "console/CommandLine.h"
#include "platform/ShellOpen.h"
#include "scripting/uAppHotKey.h"
#include "scripting/uFindApp.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(FindAppIn, ProcessNameCaptionAndOrder) {
    const QList<TProcessEntry> processes{{10, QStringLiteral("gimp")},
                                         {20, QStringLiteral("Mousepad")},
                                         {30, QStringLiteral("mousepad")},
                                         {40, QStringLiteral("xterm")}};
    // Topmost first.
    const QList<TDesktopWindow> windows{{100, 20, QStringLiteral("Unbenannt - Mousepad")},
                                        {101, 30, QStringLiteral("Notizen")},
                                        {102, 40, QStringLiteral("Terminal")},
                                        {103, 30, QStringLiteral("Unbenannt - Mousepad")},
                                        {104, 0, QStringLiteral("Notizen")}};
    const struct {
        const char* FileName;
        const char* Caption;
        quint32 Expected;
    } cases[] = {
        // Both processes named so are asked in turn; the later one's window wins.
        {"mousepad", "", 101},
        {"/usr/bin/MOUSEPAD", "Unbenannt - Mousepad", 103},
        {"mousepad", "unbenannt - mousepad", 0}, // titles compare exactly
        {"mousepad", "Terminal", 0},             // a title of another program's window
        {"gimp", "", 0},                         // running, but without a visible window
        {"vim", "", 0},
        {"", "Notizen", 101},           // any program: the first window with that title
        {"/usr/bin/", "Terminal", 102}, // a folder alone names no program
        {"", "", 100},
        {"xterm", "Termina", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindAppIn(processes, windows, QString::fromUtf8(c.FileName), QString::fromUtf8(c.Caption)),
                  c.Expected)
            << c.FileName << " / " << c.Caption;
}

TEST(RunApp, StartsTheProgramWithItsArgumentsUnexpanded) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString out = folder.filePath(QStringLiteral("args.txt"));
    // The started shell writes one argument per line; our own splitting must not expand anything.
    RunApp(QStringLiteral("/bin/sh -c 'printf \"%s\\n\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"' ") +
           out + QStringLiteral(" \"zwei Worte\" '$HOME' * \\\"quoted\\\" ''"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000));
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')),
              QStringList({QStringLiteral("zwei Worte"), QStringLiteral("$HOME"), QStringLiteral("*"),
                           QStringLiteral("\"quoted\""), QString(), QString()}));
}

TEST(RunApp, NothingToStartIsNotReported) {
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    for (const char* command : {"", "   ", "vellumix-kein-solches-programm --hilfe"}) {
        SCOPED_TRACE(command);
        // Nothing starts, and the script that asked hears nothing of it: no exception, no message.
        EXPECT_FALSE(StartDetachedProgram(SplitCommandLine(QString::fromUtf8(command))));
        EXPECT_NO_THROW(RunApp(QString::fromUtf8(command)));
    }
    EXPECT_TRUE(prompts.Asked.isEmpty()) << prompts.Messages().join('\n').toStdString();
}

TEST(AppServices, WithoutAnXServerNothingIsFoundOrArmed) {
    qputenv("DISPLAY", "");
    EXPECT_TRUE(VisibleTopLevelWindows().isEmpty());
    EXPECT_EQ(FindApp(QString(), QString()), 0u);
    EXPECT_EQ(FindApp(QStringLiteral("sh"), QString()), 0u);
    BringAppToFront(0x400001);
    InvokeKeystroke(0x400001, QStringLiteral("Strg+S"));

    // The offscreen window system has no system-wide keys either.
    TAppHotKey hotKey;
    bool fired = false;
    QObject::connect(&hotKey, &TAppHotKey::OnHotKey, [&] { fired = true; });
    EXPECT_FALSE(hotKey.Enabled());
    EXPECT_FALSE(hotKey.Rearm((Qt::CTRL | Qt::ALT | Qt::Key_H).toCombined()));
    hotKey.SetEnabled(true);
    EXPECT_FALSE(hotKey.Enabled());
    EXPECT_FALSE(fired);
}
