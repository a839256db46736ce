/*
 * Drives the page setup dialog in-process and checks what LoadSettings shows and what
 * StoreSettings writes back into a TSynEditPrint job. Each test starts from a job filled by
 * InitPrintJob and loaded into a fresh dialog, then edits widgets, triggers actions or clicks
 * buttons and compares widget text or the stored job. Messages are read from the scripted prompts'
 * Asked list, and the font and colour pickers are replaced by lambdas, so no test waits on a real
 * dialog. Tests that need real focus changes call show first.
 */
#include "printing/dlgPageSetup.h"
#include "printing/uPrintManager.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {
class PageSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPrintJob(job);
        // Every test starts from the loaded default job, the values FreshStartShowsTheDefaults
        // checks.
        dialog.LoadSettings(job);
    }
    // Shows the dialog and makes it the active window, so that focus changes are real.
    void show() {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    void focus(QWidget* W) {
        W->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    QStringList marginTexts() const {
        QStringList texts;
        // This order fixes the positions in the expected strings: left, right, top, bottom,
        // gutter, header, footer, header/footer internal margin and the two text indents.
        for (QLineEdit* e :
             {dialog.EditLeft, dialog.EditRight, dialog.EditTop, dialog.EditBottom, dialog.EditGutter,
              dialog.EditHeader, dialog.EditFooter, dialog.EditHFInternalMargin, dialog.EditLeftHFTextIndent,
              dialog.EditRightHFTextIndent})
            texts << e->text();
        return texts;
    }
    QList<QAction*> actions() const {
        // The nine commands; enabledActions gives 9 when all are on and 0 when all are off.
        return {dialog.PageNumCmd, dialog.PagesCmd, dialog.TimeCmd,   dialog.DateCmd,     dialog.TitleCmd,
                dialog.FontCmd,    dialog.BoldCmd,  dialog.ItalicCmd, dialog.UnderlineCmd};
    }
    int enabledActions() const {
        int n = 0;
        for (QAction* a : actions())
            n += a->isEnabled();
        return n;
    }

    // Declared before the dialog, so prompts and scope are built before it and destroyed after it;
    // tests read prompts.Asked to see which messages the dialog raised.
    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
    TSynEditPrint job;
    TPageSetupDialog dialog;
};

using M = TSynEditPrintMargins;
} // namespace

TEST_F(PageSetupTest, FreshStartShowsTheDefaults) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Seiteneinstellungen..."));
    EXPECT_EQ(dialog.CBUnits->currentText(), QStringLiteral("mm"));
    // Texts use a decimal comma: 0,5 is an internal margin of half a millimetre.
    EXPECT_EQ(marginTexts(), QString("25 15 25 25 0 15 15 0,5 2 2").split(' '));
    EXPECT_EQ(dialog.REHeaderCenter->toPlainText(), QStringLiteral("$TITLE$"));
    EXPECT_EQ(dialog.REFooterCenter->toPlainText(), QStringLiteral("Seite $PAGENUM$ von $PAGECOUNT$"));
    for (QTextEdit* e :
         {dialog.REHeaderLeft, dialog.REHeaderRight, dialog.REFooterLeft, dialog.REFooterRight})
        EXPECT_TRUE(e->toPlainText().isEmpty()) << e->objectName().toStdString();
    for (QCheckBox* b :
         {dialog.CBHeaderLine, dialog.CBHeaderBox, dialog.CBHeaderShadow, dialog.CBFooterLine,
          dialog.CBFooterBox, dialog.CBFooterShadow, dialog.CBHeaderMirror, dialog.CBFooterMirror,
          dialog.CBMirrorMargins, dialog.CBLineNumbers, dialog.CBLineNumbersInMargin, dialog.CBColors})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(dialog.CBHighlight->isChecked());
    EXPECT_TRUE(dialog.CBWrap->isChecked());
    EXPECT_EQ(dialog.PBHeaderLine->Color(), QColor(Qt::black));
    EXPECT_EQ(dialog.PBFooterShadow->Color(), QColor(192, 192, 192));
    // The header's font is Arial 10 in the field too.
    const QFont font = dialog.REHeaderCenter->document()->begin().charFormat().font();
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_EQ(font.pointSize(), 10);
    // Storing the untouched dialog gives the same job back.
    TSynEditPrint stored;
    // Storing into a separate job lets the dialog's output be compared field by field with the job
    // that was loaded.
    dialog.StoreSettings(stored);
    EXPECT_EQ(stored.Margins, job.Margins);
    EXPECT_EQ(stored.Header, job.Header);
    EXPECT_EQ(stored.Footer, job.Footer);
    EXPECT_TRUE(prompts.Asked.isEmpty());
}

