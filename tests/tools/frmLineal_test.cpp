/*
 * Tests the screen ruler. The mark and size functions are tested on their own first. Then a shown
 * and activated ruler window is driven by keys, mouse moves and drags, and its rendering is
 * checked pixel by pixel. Each mark carries a kind, a number and a pixel position one less than
 * the number; at a spot with a resolution mark, no number or tick mark appears.
 */
#include "support/VxTest.h"
#include "tools/RulerMarks.h"
#include "tools/frmLineal.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Numbers of the marks of one kind, in the order RulerMarks gives them.
QList<int> numbersOf(const QList<TRulerMark>& Marks, TRulerMarkKind Kind) {
    QList<int> out;
    for (const TRulerMark& m : Marks)
        if (m.Kind == Kind) out << m.Number;
    return out;
}

// Builds the move event by hand so that a held button can be reported, which the drag test needs.
void sendMove(QWidget* W, QPoint Local, Qt::MouseButtons Buttons = Qt::NoButton) {
    QMouseEvent move(QEvent::MouseMove, QPointF(Local), QPointF(W->mapToGlobal(Local)), Qt::NoButton, Buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(W, &move);
}
} // namespace

// From 50 to 1400 there are 28 multiples of 50, and 800 and 1400 among them are resolutions. Of
// the 140 multiples of 10, the 28 multiples of 50 and the red 640 and 1280 get no 10 tick. The 140
// odd multiples of 5 all get a 5 tick.
TEST(RulerMarks, HorizontalRulerOf1400) {
    const QList<TRulerMark> marks = RulerMarks(1400, true);
    EXPECT_EQ(numbersOf(marks, TRulerMarkKind::Resolution), QList<int>({640, 800, 1024, 1280, 1400}));
    const QList<int> numbers = numbersOf(marks, TRulerMarkKind::Number);
    EXPECT_EQ(numbers.size(), 28 - 2); // every 50, without 800 and 1400
    EXPECT_FALSE(numbers.contains(800));
    EXPECT_FALSE(numbers.contains(1400));
    EXPECT_TRUE(numbers.contains(50));
    EXPECT_TRUE(numbers.contains(650));
    // Pixel x carries number x + 1.
    for (const TRulerMark& m : marks)
        EXPECT_EQ(m.Pos, m.Number - 1);
    const QList<int> tens = numbersOf(marks, TRulerMarkKind::Tick10);
    EXPECT_EQ(tens.first(), 10);
    EXPECT_FALSE(tens.contains(640));     // a red line wins over the tick
    EXPECT_EQ(tens.size(), 140 - 28 - 2); // 640 and 1280 are red lines
    EXPECT_EQ(numbersOf(marks, TRulerMarkKind::Tick5).size(), 140);
}

// 600 is a vertical resolution, so it loses its number; 800 is not, so it keeps one.
TEST(RulerMarks, VerticalRulerMarksHeights) {
    const QList<TRulerMark> marks = RulerMarks(1050, false);
    EXPECT_EQ(numbersOf(marks, TRulerMarkKind::Resolution), QList<int>({480, 600, 768, 1024, 1050}));
    EXPECT_FALSE(numbersOf(marks, TRulerMarkKind::Number).contains(600));
    EXPECT_TRUE(numbersOf(marks, TRulerMarkKind::Number).contains(800));
}

