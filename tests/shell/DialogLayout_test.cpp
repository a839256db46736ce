// Every dialog of the program and the main window's status bar, at the normal font and at a large one:
// the text of each label, button, check box, radio button and group box title fits the room its
// control gives it, measured with the control's own font metrics.

#include "html/dlgColorEx.h"
#include "html/dlgHtmlFrame.h"
#include "html/dlgImageMap.h"
#include "html/dlgMetaTag.h"
#include "html/frmCharMap.h"
#include "printing/dlgPageSetup.h"
#include "printing/dlgPrintPreview.h"
#include "scripting/ScriptCalls.h"
#include "scripting/dlgRadio.h"
#include "search/dlgSearch.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "tools/dlgDirList.h"
#include "tools/dlgProcList.h"
#include "tools/frmLineal.h"
#include "ui/ElidedLabel.h"
#include "ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The text as drawn: a single "&" marks the mnemonic and is not shown, "&&" shows one "&".
QString shownText(QString Text, bool Mnemonic) {
    // Only texts with a mnemonic lose their ampersands; labels pass whether they have a buddy, so
    // a buddy-less label's "&" stays in the measured text.
    if (!Mnemonic) return Text;
    // "&&" is parked as QChar(1) so the next line's removal of every single "&" leaves it alone,
    // then it becomes one "&" again. Trace: "A&&B &C" becomes "A\1B &C", then "A\1B C", then "A&B
    // C".
    Text.replace(QLatin1String("&&"), QString(QChar(1)));
    Text.remove(QLatin1Char('&'));
    return Text.replace(QChar(1), QLatin1Char('&'));
}

// Width and height the lines of Text need in Font.
QSize textSize(const QFont& Font, const QString& Text) {
    const QFontMetrics fm(Font);
    // Carriage returns are dropped so "\r\n" breaks count once, and each line is measured on its
    // own.
    const QStringList lines = QString(Text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // The width is the widest line. The height is one font height plus one line spacing per
    // further line: three lines at height 16 and spacing 18 need 16 + 2*18 = 52.
    return {width, fm.height() + (int(lines.size()) - 1) * fm.lineSpacing()};
}

// Builds the failure text from the class name, object name, text, needed size and available size.
QString describe(const QWidget* W, const QString& Text, QSize Need, QSize Room) {
    return QStringLiteral("%1 %2 \"%3\": braucht %4x%5, hat %6x%7")
        .arg(QString::fromLatin1(W->metaObject()->className()), W->objectName(), Text)
        .arg(Need.width())
        .arg(Need.height())
        .arg(Room.width())
        .arg(Room.height());
}

// Too wide or too tall both count as clipped. The QSet drops a message already seen on an earlier
// pass over another tab page.
void checkFits(const QWidget* W, const QString& Text, QSize Need, QSize Room, QSet<QString>& Clipped) {
    if (Need.width() > Room.width() || Need.height() > Room.height())
        Clipped << describe(W, Text, Need, Room);
}

// The room a button's text has: inside its frame, beside its indicator, icon or menu arrow.
QSize buttonTextRoom(const QAbstractButton* B) {
    // The option is filled as for painting, so the style's sub-element rectangles match where it
    // draws the text.
    QStyleOptionButton opt;
    opt.initFrom(B);
    opt.rect = B->rect();
    opt.text = B->text();
    opt.icon = B->icon();
    opt.iconSize = B->iconSize();
    QStyle* style = B->style();
    QRect room;
    if (qobject_cast<const QCheckBox*>(B)) {
        room = style->subElementRect(QStyle::SE_CheckBoxContents, &opt, B);
    } else if (qobject_cast<const QRadioButton*>(B)) {
        room = style->subElementRect(QStyle::SE_RadioButtonContents, &opt, B);
    } else if (const auto* push = qobject_cast<const QPushButton*>(B)) {
        room = style->subElementRect(QStyle::SE_PushButtonContents, &opt, B);
        // A push button with a menu draws its arrow inside the contents rectangle, so the arrow's
        // width is taken off the right.
        if (push->menu())
            room.setRight(room.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, B));
    } else {
        // Any other button gets its whole rectangle minus the default frame width on each side.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, B);
        room = B->rect().adjusted(frame, frame, -frame, -frame);
        // In MenuButtonPopup mode the arrow part on the right is taken off as well.
        if (const auto* tool = qobject_cast<const QToolButton*>(B);
            tool && tool->popupMode() == QToolButton::MenuButtonPopup)
            room.setRight(room.right() - style->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, B));
    }
    QSize size = room.size();
    // An icon sits beside the text, so its width plus 4 pixels is taken off the width.
    if (!B->icon().isNull()) size.rwidth() -= B->iconSize().width() + 4;
    return size;
}

