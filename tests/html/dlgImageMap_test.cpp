/*
 * Drives the image-map dialog against a temporary folder that holds a blank 60×40 PNG in a
 * subfolder, with a document path beside it, so the picture appears in output as the relative src
 * "bilder/plan.png". The fixture routes every prompt through scripted answers that also record
 * each file-open dialog's options, sends mouse input straight to the paint box and reads pixels
 * back from a grab of it. Tests either answer the picture prompt to start a new map, or preset
 * MapHtml before FormShow so an existing map is parsed. They then draw shapes with clicks, edit
 * the area list and check the HTML written on OK.
 */
#include "html/ImageMap.h"
#include "html/dlgImageMap.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Remembers the options of every file dialog as well.
class TPicturePrompts : public TScriptedPrompts {
public:
    // Options of each file-open dialog, in call order.
    QList<TFileDialogOptions> Dialogs;
    // Records the options, then defers to the scripted answer, so queued answers still apply.
    bool OpenFileName(const TFileDialogOptions& Options, QString& FileName) override {
        Dialogs << Options;
        return TScriptedPrompts::OpenFileName(Options, FileName);
    }
};

class ImageMapDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The picture goes in a subfolder of the document's folder, so the written src is a
        // relative path with a folder part.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bilder")));
        picture = dir.filePath(QStringLiteral("bilder/plan.png"));
        QImage image(60, 40, QImage::Format_ARGB32);
        image.fill(Qt::transparent); // shows white in the dialog
        ASSERT_TRUE(image.save(picture));
        document = dir.filePath(QStringLiteral("seite.html"));
        // The dialog gets the document path; relative src values are resolved against its folder
        // and written relative to it.
        dialog = std::make_unique<TImageMapDialog>(nullptr, document);
    }
    // Opens a new map on the picture.
    void openNew() {
        // The answer must be queued before FormShow, which asks for the picture.
        prompts.AnswerText(true, picture);
        ASSERT_TRUE(dialog->FormShow());
    }
    void shape(int Index) { dialog->ShapeComboBox->setCurrentIndex(Index); }
    void click(int X, int Y, Qt::MouseButton Button = Qt::LeftButton) {
        QTest::mouseClick(dialog->PaintBox, Button, {}, QPoint(X, Y));
    }
    // A double click as the system delivers it: press, release, double click, release.
    void doubleClick(int X, int Y) {
        click(X, Y);
        QTest::mouseDClick(dialog->PaintBox, Qt::LeftButton, {}, QPoint(X, Y));
        QTest::mouseRelease(dialog->PaintBox, Qt::LeftButton, {}, QPoint(X, Y));
    }
    void move(int X, int Y) {
        // Built by hand with no button held and delivered synchronously with sendEvent, so the
        // rubber band is drawn before the next pixel check.
        QMouseEvent e(QEvent::MouseMove, QPointF(X, Y), QPointF(X, Y), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(dialog->PaintBox, &e);
    }
    // Alpha is masked off so only RGB is compared.
    QRgb pixel(int X, int Y) const { return dialog->PaintBox->grab().toImage().pixel(X, Y) & 0xFFFFFF; }
    // The window face colour, which fills finished rectangles and circles.
    QRgb face() const { return dialog->PaintBox->palette().color(QPalette::Window).rgb() & 0xFFFFFF; }
    // Expects a current item; callers use it only after a row is selected.
    QString selectedLine() const { return dialog->MapListBox->currentItem()->text(); }

    QTemporaryDir dir;
    QString picture;
    QString document;
    TPicturePrompts prompts;
    // Declared after prompts, so the scoped install is undone before prompts is destroyed. The
    // dialog, declared last, is destroyed first, while the temporary folder still exists.
    TScopedPrompts scope{prompts};
    std::unique_ptr<TImageMapDialog> dialog;
};
} // namespace

