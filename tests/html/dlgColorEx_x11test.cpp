// The screen picker on a real X server: the colour under the mouse becomes the current colour.

#include "html/dlgColorEx.h"
#include "platform/ScreenPixels.h"
#include "support/VxTest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(ColorExDialogX11, PickerReadsTheScreenUnderTheMouse) {
    ASSERT_TRUE(ScreenPixelsAvailable()) << QGuiApplication::platformName().toStdString();
    QWidget owner;
    owner.setGeometry(0, 0, 300, 200);
    owner.show();

    // A window of one known colour somewhere on the screen.
    QWidget target;
    target.setWindowFlag(Qt::FramelessWindowHint);
    target.setAutoFillBackground(true);
    QPalette palette = target.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0xAB, 0x34));
    target.setPalette(palette);
    target.setGeometry(1200, 100, 120, 120);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));

    TColorExDialog dialog(&owner);
    dialog.SetColorText(QStringLiteral("#000000"));
    dialog.show();
    dialog.move(0, 300);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint targetCentre = target.mapToGlobal(QPoint(60, 60));
    // Wait until the X server shows the target's colour (painting is asynchronous).
    QTRY_COMPARE(GrabScreenPixels(QRect(targetCentre, QSize(1, 1))).pixel(0, 0), qRgb(0x12, 0xAB, 0x34));

    QTest::mousePress(dialog.ColorPanel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(owner.isVisible()) << "the owner gets out of the way while picking";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.Shape->isVisible());
    QTest::mouseMove(dialog.ColorPanel, dialog.ColorPanel->mapFromGlobal(targetCentre));
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(0x12, 0xAB, 0x34));
    EXPECT_EQ(dialog.RotEdit->text(), QStringLiteral("18"));
    // The magnifier shows the target around the cursor: 16 screen pixels, 16 field pixels each.
    EXPECT_EQ(dialog.Bitmap().pixel(20, 20), qRgb(0x12, 0xAB, 0x34));
    EXPECT_EQ(dialog.Bitmap().pixel(250, 250), qRgb(0x12, 0xAB, 0x34));

    QTest::mouseRelease(dialog.ColorPanel, Qt::LeftButton, {},
                        dialog.ColorPanel->mapFromGlobal(targetCentre));
    EXPECT_TRUE(owner.isVisible());
    EXPECT_TRUE(dialog.Shape->isVisible());
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("#12AB34"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