TEST_F(PageSetupTest, UnitsConvertTheShownNumbersNotTheMargins) {
    dialog.CBUnits->setCurrentIndex(usCM);
    // 25 mm shows as 2,5 cm, and the 0,5 mm internal margin as 0,05.
    EXPECT_EQ(dialog.EditLeft->text(), QStringLiteral("2,5"));
    EXPECT_EQ(dialog.EditHFInternalMargin->text(), QStringLiteral("0,05"));
    dialog.CBUnits->setCurrentIndex(usInch);
    // 25 / 25,4 = 0,98425 inches, so only a prefix is compared; in thousandths that is 984,25.
    EXPECT_TRUE(dialog.EditLeft->text().startsWith(QStringLiteral("0,984")))
        << dialog.EditLeft->text().toStdString();
    dialog.CBUnits->setCurrentIndex(muThousandthsOfInches);
    EXPECT_TRUE(dialog.EditLeft->text().startsWith(QStringLiteral("984,25")))
        << dialog.EditLeft->text().toStdString();
    dialog.CBUnits->setCurrentIndex(usMM);
    // Back in mm every field shows its starting text, so the cm and inch round trips lost nothing.
    EXPECT_EQ(marginTexts(), QString("25 15 25 25 0 15 15 0,5 2 2").split(' '));

    // Closed with cm: the margins stay where they were; reopened, switching to mm shows 25 again.
    dialog.CBUnits->setCurrentIndex(usCM);
    dialog.EditLeft->setText(QStringLiteral("3"));
    dialog.StoreSettings(job);
    EXPECT_EQ(job.Margins.UnitSystem, usCM);
    // 3 typed in cm is stored as 30 mm; the untouched top stays at 25 mm.
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mLeft), 30);
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mTop), 25);
    TPageSetupDialog again;
    again.LoadSettings(job);
    EXPECT_EQ(again.CBUnits->currentText(), QStringLiteral("cm"));
    // The reloaded dialog opens in the stored unit: 30 mm shows as 3 and 25 mm as 2,5.
    EXPECT_EQ(again.EditLeft->text(), QStringLiteral("3"));
    EXPECT_EQ(again.EditTop->text(), QStringLiteral("2,5"));
    again.CBUnits->setCurrentIndex(usMM);
    EXPECT_EQ(again.EditLeft->text(), QStringLiteral("30"));
    EXPECT_EQ(again.EditTop->text(), QStringLiteral("25"));
    EXPECT_TRUE(prompts.Asked.isEmpty());
}

TEST_F(PageSetupTest, InvalidNumberOnOkKeepsThatFieldAndTheRestButStoresEverythingElse) {
    dialog.EditLeft->setText(QStringLiteral("30"));
    dialog.EditRight->setText(QStringLiteral(" 12,5 "));
    dialog.EditTop->setText(QStringLiteral("abc"));
    dialog.EditBottom->setText(QStringLiteral("40"));
    dialog.EditHFInternalMargin->setText(QStringLiteral("1"));
    // With the combo's signals blocked the unit changes without converting the fields, so the
    // typed numbers are read as centimetres when storing.
    dialog.CBUnits->blockSignals(true);
    dialog.CBUnits->setCurrentIndex(usCM); // chosen, but the fields still hold what was typed
    dialog.CBUnits->blockSignals(false);
    dialog.CBMirrorMargins->setChecked(true);
    dialog.CBLineNumbers->setChecked(true);
    dialog.REHeaderLeft->setPlainText(QStringLiteral("links oben"));
    dialog.StoreSettings(job);

    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text, QStringLiteral("Invalid number!"));
    EXPECT_EQ(prompts.Asked[0].Type, mtError);
    EXPECT_EQ(job.Margins.UnitSystem, usCM);
    // 30 cm is 300 mm, and the trimmed " 12,5 " gives 125 mm.
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mLeft), 300); // read in cm
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mRight), 125);
    // Top does not parse and keeps 25 mm; bottom and the internal margin come after it and keep
    // their old values although 40 and 1 were typed, yet the checkboxes and header text are still
    // stored.
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mTop), 25);
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mBottom), 25);
    EXPECT_DOUBLE_EQ(job.Margins.Millimetres(M::mHFInternalMargin), 0.5);
    EXPECT_TRUE(job.Margins.MirrorMargins);
    EXPECT_TRUE(job.LineNumbers);
    // Two items: the new left text and the default centred $TITLE$, left first.
    ASSERT_EQ(job.Header.Count(), 2);
    EXPECT_EQ(job.Header.Item(0).Text, QStringLiteral("links oben"));
    EXPECT_EQ(job.Header.Item(0).Alignment, taLeftJustify);
    EXPECT_EQ(job.Header.Item(1).Text, QStringLiteral("$TITLE$"));
}

