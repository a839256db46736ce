// The colour dialog without a screen: text in and out, number fields, swatches, field, sample.

#include "html/dlgColorEx.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {
// Scans the list in order and returns the first swatch whose tooltip equals Name exactly, or
// nullptr when none does.
TPaintPanel* swatchNamed(const QList<TPaintPanel*>& Swatches, const QString& Name) {
    for (TPaintPanel* swatch : Swatches)
        if (swatch->toolTip() == Name) return swatch;
    return nullptr;
}

// Gives the centre of a marker shape, so tests can check where a click in the field or on the
// slider put the marker.
QPoint markerCentre(const TMarkerShape* Marker) {
    return Marker->Centre();
}

// Replaces the whole text the way a user would: focus, select all, one backspace, then one key at
// a time. Each keystroke goes through the field's own filtering and clamping, which is why "300"
// ends as "255" and "1x2" as "12".
void typeInto(QLineEdit* Edit, const QString& Text) {
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Backspace);
    QTest::keyClicks(Edit, Text);
}
} // namespace

// A fresh dialog holds black as both current and old colour, white as the other colour, the first
// axis button selected, and the sample in its starting role.
TEST(ColorExDialog, StartsBlackInForegroundMode) {
    TColorExDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Farbe..."));
    EXPECT_EQ(dialog.CurrentColor(), 0u);
    EXPECT_EQ(dialog.OldColor(), 0u);
    EXPECT_EQ(dialog.OtherColor(), 0xFFFFFFu);
    EXPECT_TRUE(dialog.RotRadioBtn->isChecked());
    EXPECT_EQ(dialog.DemoLabel->text(), QStringLiteral("V\r\nG"));
    EXPECT_EQ(dialog.DemoLabel->toolTip(), QStringLiteral("Vordergrund"));
    // 140 named swatches in one group and 16 in the other; indexes below rely on these counts.
    EXPECT_EQ(dialog.W3cSwatches.size(), 140);
    EXPECT_EQ(dialog.VgaSwatches.size(), 16);
    // Swatches in fixed grids inside their group boxes.
    EXPECT_EQ(dialog.VgaSwatches[15]->geometry(), QRect(24 * 7, 24, 20, 20));
    // Worked placement: index 139 at column 1, row 23 of a 15-pixel pitch fits six per row (23 × 6
    // + 1 = 139); VGA index 15 at column 7, row 1 of a 24-pixel pitch fits eight per row.
    EXPECT_EQ(dialog.W3cSwatches[139]->geometry(), QRect(15 * 1, 15 * 23, 13, 13));
    // Swatches sit two levels below their group box, with a container widget in between.
    EXPECT_EQ(dialog.VgaSwatches[15]->parentWidget()->parentWidget(),
              static_cast<QWidget*>(dialog.VgaGroupBox));
    EXPECT_EQ(dialog.W3cSwatches[139]->parentWidget()->parentWidget(),
              static_cast<QWidget*>(dialog.W3cGroupBox));
    // OK is neither default nor auto-default, so QDialog does not press it when Enter is hit in a
    // field.
    EXPECT_FALSE(dialog.OkBtn->isDefault());
    EXPECT_FALSE(dialog.OkBtn->autoDefault());
}