TEST(RulerMarks, RotationAndMenuSizes) {
    struct Row {
        QSize from;
        bool horizontal;
        QSize to;
    };
    // Rotation keeps the 50-pixel thickness and swaps to the matching size of the other direction,
    // for example 640 wide to 480 high and back.
    const Row rows[] = {
        {{640, 50}, true, {50, 480}},   {{800, 50}, true, {50, 600}},  {{1280, 50}, true, {50, 768}},
        {{50, 768}, false, {1024, 50}}, {{50, 480}, false, {640, 50}}, {{50, 600}, false, {800, 50}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(RotatedRulerSize(r.from, r.horizontal), r.to);
    // Menu index 4 is the fifth horizontal size, 1400; index 3 is the fourth vertical size, 1024.
    EXPECT_EQ(MenuRulerSize({640, 50}, true, 4), QSize(1400, 50));
    EXPECT_EQ(MenuRulerSize({50, 480}, false, 3), QSize(50, 1024));
}

class LinealFormTest : public ::testing::Test {
protected:
    // The form is shown and made active so that key clicks reach it.
    void SetUp() override {
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    TLinealForm form;
};

TEST_F(LinealFormTest, StartsHorizontalWithTheLabelInTheFirst50Pixels) {
    EXPECT_TRUE(form.Horizontal());
    EXPECT_EQ(form.size(), QSize(640, 50));
    EXPECT_EQ(form.ValueText(), QStringLiteral("000"));
    const QSize label = form.ValueLabel->size();
    // The label starts centred in the 50x50 square at the left end.
    EXPECT_EQ(form.ValueLabel->geometry(),
              QRect(QPoint((50 - label.width()) / 2, (50 - label.height()) / 2), label));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(LinealFormTest, RotatingAndSizeKeys) {
    QTest::keyClick(&form, Qt::Key_4);
    EXPECT_EQ(form.size(), QSize(1280, 50));
    const QPoint corner = form.pos();
    // Rotating a ruler 1280 wide gives one 768 high, and the top-left corner stays where it was.
    QTest::keyClick(&form, Qt::Key_D);
    EXPECT_FALSE(form.Horizontal());
    EXPECT_EQ(form.size(), QSize(50, 768));
    EXPECT_EQ(form.pos(), corner);
    EXPECT_EQ(form.ValueLabel->pos(),
              QPoint((50 - form.ValueLabel->width()) / 2, (50 - form.ValueLabel->height()) / 2));
    QTest::keyClick(&form, Qt::Key_4); // on a vertical ruler: height 1024
    EXPECT_EQ(form.size(), QSize(50, 1024));
    form.Drehen();
    EXPECT_TRUE(form.Horizontal());
    EXPECT_EQ(form.size(), QSize(1024, 50));
}

TEST_F(LinealFormTest, MouseMeasuresAndCtrlCCopies) {
    // Pixel 49 reads 50, one more than the pixel, as with the marks.
    sendMove(&form, QPoint(49, 40));
    EXPECT_EQ(form.ValueText(), QStringLiteral("50"));
    // Over the label nothing changes.
    sendMove(&form, form.ValueLabel->geometry().center());
    EXPECT_EQ(form.ValueText(), QStringLiteral("50"));
    form.Drehen();
    // On the vertical ruler the y coordinate is measured, so pixel 299 reads 300.
    sendMove(&form, QPoint(10, 299));
    EXPECT_EQ(form.ValueText(), QStringLiteral("300"));
    QApplication::clipboard()->clear();
    QTest::keyClick(&form, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("300"));
    EXPECT_TRUE(form.isVisible());
}

TEST_F(LinealFormTest, EnterAndEscClose) {
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    form.show();
    QApplication::setActiveWindow(&form);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(LinealFormTest, DraggingWithAButtonMovesTheWindow) {
    const QPoint start = form.pos();
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(300, 20));
    // The window follows the pointer by (340,50) minus (300,20), which is (40,30).
    sendMove(&form, QPoint(340, 50), Qt::LeftButton);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(340, 50));
    EXPECT_EQ(form.pos(), start + QPoint(40, 30));
    EXPECT_EQ(form.ValueText(), QStringLiteral("000")); // dragging does not measure
}

TEST_F(LinealFormTest, PaintsRedLinesAndNumbers) {
    form.resize(1400, 50);
    QImage image(form.size(), QImage::Format_RGB32);
    form.render(&image);
    // Across the whole height (numbers in the middle may cover a neighbouring line).
    for (int n : {640, 800, 1024, 1280, 1400})
        for (int y : {0, 2, 47, 49})
            EXPECT_EQ(image.pixelColor(n - 1, y), QColor(255, 0, 0)) << n;
    EXPECT_EQ(image.pixelColor(99, 2), QColor(Qt::black));  // n = 100: black line
    EXPECT_EQ(image.pixelColor(119, 9), QColor(Qt::black)); // n = 120: 10-pixel tick
    // At 120 the 10 tick reaches y = 9 but not y = 25, which shows the background colour; the blue
    // 5 tick at 105 shows near both edges.
    EXPECT_EQ(image.pixelColor(119, 25), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(image.pixelColor(104, 4), QColor(0, 0, 255)); // n = 105: blue 5-pixel tick
    EXPECT_EQ(image.pixelColor(104, 45), QColor(0, 0, 255));
}