TEST_F(PageSetupTest, InvalidNumberWhileSwitchingUnitsTakesTheFocusAndKeepsTheOldValue) {
    show();
    dialog.EditTop->setText(QStringLiteral("abc"));
    dialog.EditLeft->setText(QStringLiteral("20"));
    // Focus starts on another field, so the move to EditTop shows the dialog took it.
    focus(dialog.EditRight);
    dialog.CBUnits->setCurrentIndex(usCM);
    EXPECT_EQ(prompts.Messages(), QStringList{QStringLiteral("Invalid number!")});
    EXPECT_EQ(QApplication::focusWidget(), dialog.EditTop);
    // 20 mm converts to 2 cm.
    EXPECT_EQ(dialog.EditLeft->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.EditTop->text(), QStringLiteral("2,5")); // the value it had before, in cm
}

TEST_F(PageSetupTest, HeaderAndFooterItemsSurviveTheRoundTripWithTheirFonts) {
    QFont bold(QStringLiteral("Arial"), 12);
    bold.setBold(true);
    QFont italic(QStringLiteral("Courier New"), 8);
    italic.setItalic(true);
    job.Header.Clear();
    job.Header.Add(QStringLiteral("$TITLE$"), bold, taLeftJustify, 1);
    job.Header.Add(QStringLiteral("$DATE$"), italic, taRightJustify, 1);
    job.Header.Add(QString(), job.Header.DefaultFont, taLeftJustify, 2);
    job.Header.Add(QStringLiteral("unten links"), job.Header.DefaultFont, taLeftJustify, 3);
    job.Footer.Clear();
    job.Footer.Add(QStringLiteral("Fuß"), italic, taCenter, 4); // a gap before it closes on loading
    job.Header.FrameTypes = ftLine | ftShaded;
    job.Footer.FrameTypes = ftBox;
    job.Header.ShadedColor = QColor(10, 20, 30);
    job.Footer.MirrorPosition = true;
    dialog.LoadSettings(job);
    EXPECT_EQ(dialog.REHeaderLeft->toPlainText(), QStringLiteral("$TITLE$\n\nunten links"));
    EXPECT_EQ(dialog.REHeaderRight->toPlainText(), QStringLiteral("$DATE$"));
    EXPECT_TRUE(dialog.REHeaderCenter->toPlainText().isEmpty());
    EXPECT_TRUE(dialog.CBHeaderLine->isChecked() && dialog.CBHeaderShadow->isChecked());
    EXPECT_FALSE(dialog.CBHeaderBox->isChecked());
    EXPECT_TRUE(dialog.CBFooterBox->isChecked() && dialog.CBFooterMirror->isChecked());
    EXPECT_EQ(dialog.PBHeaderShadow->Color(), QColor(10, 20, 30));

    TSynEditPrint stored;
    dialog.StoreSettings(stored);
    // Four items: the empty centre field gives none, but the empty line inside the left field
    // does.
    ASSERT_EQ(stored.Header.Count(), 4);
    // Items come back field by field, the three left lines first and then the right one, so the
    // date is item 3.
    const THeaderFooterItem& title = stored.Header.Item(0);
    EXPECT_EQ(title.Text, QStringLiteral("$TITLE$"));
    EXPECT_TRUE(title.Font.bold());
    EXPECT_EQ(title.Font.pointSize(), 12);
    EXPECT_EQ(title.LineNumber, 1);
    EXPECT_EQ(stored.Header.Item(1).Text, QString()); // an empty line is an item too
    EXPECT_EQ(stored.Header.Item(1).LineNumber, 2);
    EXPECT_EQ(stored.Header.Item(2).LineNumber, 3);
    const THeaderFooterItem& date = stored.Header.Item(3);
    EXPECT_EQ(date.Text, QStringLiteral("$DATE$"));
    EXPECT_EQ(date.Alignment, taRightJustify);
    EXPECT_EQ(date.LineNumber, 1);
    EXPECT_TRUE(date.Font.italic());
    EXPECT_EQ(date.Font.family(), QStringLiteral("Courier New"));
    ASSERT_EQ(stored.Footer.Count(), 1);
    EXPECT_EQ(stored.Footer.Item(0).LineNumber, 1);
    EXPECT_EQ(stored.Header.FrameTypes, ftLine | ftShaded);
    EXPECT_EQ(stored.Footer.FrameTypes, TFrameTypes(ftBox));
    EXPECT_EQ(stored.Header.ShadedColor, QColor(10, 20, 30));
    EXPECT_TRUE(stored.Footer.MirrorPosition);
    // The job itself was not touched by loading it.
    EXPECT_EQ(job.Footer.Item(0).LineNumber, 4);
}