TEST(ColorExDialog, ColorTextCases) {
    // In goes to SetColorText; Out is the expected ColorText; Names is the expected state of the
    // name check box; Hash is whether a leading "#" is kept for later output.
    const struct {
        const char* In;
        const char* Out;
        TColor Color;
        bool Names, Hash;
    } cases[] = {
        {"#1a2b3c", "#1A2B3C", MakeColor(0x1A, 0x2B, 0x3C), false, true},
        {"1a2b3c", "1A2B3C", MakeColor(0x1A, 0x2B, 0x3C), false, false},
        {"teal", "teal", MakeColor(0, 0x80, 0x80), true, true}, // a name keeps the "#" of the start state
        {"Teal", "000000", 0, false, false},
        {"#abc", "#000000", 0, false, true},
        {"", "000000", 0, false, false},
    };
    // Each case gets a new dialog, so the hash flag and name check box start from their defaults
    // every time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.In);
        TColorExDialog dialog;
        dialog.SetColorText(QString::fromLatin1(c.In));
        EXPECT_EQ(dialog.CurrentColor(), c.Color);
        // SetColorText sets the old colour as well as the current one.
        EXPECT_EQ(dialog.OldColor(), c.Color);
        EXPECT_EQ(dialog.UseNamesChkBox->isChecked(), c.Names);
        // Worked cases: "#abc" is not read as a colour, so the result is black but the "#" is kept
        // ("#000000"). "Teal" with a capital is no known name and gives "000000". "teal" gives a
        // colour, turns names on and keeps the "#" of the start state.
        EXPECT_EQ(dialog.Hash(), c.Hash);
        EXPECT_EQ(dialog.ColorText(), QString::fromLatin1(c.Out));
        // This field shows the TColor value as a decimal number.
        EXPECT_EQ(dialog.DelphiEdit->text(), QString::number(c.Color));
        // Reading twice proves ColorText leaves a settled state alone.
        EXPECT_EQ(dialog.ColorText(), QString::fromLatin1(c.Out)) << "reading twice changes nothing";
    }
}

// The dialog must be shown so that focus and key clicks reach the fields.
TEST(ColorExDialog, NumberFieldsClampFilterAndStayInStep) {
    TColorExDialog dialog;
    dialog.show();
    typeInto(dialog.RotEdit, QStringLiteral("300"));
    EXPECT_EQ(dialog.RotEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(255, 0, 0));
    // Pure red on a 0–255 scale gives hue 0 and full saturation and value.
    EXPECT_EQ(dialog.HueEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.SaturationEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(dialog.ValueEdit->text(), QStringLiteral("255"));
    // The "#" comes from the start text "#000000".
    EXPECT_EQ(dialog.HtmlEdit->text(), QStringLiteral("#FF0000"));
    // The decimal field reads 255 for MakeColor(255, 0, 0), so the first component is the lowest
    // byte of TColor.
    EXPECT_EQ(dialog.DelphiEdit->text(), QStringLiteral("255"));

    // The letter is dropped by the field's filter, leaving "12".
    typeInto(dialog.GruenEdit, QStringLiteral("1x2"));
    EXPECT_EQ(dialog.GruenEdit->text(), QStringLiteral("12")) << "only digits get in";
    // Up steps by one: 12 becomes 13.
    QTest::keyClick(dialog.GruenEdit, Qt::Key_Up);
    EXPECT_EQ(dialog.GruenEdit->text(), QStringLiteral("13"));
    // Up at the upper limit 255 leaves the value unchanged, while Down still steps to 254.
    QTest::keyClick(dialog.RotEdit, Qt::Key_Up);
    EXPECT_EQ(dialog.RotEdit->text(), QStringLiteral("255"));
    QTest::keyClick(dialog.RotEdit, Qt::Key_Down);
    EXPECT_EQ(dialog.RotEdit->text(), QStringLiteral("254"));
    // The third component stays 0 through all of these edits.
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(254, 13, 0));

    // Hue, saturation and value drive red, green and blue the other way round.
    typeInto(dialog.SaturationEdit, QStringLiteral("0"));
    // With saturation 0, every component takes the value, which was 254 because 254 was the
    // largest component.
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(254, 254, 254));
    EXPECT_EQ(dialog.BlauEdit->text(), QStringLiteral("254"));
}