void checkWidget(QWidget* W, QSet<QString>& Clipped) {
    // The else-if chain judges each widget by the first branch it matches, so an elided label
    // never reaches the plain QLabel rules below.
    if (auto* elided = dynamic_cast<TElidedLabel*>(W)) {
        // Made for texts of any length: what it draws fits, ending in "…" when the text is longer.
        const QString shown = elided->ShownText();
        const QSize room = elided->contentsRect().size();
        checkFits(elided, shown, textSize(elided->font(), shown), room, Clipped);
        // A shortened text must end in U+2026. If it does not, it is reported with an empty needed
        // size and the suffix " ohne …".
        if (shown != elided->text() && !shown.endsWith(QChar(0x2026)))
            Clipped << describe(elided, elided->text(), {}, room) + QStringLiteral(" ohne …");
    } else if (auto* label = qobject_cast<QLabel*>(W)) {
        // Rich text is skipped because its drawn size is not the font width of the raw string. An
        // AutoText label counts as rich when Qt::mightBeRichText says so.
        if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            return;
        // The margin is taken off on both sides in both directions, while the indent is taken off
        // only the width and only when positive. Margin 3 and indent 5 on a 100x20 contents
        // rectangle leave 89x14.
        const int margin = 2 * label->margin();
        QSize room = label->contentsRect().size() - QSize(margin + std::max(label->indent(), 0), margin);
        // A wrapping label cannot be too wide, only too tall: its height for its current width
        // must not exceed its height.
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height())
                Clipped << describe(label, label->text(), {label->width(), need}, label->size());
            return;
        }
        // A label draws "&" as a mnemonic only when it has a buddy, so only then are single
        // ampersands dropped.
        const QString text = shownText(label->text(), label->buddy() != nullptr);
        checkFits(label, text, textSize(label->font(), text), room, Clipped);
    } else if (auto* button = qobject_cast<QAbstractButton*>(W)) {
        if (button->text().isEmpty()) return;
        // Icon-only tool buttons do not draw their text, so the text is not measured.
        if (auto* tool = qobject_cast<QToolButton*>(button);
            tool && !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const QString text = shownText(button->text(), true);
        QSize need = textSize(button->font(), text);
        QSize room = buttonTextRoom(button);
        // With an icon, the height limit is the whole button height instead of the contents
        // rectangle's.
        if (!button->icon().isNull()) room.rheight() = button->height();
        checkFits(button, text, need, room, Clipped);
    } else if (auto* box = qobject_cast<QGroupBox*>(W)) {
        if (box->title().isEmpty()) return;
        // The option is built as for painting, so subControlRect returns the title rectangle where
        // the style draws it.
        QStyleOptionGroupBox opt;
        opt.initFrom(box);
        opt.rect = box->rect();
        opt.text = box->title();
        opt.textAlignment = box->alignment();
        opt.lineWidth = 1;
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (box->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        // For a checkable box the check box rectangle is joined to the title rectangle, so the
        // room starts at the indicator.
        if (box->isCheckable())
            label |=
                box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxCheckBox, box);
        const QString text = shownText(box->title(), true);
        const QSize need = textSize(box->font(), text);
        // The title has the box's width beside its left edge, and no less than its own height.
        const QSize room(box->width() - std::max(label.left(), 0) - (label.width() - need.width()),
                         std::max(label.height(), 0));
        checkFits(box, text, need, room, Clipped);
    }
}

// Every clipped text of Window, on every page of its tab widgets.
QStringList clippedTexts(QWidget* Window) {
    QSet<QString> clipped;
    auto checkVisible = [&] {
        // Posted layout and show events run first, so the geometry is current before measuring.
        QApplication::processEvents();
        // isVisibleTo(Window) skips controls hidden within the window and pages not on top.
        for (QWidget* w : Window->findChildren<QWidget*>())
            if (w->isVisibleTo(Window)) checkWidget(w, clipped);
    };
    // The first pass sees every tab widget at its current page. The loop then visits each visible
    // page of each tab widget.
    checkVisible();
    for (QTabWidget* tabs : Window->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i)) {
                tabs->setCurrentIndex(i);
                checkVisible();
            }
        // The page is restored, so later tab widgets are measured with this one as it was.
        tabs->setCurrentIndex(current);
    }
    // Sorted so failure output is stable between runs.
    QStringList result(clipped.begin(), clipped.end());
    result.sort();
    return result;
}

// One window under test: a name for the trace and a factory that builds a fresh window for each
// run.
struct RWindowCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

// Only the mode is set; the other search options keep their defaults.
std::unique_ptr<QWidget> searchDialog(TSearchMode Mode) {
    auto dialog = std::make_unique<TSearchDialog>();
    TSearchOptions options;
    options.Mode = Mode;
    dialog->SetOptions(options);
    return dialog;
}