TEST_F(ImageMapDialogTest, NewMapRectangleFromTwoClicks) {
    openNew();
    ASSERT_EQ(prompts.Dialogs.size(), 1);
    EXPECT_EQ(prompts.Dialogs[0].Title, QStringLiteral("Bild laden ..."));
    // The file dialog starts in the document's folder.
    EXPECT_EQ(prompts.Dialogs[0].InitialDir, dir.path());
    EXPECT_TRUE(prompts.Dialogs[0].PicturePreview);
    // A new map holds only the "(Neu)" line.
    EXPECT_EQ(dialog->AreaLines(), QStringList({"(Neu)"}));
    EXPECT_EQ(dialog->PaintBox->size(), QSize(60, 40));
    EXPECT_TRUE(dialog->MapChkBox->isChecked());
    EXPECT_TRUE(dialog->ImgChkBox->isChecked());

    shape(msRect);
    click(5, 6);
    // One click does not finish a rectangle; the coordinates show only the first corner.
    EXPECT_FALSE(dialog->ShapeFinished());
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("5,6"));
    // The rubber band inverts the white picture inside the rectangle up to the mouse.
    move(30, 20);
    // Inside the band the white picture is inverted to black; outside it stays white.
    EXPECT_EQ(pixel(20, 15), 0x000000u);
    EXPECT_EQ(pixel(40, 30), 0xFFFFFFu);
    click(30, 20);
    EXPECT_TRUE(dialog->ShapeFinished());
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("5,6,30,20"));
    // The finished area is inserted above "(Neu)" with empty href and alt.
    EXPECT_EQ(dialog->AreaLines(),
              QStringList({"<area shape=\"rect\" coords=\"5,6,30,20\" href=\"\" alt=\"\">", "(Neu)"}));
    // Further clicks and moves do nothing to a finished shape.
    click(50, 35);
    // A click on a finished shape leaves its coordinates unchanged.
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("5,6,30,20"));

    dialog->HrefEdit->setText(QStringLiteral("ziel.html"));
    dialog->AltEdit->setText(QStringLiteral("Ziel"));
    dialog->NameEdit->setText(QStringLiteral("plan"));
    dialog->OkBtn->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Lines end in CRLF and each area is indented by one space. Width and height come from the
    // loaded picture, and alt and usemap come from the name.
    EXPECT_EQ(dialog->MapHtml,
              QStringLiteral(
                  "<map name=\"plan\">\r\n"
                  " <area shape=\"rect\" coords=\"5,6,30,20\" href=\"ziel.html\" alt=\"Ziel\">\r\n"
                  "</map>\r\n"
                  "<img src=\"bilder/plan.png\" width=\"60\" height=\"40\" alt=\"plan\" usemap=\"#plan\">"));
}

TEST_F(ImageMapDialogTest, CircleRadiusIsRounded) {
    openNew();
    shape(msCircle);
    click(20, 20);
    click(22, 23);
    EXPECT_TRUE(dialog->ShapeFinished());
    // Worked radius: the offset (2, 3) has length √13 ≈ 3.61, rounded to 4.
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("20,20,4"));
    EXPECT_EQ(pixel(20, 20), face());
    // (20, 26) is 6 from the centre, outside radius 4, so the picture shows unchanged.
    EXPECT_EQ(pixel(20, 26), 0xFFFFFFu);
}

// A finished rectangle or circle is filled with the window face colour inside an outline that inverts
// the picture; while it is drawn, the rubber band inverts its whole area.
TEST_F(ImageMapDialogTest, FinishedRectangleAndCircleShowTheFaceColourInsideAnInvertedOutline) {
    openNew();
    // The face colour must differ from white and black so that the fill can be told apart from the
    // picture and from the inverted outline.
    ASSERT_NE(face(), 0xFFFFFFu);
    ASSERT_NE(face(), 0x000000u);
    shape(msRect);
    click(10, 10);
    move(30, 20);
    EXPECT_EQ(pixel(20, 15), 0x000000u) << "rubber band";
    click(30, 20);
    EXPECT_EQ(pixel(20, 15), face());
    EXPECT_EQ(pixel(11, 11), face());
    for (const QPoint& edge : {QPoint(10, 15), QPoint(30, 15), QPoint(20, 10), QPoint(20, 20)})
        EXPECT_EQ(pixel(edge.x(), edge.y()), 0x000000u) << edge.x() << "," << edge.y();
    EXPECT_EQ(pixel(40, 15), 0xFFFFFFu);
    EXPECT_EQ(pixel(20, 25), 0xFFFFFFu);

    // A right click clears the rectangle before the circle is drawn.
    click(5, 5, Qt::RightButton);
    shape(msCircle);
    click(30, 20);
    click(30, 12);
    // The vertical offset 8 gives radius 8.
    ASSERT_EQ(dialog->CoordsEdit->text(), QStringLiteral("30,20,8"));
    EXPECT_EQ(pixel(30, 20), face());
    // (27, 17) is about 4.2 from the centre, well inside the fill.
    EXPECT_EQ(pixel(27, 17), face());
    // The outline crosses the column through the centre near its top and bottom.
    const auto outlineNear = [&](int Y) {
        for (int y = Y - 1; y <= Y + 1; ++y)
            if (pixel(30, y) == 0x000000u) return true;
        return false;
    };
    EXPECT_TRUE(outlineNear(12));
    EXPECT_TRUE(outlineNear(28));
    // 12 above the centre lies outside radius 8.
    EXPECT_EQ(pixel(30, 8), 0xFFFFFFu);
    EXPECT_EQ(pixel(45, 20), 0xFFFFFFu);
}

