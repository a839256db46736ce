// Test entry for widget tests: one QApplication for the whole run, German shortcut names installed,
// and no prompt ever shown (tests install scripted prompts where they expect questions).

#include "common/ShortcutText.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vellumix"));
    InstallGermanShortcutNames(&app);
    return RUN_ALL_TESTS();
}