TEST(ColorExDialog, SwatchesGiveTheEarlierNameAndUnnamedColoursShowHex) {
    TColorExDialog dialog;
    dialog.show();
    // Names must be on for ColorText to give a colour name.
    QTest::mouseClick(dialog.UseNamesChkBox, Qt::LeftButton);
    ASSERT_TRUE(dialog.UseNamesChkBox->isChecked());
    TPaintPanel* cyan = swatchNamed(dialog.W3cSwatches, QStringLiteral("cyan"));
    TPaintPanel* magenta = swatchNamed(dialog.W3cSwatches, QStringLiteral("magenta"));
    ASSERT_TRUE(cyan && magenta);
    QTest::mouseClick(cyan, Qt::LeftButton);
    // Cyan and aqua are the same colour; ColorText gives the name found earlier, "aqua", even
    // though the clicked swatch is called "cyan". Magenta and fuchsia behave the same way.
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("aqua"));
    QTest::mouseClick(magenta, Qt::LeftButton);
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("fuchsia"));
    // This swatch sits in the 16-colour group; its colour comes back under the name "green".
    QTest::mouseClick(swatchNamed(dialog.VgaSwatches, QStringLiteral("Dunkelgrün")), Qt::LeftButton);
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("green"));

    // 0x008001 has no name, so the field shows hex while the check box is still on.
    typeInto(dialog.BlauEdit, QStringLiteral("1"));
    EXPECT_TRUE(dialog.UseNamesChkBox->isChecked());
    EXPECT_EQ(dialog.HtmlEdit->text(), QStringLiteral("#008001"))
        << "the start text \"#000000\" set the hash";
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("#008001"));
    // Reading ColorText applies the text field, and since "#008001" is no name, names are switched
    // off.
    EXPECT_FALSE(dialog.UseNamesChkBox->isChecked()) << "reading applies the field: a hex text is no name";
}

TEST(ColorExDialog, SampleClickSwapsRolesAndKeepsThePicture) {
    TColorExDialog dialog;
    // The colour is set before show(), so the first painting already uses it.
    dialog.SetColorText(QStringLiteral("#C04000"));
    dialog.show();
    // copy() detaches the image from the dialog's shared bitmap data, so later paints cannot alter
    // the saved picture.
    const QImage before = dialog.DemoBitmap().copy();
    // A left click switches which role is edited. The current colour becomes white from the other
    // slot and #C04000 moves to the other slot; both still paint the same roles, so the picture
    // does not change.
    QTest::mouseClick(dialog.DemoPaintBox, Qt::LeftButton);
    EXPECT_TRUE(dialog.Background());
    EXPECT_EQ(dialog.DemoLabel->text(), QStringLiteral("H\r\nG"));
    EXPECT_EQ(dialog.DemoLabel->toolTip(), QStringLiteral("Hintergrund"));
    EXPECT_EQ(dialog.CurrentColor(), 0xFFFFFFu);
    EXPECT_EQ(dialog.OtherColor(), MakeColor(0xC0, 0x40, 0));
    EXPECT_EQ(dialog.DemoBitmap(), before);

    // The right button exchanges the colours and keeps the mode: now the picture changes.
    QTest::mouseClick(dialog.DemoPaintBox, Qt::RightButton);
    // The right button exchanges the two colours but stays in the background role.
    EXPECT_TRUE(dialog.Background());
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(0xC0, 0x40, 0));
    EXPECT_NE(dialog.DemoBitmap(), before);

    // Back to the foreground role. After the exchange white sits in the other slot, so it becomes
    // current again.
    QTest::mouseClick(dialog.DemoPaintBox, Qt::LeftButton);
    EXPECT_FALSE(dialog.Background());
    EXPECT_EQ(dialog.DemoLabel->text(), QStringLiteral("V\r\nG"));
    EXPECT_EQ(dialog.DemoLabel->toolTip(), QStringLiteral("Vordergrund"));
    EXPECT_EQ(dialog.CurrentColor(), 0xFFFFFFu);
}