TEST_F(ImageMapDialogTest, PolygonClosedByDoubleClick) {
    openNew();
    // Polygon is the default shape.
    EXPECT_EQ(dialog->ShapeComboBox->currentText(), QStringLiteral("poly"));
    click(10, 10);
    click(50, 10);
    EXPECT_FALSE(dialog->ShapeFinished());
    doubleClick(50, 30);
    EXPECT_TRUE(dialog->ShapeFinished());
    // The double click adds its point once.
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("10,10,50,10,50,30"));
    // The painted polygon runs back to its first point.
    EXPECT_EQ(pixel(30, 20), 0x000000u);
    // Worked check: the closing edge from (50, 30) to (10, 10) passes through (30, 20), which is
    // inverted. (30, 12) lies inside the triangle but is white, so the polygon is outlined, not
    // filled.
    EXPECT_EQ(pixel(30, 12), 0xFFFFFFu);
}

TEST_F(ImageMapDialogTest, RightClickClearsTheShapeAndItsCoordinates) {
    openNew();
    shape(msRect);
    click(1, 1);
    click(9, 9);
    // The finished rectangle stays selected as row 0.
    ASSERT_EQ(dialog->MapListBox->currentRow(), 0);
    click(5, 5, Qt::RightButton);
    EXPECT_FALSE(dialog->ShapeFinished());
    EXPECT_TRUE(dialog->Coords().isEmpty());
    // The line keeps its shape attribute but loses its coordinates.
    EXPECT_EQ(selectedLine(), QStringLiteral("<area shape=\"rect\" coords=\"\" href=\"\" alt=\"\">"));
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFu);
    // The next clicks start a new shape on the same line.
    click(2, 3);
    click(4, 5);
    // New clicks fill the same list row again.
    EXPECT_EQ(selectedLine(), QStringLiteral("<area shape=\"rect\" coords=\"2,3,4,5\" href=\"\" alt=\"\">"));
}

TEST_F(ImageMapDialogTest, SelectionWithMapAndImageOpensOnIt) {
    // The second area uses the " />" ending; the image claims a size of 1×1.
    dialog->MapHtml = QStringLiteral(
        "<map name=\"m\">\r\n"
        " <area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.html\" alt=\"A\">\r\n"
        " <area shape=\"circle\" coords=\"10,10,5\" href=\"b.html\" alt=\"B\" />\r\n"
        "</map>\r\n<img src=\"bilder/plan.png\" width=\"1\" height=\"1\" alt=\"m\" usemap=\"#m\">");
    ASSERT_TRUE(dialog->FormShow());
    // The src resolves against the document's folder, so no prompt is needed.
    EXPECT_TRUE(prompts.Asked.isEmpty());
    EXPECT_EQ(dialog->NameEdit->text(), QStringLiteral("m"));
    EXPECT_TRUE(dialog->MapChkBox->isChecked());
    EXPECT_TRUE(dialog->ImgChkBox->isChecked());
    // QFileInfo comparison ignores differences in how the two paths are spelled.
    EXPECT_EQ(QFileInfo(dialog->ImageFile()), QFileInfo(picture));
    // Two areas plus "(Neu)".
    EXPECT_EQ(dialog->AreaLines().size(), 3);

    // A line ending in " />" keeps it when edited.
    dialog->MapListBox->setCurrentRow(1);
    EXPECT_EQ(dialog->ShapeComboBox->currentText(), QStringLiteral("circle"));
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("10,10,5"));
    EXPECT_TRUE(dialog->ShapeFinished());
    // Selecting a finished circle draws it, filled with the face colour.
    EXPECT_EQ(pixel(10, 10), face());
    dialog->HrefEdit->setText(QStringLiteral("c.html"));
    // Editing href rewrites the selected line in place, keeping its " />".
    EXPECT_EQ(selectedLine(),
              QStringLiteral("<area shape=\"circle\" coords=\"10,10,5\" href=\"c.html\" alt=\"B\" />"));

    // Delete removes a line and selects the one above; "(Neu)" stays.
    QTest::keyClick(dialog->MapListBox, Qt::Key_Delete);
    // Deleting row 1 selects row 0 and loads its coordinates.
    EXPECT_EQ(dialog->MapListBox->currentRow(), 0);
    EXPECT_EQ(dialog->CoordsEdit->text(), QStringLiteral("1,2,3,4"));
    dialog->MapListBox->setCurrentRow(1);
    // Row 1 is now "(Neu)"; deleting it leaves the list unchanged.
    QTest::keyClick(dialog->MapListBox, Qt::Key_Delete);
    EXPECT_EQ(dialog->AreaLines(),
              QStringList({"<area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.html\" alt=\"A\">", "(Neu)"}));

    // The menu action writes the same result as the OK button. Width and height are rewritten from
    // the real picture, 60×40, not the 1×1 that was read.
    dialog->OkMenu->trigger();
    EXPECT_EQ(
        dialog->MapHtml,
        QStringLiteral("<map name=\"m\">\r\n"
                       " <area shape=\"rect\" coords=\"1,2,3,4\" href=\"a.html\" alt=\"A\">\r\n"
                       "</map>\r\n"
                       "<img src=\"bilder/plan.png\" width=\"60\" height=\"40\" alt=\"m\" usemap=\"#m\">"));
}