TEST_F(PageSetupTest, ActionsAreEnabledExactlyWhileAFieldHasTheFocus) {
    show();
    // The dialog opens on the margins tab, and the commands already aim at the upper left field
    // before any field had focus.
    EXPECT_EQ(dialog.PageControl->currentWidget(), dialog.MarginsTS);
    EXPECT_EQ(dialog.CurrentEdit(), dialog.REHeaderLeft);
    EXPECT_EQ(enabledActions(), 0);
    dialog.PageControl->setCurrentWidget(dialog.HeaderFooterTS);
    QApplication::processEvents();
    // Showing the header and footer tab alone enables nothing; a field must get focus.
    EXPECT_EQ(enabledActions(), 0);
    for (QTextEdit* field : {dialog.REFooterRight, dialog.REHeaderCenter}) {
        focus(field);
        EXPECT_EQ(dialog.CurrentEdit(), field);
        EXPECT_EQ(enabledActions(), 9);
    }
    const QList<QWidget*> others{dialog.CBFooterLine, dialog.HeaderLineColorBtn, dialog.CBHeaderLine,
                                 dialog.OkBtn};
    // A checkbox, a colour button or OK each switch all commands off but leave CurrentEdit on the
    // last field.
    for (QWidget* other : others) {
        focus(dialog.REHeaderLeft);
        ASSERT_EQ(enabledActions(), 9);
        focus(other);
        EXPECT_EQ(enabledActions(), 0) << other->objectName().toStdString();
        EXPECT_EQ(dialog.CurrentEdit(), dialog.REHeaderLeft); // still the field the commands go to
    }
    focus(dialog.REHeaderLeft);
    // Leaving the tab with a field focused disables the commands again.
    dialog.PageControl->setCurrentWidget(dialog.MarginsTS);
    QApplication::processEvents();
    EXPECT_EQ(enabledActions(), 0);
}

