// The window while a file is read: the status bar tells how far after 0.3 s, Esc stops reading, and
// other input is dropped meanwhile.

#include "shell/ReadProgress.h"
#include "support/VxTest.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {
void post(QWidget& Target, Qt::Key Key, const QString& Text = QString()) {
    QCoreApplication::postEvent(&Target, new QKeyEvent(QEvent::KeyPress, Key, Qt::NoModifier, Text));
}
} // namespace

TEST(WindowReadProgress, ShowsHowFarAfterTheDelayTakesEscAndDropsOtherInput) {
    QStringList shown;
    TWindowReadProgress progress([&](const QString& Text) { shown << Text; });
    QLineEdit field;
    field.show();
    field.setFocus();

    // A quick read shows nothing.
    progress.ReadStarted();
    EXPECT_TRUE(progress.Reading());
    EXPECT_TRUE(progress.ReadStep(50, 100));
    progress.ReadFinished();
    EXPECT_FALSE(progress.Reading());
    EXPECT_TRUE(shown.isEmpty());

    // A long one: the part read, and the text cleared at the end.
    progress.DelayMs = 0;
    progress.ReadStarted();
    EXPECT_TRUE(progress.ReadStep(50, 100));
    progress.ReadFinished();
    EXPECT_EQ(shown, (QStringList{"Öffnen: 50 % (Esc bricht ab)", ""}));

    // Esc stops it; a key typed meanwhile does not reach the window.
    shown.clear();
    progress.ReadStarted();
    post(field, Qt::Key_X, "x");
    post(field, Qt::Key_Escape);
    EXPECT_FALSE(progress.ReadStep(10, 100));
    EXPECT_FALSE(progress.ReadStep(20, 100)) << "stopped stays stopped";
    progress.ReadFinished();
    EXPECT_EQ(shown, (QStringList{"Öffnen: 10 % (Esc bricht ab)", "Öffnen abgebrochen"}));
    QApplication::processEvents();
    EXPECT_EQ(field.text(), QString());
}