TEST(ColorExDialog, FieldAndSliderFollowTheMouse) {
    TColorExDialog dialog;
    // Starting from 0x40 in the first component shows that clicks in the field leave that
    // component alone.
    dialog.SetColorText(QStringLiteral("#400000"));
    dialog.show();
    // Red selected: blue along x, green upward along y, red on the slider.
    QTest::mouseClick(dialog.Image, Qt::LeftButton, {}, QPoint(10, 20));
    // Worked example: x = 10 gives the third component 10, and y = 20 gives the second component
    // 255 − 20 = 235; the first stays 0x40.
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(0x40, 235, 10));
    EXPECT_EQ(markerCentre(dialog.Shape), QPoint(10, 20));
    // The field's pixel under the click is the picked colour, so the picture and the mouse mapping
    // agree.
    EXPECT_EQ(dialog.Bitmap().pixel(10, 20), qRgb(0x40, 235, 10));
    // On the slider, y = 55 gives the first component 255 − 55 = 200.
    QTest::mouseClick(dialog.SelImage, Qt::LeftButton, {}, QPoint(8, 55));
    EXPECT_EQ(dialog.RotEdit->text(), QStringLiteral("200"));
    // The top-left corner of the redrawn field has second component 255 and third 0, next to the
    // new 200.
    EXPECT_EQ(dialog.Bitmap().pixel(0, 0), qRgb(200, 255, 0)) << "field redrawn with the new red";
    EXPECT_EQ(markerCentre(dialog.SelShape).y(), 55);

    // Value selected: hue along x, saturation upward along y.
    dialog.ValueRadioBtn->setChecked(true);
    // (300, −5) is clamped to (255, 0): hue 255 at the right edge, saturation 255 at the top.
    QTest::mouseClick(dialog.Image, Qt::LeftButton, {}, QPoint(300, -5)); // clamped into the field
    EXPECT_EQ(dialog.HueEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(dialog.SaturationEdit->text(), QStringLiteral("255"));
    EXPECT_EQ(markerCentre(dialog.Shape), QPoint(255, 0));
    // The marker outline contrasts with the pixel below it.
    EXPECT_EQ(dialog.Shape->PenColor(), ContrastColor(dialog.CurrentColor()));
}

TEST(ColorExDialog, SystemColourDialogAndHelpAreReplaceable) {
    TColorExDialog dialog;
    dialog.SetColorText(QStringLiteral("#102030"));
    // The starting value differs from the expected one, so the check at 205 proves the hook was
    // called.
    TColor offered = 1;
    // This hook stands in for the system colour dialog. It gets the current colour by reference,
    // and returning true accepts the value written back.
    dialog.ChooseColor = [&](QWidget*, TColor& Color) {
        offered = Color;
        Color = MakeColor(0xAA, 0xBB, 0xCC);
        return true;
    };
    QUrl opened;
    // Records the help address instead of opening it.
    dialog.OpenUrl = [&](const QUrl& Address) { opened = Address; };
    dialog.show();
    QTest::mouseClick(dialog.WinSpeedButton, Qt::LeftButton);
    EXPECT_EQ(offered, MakeColor(0x10, 0x20, 0x30));
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("#AABBCC"));
    // Accepting the system dialog changes the current colour but not the old one.
    EXPECT_EQ(dialog.OldColor(), MakeColor(0x10, 0x20, 0x30));

    // Returning false means cancel; the colour written into the reference must be ignored.
    dialog.ChooseColor = [](QWidget*, TColor& Color) {
        Color = 0x123456;
        return false;
    };
    QTest::mouseClick(dialog.WinSpeedButton, Qt::LeftButton);
    EXPECT_EQ(dialog.ColorText(), QStringLiteral("#AABBCC")) << "cancelled: nothing changes";

    QTest::mouseClick(dialog.HelpSpeedButton, Qt::LeftButton);
    EXPECT_EQ(opened, QUrl(QString::fromLatin1(ColorHelpAddress)));
    EXPECT_TRUE(opened.isValid());
}

TEST(ColorExDialog, ScreenPickerNeedsScreenPixels) {
    // The offscreen platform has no screen to read: the panel says so and ignores the mouse.
    TColorExDialog dialog;
    dialog.SetColorText(QStringLiteral("#102030"));
    dialog.show();
    // With no screen pixels to read, the panel's tooltip reports this.
    EXPECT_TRUE(dialog.ColorPanel->toolTip().contains(QStringLiteral("nicht möglich")));
    QTest::mousePress(dialog.ColorPanel, Qt::LeftButton);
    QTest::mouseRelease(dialog.ColorPanel, Qt::LeftButton);
    // Press and release change nothing, and the field marker stays visible.
    EXPECT_EQ(dialog.CurrentColor(), MakeColor(0x10, 0x20, 0x30));
    EXPECT_TRUE(dialog.Shape->isVisible());
}

