// Test entry for widget tests: one QApplication for the whole run, German shortcut names installed,
// and no prompt ever shown (tests install scripted prompts where they expect questions). Each window
// loads the user script of a per-user configuration folder of the run's own, which holds an empty
// script: the user's real script and the program's default stay out of the tests, and tests write
// their own scripts there.

#include "common/ShortcutText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QDir(config.path()).mkpath(QStringLiteral("org.vellumix"));
    QFile script(config.filePath(QStringLiteral("org.vellumix/Vellumix.pas")));
    if (!script.open(QIODevice::WriteOnly) || script.write("begin\r\nend.\r\n") < 0) return 3;
    script.close();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumix"));
    InstallGermanShortcutNames(&app);
    return RUN_ALL_TESTS();
}