TEST_F(PageSetupTest, MacroButtonsAndLineFormatsWorkOnTheCurrentField) {
    show();
    dialog.PageControl->setCurrentWidget(dialog.HeaderFooterTS);
    QTextEdit* field = dialog.REHeaderCenter;
    focus(field);
    // Replace the selected "TITLE" part by the page number; then insert more at the caret.
    QTextCursor c = field->textCursor();
    c.setPosition(0);
    // Positions 0 to 7 select all seven characters of $TITLE$, so the page number macro replaces
    // it and the count macro follows at the caret.
    c.setPosition(7, QTextCursor::KeepAnchor);
    field->setTextCursor(c);
    dialog.PageNumCmd->trigger();
    dialog.PagesCmd->trigger();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("$PAGENUM$$PAGECOUNT$"));
    // Typed keys and macros go to the same caret and build the second line.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("am "));
    dialog.DateCmd->trigger();
    QTest::keyClick(field, Qt::Key_Space);
    dialog.TimeCmd->trigger();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("$PAGENUM$$PAGECOUNT$\nam $DATE$ $TIME$"));
    // CurrentLine counts from 0, so 1 is the second line.
    EXPECT_EQ(dialog.CurrentLine(), 1);

    // Bold works on the whole caret line and gives the caret back where it was.
    c = field->textCursor();
    c.setPosition(field->document()->findBlockByNumber(1).position() + 2);
    field->setTextCursor(c);
    dialog.BoldCmd->trigger();
    EXPECT_EQ(field->textCursor().position(), c.position());
    EXPECT_FALSE(field->textCursor().hasSelection());
    dialog.UnderlineCmd->trigger();
    TSynEditPrint stored;
    dialog.StoreSettings(stored);
    ASSERT_EQ(stored.Header.Count(), 2);
    EXPECT_FALSE(stored.Header.Item(0).Font.bold());
    EXPECT_TRUE(stored.Header.Item(1).Font.bold());
    EXPECT_TRUE(stored.Header.Item(1).Font.underline());
    EXPECT_FALSE(stored.Header.Item(1).Font.italic());
    // Toggled again: bold goes, the rest stays.
    dialog.BoldCmd->trigger();
    dialog.ItalicCmd->trigger();
    dialog.StoreSettings(stored);
    EXPECT_FALSE(stored.Header.Item(1).Font.bold());
    EXPECT_TRUE(stored.Header.Item(1).Font.italic());

    // The font dialog starts from the line's font; cancelling changes nothing.
    QFont offered;
    bool accept = false;
    // The hook gets the line's current font, overwrites it and returns accept; the new font is
    // kept only when accept is true.
    dialog.FontDialog = [&](QFont& Font) {
        offered = Font;
        Font = QFont(QStringLiteral("Courier New"), 14);
        return accept;
    };
    dialog.FontCmd->trigger();
    EXPECT_TRUE(offered.italic());
    EXPECT_EQ(offered.family(), QStringLiteral("Arial"));
    dialog.StoreSettings(stored);
    EXPECT_EQ(stored.Header.Item(1).Font.family(), QStringLiteral("Arial"));
    accept = true;
    dialog.FontCmd->trigger();
    dialog.StoreSettings(stored);
    EXPECT_EQ(stored.Header.Item(1).Font.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(stored.Header.Item(1).Font.pointSize(), 14);
    EXPECT_EQ(stored.Header.Item(0).Font.pointSize(), 10); // the other line keeps its font
}

TEST_F(PageSetupTest, ColourButtonsPresetTheDialogAndSetTheSwatch) {
    QColor offered;
    QColor answer = Qt::red;
    bool accept = true;
    // The hook sees the swatch's current colour; when it returns false the swatch keeps it.
    dialog.ColorDialog = [&](QColor& Color) {
        offered = Color;
        Color = answer;
        return accept;
    };
    dialog.HeaderLineColorBtn->click();
    EXPECT_EQ(offered, QColor(Qt::black));
    EXPECT_EQ(dialog.PBHeaderLine->Color(), QColor(Qt::red));
    accept = false;
    dialog.FooterShadowColorBtn->click();
    EXPECT_EQ(offered, QColor(192, 192, 192));
    EXPECT_EQ(dialog.PBFooterShadow->Color(), QColor(192, 192, 192));
    accept = true;
    answer = QColor(0, 0, 200);
    // Both remaining buttons accept 0,0,200, which goes to the header shadow and footer line; the
    // footer shadow stays grey after the rejected pick.
    dialog.HeaderShadowColorBtn->click();
    dialog.FooterLineColorBtn->click();
    dialog.StoreSettings(job);
    EXPECT_EQ(job.Header.LineColor, QColor(Qt::red));
    EXPECT_EQ(job.Header.ShadedColor, QColor(0, 0, 200));
    EXPECT_EQ(job.Footer.LineColor, QColor(0, 0, 200));
    EXPECT_EQ(job.Footer.ShadedColor, QColor(192, 192, 192));
}