TEST_F(ImageMapDialogTest, AreasWithoutMapAskForThePicture) {
    dialog->MapHtml = QStringLiteral("<area shape=\"poly\" coords=\"1,1,5,1,5,5\" href=\"p\" alt=\"P\">");
    prompts.AnswerText(true, picture);
    // Area lines alone carry no image, so the picture is asked for.
    ASSERT_TRUE(dialog->FormShow());
    EXPECT_EQ(prompts.Dialogs.size(), 1);
    // Without map and img elements in the input, both check boxes start off.
    EXPECT_FALSE(dialog->MapChkBox->isChecked());
    EXPECT_FALSE(dialog->ImgChkBox->isChecked());
    EXPECT_TRUE(dialog->NameEdit->text().isEmpty());
    dialog->OkBtn->click();
    // Only the area lines are written, each indented and ending in CRLF.
    EXPECT_EQ(dialog->MapHtml,
              QStringLiteral(" <area shape=\"poly\" coords=\"1,1,5,1,5,5\" href=\"p\" alt=\"P\">\r\n"));
}

TEST_F(ImageMapDialogTest, PictureThatCannotBeLoadedIsReportedInGerman) {
    dialog->MapHtml = QStringLiteral("<map name=\"m\"></map><img src=\"fehlt.png\">");
    // The user gives up when asked for another picture: the dialog closes without a result.
    EXPECT_FALSE(dialog->FormShow());
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_EQ(prompts.Messages()[0], QStringLiteral("Das Bild \"%1\" kann nicht geladen werden.\r\n"
                                                    "Die Datei existiert nicht.")
                                         .arg(dir.filePath(QStringLiteral("fehlt.png"))));
    // Asked records the error message first, then the open-file dialog.
    EXPECT_EQ(prompts.Asked[0].Type, mtError);
    EXPECT_EQ(prompts.Asked[1].Kind, QStringLiteral("open"));

    // Another picture chosen: the img element is written again, with that picture.
    auto second = std::make_unique<TImageMapDialog>(nullptr, document);
    second->MapHtml = dialog->MapHtml;
    // Queues mrOk for the error message, then the picture for the file dialog.
    prompts.Answer(mrOk).AnswerText(true, picture);
    ASSERT_TRUE(second->FormShow());
    // A replacement picture switches the img box on, so the img element is written again.
    EXPECT_TRUE(second->ImgChkBox->isChecked());

    // A file that is no picture.
    QFile junk(dir.filePath(QStringLiteral("kaputt.png")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("kein Bild");
    junk.close();
    // A file that cannot be read as an image fails with a message, and the picture loaded before
    // is kept.
    EXPECT_FALSE(second->LoadBild(junk.fileName()));
    EXPECT_TRUE(prompts.Messages().last().startsWith(QStringLiteral("Das Bild \"") + junk.fileName()));
    EXPECT_EQ(QFileInfo(second->ImageFile()), QFileInfo(picture));
}

TEST_F(ImageMapDialogTest, NoPictureAtOpeningGivesNoResult) {
    EXPECT_FALSE(dialog->Execute());
    // Without a picture answer Execute returns false after exactly one prompt.
    EXPECT_EQ(prompts.Asked.size(), 1);
}