namespace {
// Acts on the colour dialog once its modal loop runs, then closes it with OK or Cancel.
void whenColorDialogOpens(const std::function<void(TColorExDialog&)>& Act, bool Accept) {
    // singleShot(0) runs once the event loop spins, which is inside the dialog's modal loop. If no
    // visible colour dialog exists yet, it schedules itself again until one does.
    QTimer::singleShot(0, [=] {
        // Only a visible TColorExDialog among the top-level widgets is acted on; return ends the
        // retries.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = dynamic_cast<TColorExDialog*>(widget); dialog && dialog->isVisible()) {
                Act(*dialog);
                (Accept ? dialog->OkBtn : dialog->CancelBtn)->click();
                return;
            }
        whenColorDialogOpens(Act, Accept);
    });
}
} // namespace

TEST(ColorExDialog, ColourToolStartsFromTheTextAndReturnsTheResultOnOk) {
    // The owner is passed to ExecuteColorDialog and must become the dialog's parent.
    QWidget owner;
    QString text = QStringLiteral("#102030");
    QString seen;
    // This is set up before the call because ExecuteColorDialog blocks in the modal loop until OK
    // or Cancel.
    whenColorDialogOpens(
        [&](TColorExDialog& Dialog) {
            seen = Dialog.HtmlEdit->text();
            EXPECT_EQ(Dialog.parentWidget(), &owner);
            Dialog.DelphiEdit->setText(QString::number(MakeColor(0xAB, 0, 0)));
            // Setting the text alone is not applied here; the field's exit handler is called
            // directly because no focus change happens.
            Dialog.DelphiEditExit();
        },
        true);
    // OK returns true and writes the result into text; the "#" of the start text is kept, giving
    // "#AB0000".
    EXPECT_TRUE(ExecuteColorDialog(&owner, text));
    EXPECT_EQ(seen, QStringLiteral("#102030"));
    EXPECT_EQ(text, QStringLiteral("#AB0000"));

    // On Cancel the edit to "red" is never read and the text keeps its value.
    whenColorDialogOpens([](TColorExDialog& Dialog) { Dialog.HtmlEdit->setText(QStringLiteral("red")); },
                         false);
    EXPECT_FALSE(ExecuteColorDialog(&owner, text));
    EXPECT_EQ(text, QStringLiteral("#AB0000")) << "cancelled: the text stays";
}

TEST(ColorExDialog, ToolsMenuEntryReplacesTheSelectionAsOneUndoStep) {
    TShare share;
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TMainForm form(share);
    form.show();
    form.SynEdit->Document().LoadText(QStringLiteral("color: #1a2b3c;"));
    // Selects 7 characters from offset 7, exactly "#1a2b3c" after "color: ".
    form.SynEdit->SetSelection(7, 7);
    QString seen;
    whenColorDialogOpens([&](TColorExDialog& Dialog) { seen = Dialog.HtmlEdit->text(); }, true);
    form.MenuItem(QStringLiteral("ColorMenu"))->trigger();
    EXPECT_EQ(seen, QStringLiteral("#1A2B3C")) << "the selection is the start colour";
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("color: #1A2B3C;"));
    // The caret lands after the replacement: 7 + 7 = 14.
    EXPECT_EQ(form.SynEdit->SelStart(), 14);

    // The caret goes to the end of the 15-character text with no selection, so the picked name is
    // appended there.
    form.SynEdit->SetSelStart(15);
    whenColorDialogOpens(
        [&](TColorExDialog& Dialog) {
            // Names are switched on first so that the teal swatch yields the word "teal".
            Dialog.UseNamesChkBox->click();
            QTest::mouseClick(swatchNamed(Dialog.W3cSwatches, QStringLiteral("teal")), Qt::LeftButton);
        },
        true);
    form.MenuItem(QStringLiteral("ColorMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("color: #1A2B3C;teal"));
    // One undo removes the whole insertion.
    form.SynEdit->undo();
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("color: #1A2B3C;"));

    // Cancel leaves the editor text unchanged.
    whenColorDialogOpens([](TColorExDialog&) {}, false);
    form.MenuItem(QStringLiteral("ColorMenu"))->trigger();
    EXPECT_EQ(form.SynEdit->Document().Text(), QStringLiteral("color: #1A2B3C;"))
        << "cancelled: nothing inserted";
    EXPECT_TRUE(prompts.Asked.isEmpty());
}