const RWindowCase windowCases[] = {
    {"Suchen", [] { return searchDialog(smSearch); }},
    {"Ersetzen", [] { return searchDialog(smReplace); }},
    {"InDateienSuchen", [] { return searchDialog(smFilesSearch); }},
    {"InDateienErsetzen", [] { return searchDialog(smFilesReplace); }},
    {"Farbe", [] { return std::make_unique<TColorExDialog>(); }},
    {"HtmlGeruest", [] { return std::make_unique<THtmlFrameDialog>(); }},
    {"MetaAngabe", [] { return std::make_unique<TMetaTagDialog>(); }},
    {"ImageMap", [] { return std::make_unique<TImageMapDialog>(); }},
    {"Zeichentabelle", [] { return std::make_unique<TCharMapForm>(); }},
    {"Seiteneinstellungen", [] { return std::make_unique<TPageSetupDialog>(); }},
    {"Druckvorschau", [] { return std::make_unique<TPrintPreviewDialog>(); }},
    {"VerzeichnisListing", [] { return std::make_unique<TDirListDialog>(); }},
    {"ProzedurenListe", [] { return std::make_unique<TProcListDialog>(nullptr); }},
    {"Lineal", [] { return std::make_unique<TLinealForm>(); }},
    {"Auswahl",
     [] {
         auto dialog = std::make_unique<TRadioDialog>(nullptr);
         // Three items split by "\r\n" and carrying their shortcut text, which gives the radio
         // buttons long captions.
         dialog->SetItems(QStringLiteral("Fett (Strg+B)\r\nKursiv (Strg+I)\r\nUnterstrichen (Strg+U)"));
         return dialog;
     }},
    {"SkriptLaeuft",
     [] {
         auto window = std::make_unique<TScriptStopWindow>(nullptr);
         // A long name without spaces, so it cannot break across lines.
         window->SetScriptName(QStringLiteral("ErsetzeAlleUmlauteImGanzenDokument"));
         return window;
     }},
};

// Point size of the application font: 0 keeps the normal one.
class DialogLayoutTest : public ::testing::TestWithParam<int> {
protected:
    // The application font is set before any window is built, so the windows of this test use it.
    void SetUp() override {
        FNormalFont = QApplication::font();
        if (GetParam() > 0) {
            QFont large = FNormalFont;
            large.setPointSize(GetParam());
            QApplication::setFont(large);
        }
    }
    // Restores the normal font so the next parameter starts from it.
    void TearDown() override { QApplication::setFont(FNormalFont); }

private:
    QFont FNormalFont;
};

} // namespace

TEST_P(DialogLayoutTest, EveryTextOfEveryDialogFits) {
    for (const RWindowCase& c : windowCases) {
        // The trace names the window in every failure inside the loop.
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window = c.make();
        // Shown so the layouts give its widgets their real geometry before measuring.
        window->show();
        const QStringList clipped = clippedTexts(window.get());
        EXPECT_TRUE(clipped.isEmpty())
            << c.name << ":\n  " << clipped.join(QStringLiteral("\n  ")).toStdString();
        window->hide();
    }
}

TEST_P(DialogLayoutTest, StatusBarShowsTheLongestPanelTexts) {
    TScriptedPrompts prompts;
    // Declared before share and form, so the scope outlives the form that runs under it.
    TScopedPrompts scope(prompts);
    TShare share;
    TMainForm form(share);
    form.show();
    QApplication::processEvents();
    // A caret on line 9999999 in column 1234567 of a long line, a selection far into a big file.
    const QStringList longest{QString::asprintf("%6d:%3d", 9999999, 1234567),
                              QString::asprintf("%d - %d", 531009450, 123456789),
                              QStringLiteral("Überschreiben"), QStringLiteral("Geändert")};
    // Panels 0 to 3 get the four longest texts in that order.
    for (int i = 0; i < longest.size(); ++i)
        form.SetStatusText(i, longest[i]);
    QApplication::processEvents();
    // Only the status bar's children are measured.
    const QStringList clipped = clippedTexts(form.statusBar());
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(QStringLiteral("\n")).toStdString();
    // Each panel must also return its text unchanged.
    for (int i = 0; i < longest.size(); ++i)
        EXPECT_EQ(form.StatusText(i), longest[i]);
}

// Two runs: parameter 0 keeps the normal font, 14 sets 14 pt. The name generator turns them into
// NormaleSchrift and Schrift14pt.
INSTANTIATE_TEST_SUITE_P(Fonts, DialogLayoutTest, ::testing::Values(0, 14),
                         [](const ::testing::TestParamInfo<int>& Info) {
                             return Info.param == 0 ? std::string("NormaleSchrift")
                                                    : "Schrift" + std::to_string(Info.param) + "pt";
                         });
