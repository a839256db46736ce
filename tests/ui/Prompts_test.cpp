// The Qt message box: its buttons stand in the program's order, whatever order the desktop's
// conventions would give them, and each answers with its own result.

#include "support/VxTest.h"
#include "tools/ModalDriver.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <algorithm>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {
// The application's style with the button order of one desktop.
class TButtonLayoutStyle : public QProxyStyle {
public:
    // Wraps the named style and changes only the button layout hint; every other hint is passed
    // through to the wrapped style.
    TButtonLayoutStyle(const QString& Base, QDialogButtonBox::ButtonLayout Layout)
        : QProxyStyle(QStyleFactory::create(Base)), FLayout(Layout) {}
    int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                  QStyleHintReturn* Return) const override {
        if (Hint == SH_DialogButtonLayout) return FLayout;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }

private:
    QDialogButtonBox::ButtonLayout FLayout;
};

// One desktop button order for the parameterised test. Its name is also used for printing and for
// the test's name.
struct RLayoutCase {
    const char* name;
    QDialogButtonBox::ButtonLayout layout;
};

// Lets gtest print the parameter by its name instead of its raw bytes.
void PrintTo(const RLayoutCase& Case, std::ostream* Os) {
    *Os << Case.name;
}

class MessageBoxButtons : public ::testing::TestWithParam<RLayoutCase> {
protected:
    // The current style's name is kept so TearDown can restore it. The application takes ownership
    // of the style passed to setStyle.
    void SetUp() override {
        FBase = QApplication::style()->name();
        QApplication::setStyle(new TButtonLayoutStyle(FBase, GetParam().layout));
    }
    // A fresh instance of the original style replaces the proxy, so later tests see the normal
    // button order again.
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(FBase)); }

    // Shows the box with Buttons, notes the button texts from left to right, clicks the one whose text
    // is Click; the box's result.
    int ask(TMsgDlgButtons Buttons, const QString& Click, QStringList& Shown) {
        TModalDriver driver([&](QDialog* Dialog) {
            // Buttons are sorted by their screen x position, so Shown lists them as seen from left
            // to right whatever their creation order.
            QList<QPushButton*> buttons = Dialog->findChildren<QPushButton*>();
            std::sort(buttons.begin(), buttons.end(), [](QPushButton* A, QPushButton* B) {
                return A->mapToGlobal(QPoint()).x() < B->mapToGlobal(QPoint()).x();
            });
            // Only visible buttons are listed; all of them are still searched for the one to
            // click.
            for (QPushButton* b : buttons)
                if (b->isVisible()) Shown << b->text();
            for (QPushButton* b : buttons)
                if (b->text() == Click) b->click();
        });
        TQtPrompts prompts;
        // mbNone is passed so that no button is chosen as the default; each answer comes from the
        // click alone.
        const int result = prompts.MessageDlg(QStringLiteral("Dieses Vorkommen von \"x\" ersetzen?"),
                                              mtConfirmation, Buttons, mbNone, QString());
        EXPECT_TRUE(driver.Ran());
        return result;
    }

    QString FBase;
};
} // namespace

TEST_P(MessageBoxButtons, StandInTheProgramsOrderAndAnswerEachWithItsResult) {
    // Yes, No, Cancel and All must stand in this order under every desktop layout, and clicking
    // each must return its own result.
    const TMsgDlgButtons replaceQuestion = mbYes | mbNo | mbCancel | mbAll;
    const QStringList order = {"&Ja", "&Nein", "Abbrechen", "&Alle"};
    const struct {
        const char* click;
        int result;
    } answers[] = {{"&Ja", mrYes}, {"&Nein", mrNo}, {"Abbrechen", mrCancel}, {"&Alle", mrAll}};
    for (const auto& a : answers) {
        QStringList shown;
        EXPECT_EQ(ask(replaceQuestion, QString::fromUtf8(a.click), shown), a.result) << a.click;
        EXPECT_EQ(shown, order);
    }
    QStringList shown;
    // The two common button sets keep the same relative order.
    EXPECT_EQ(ask(mbYesNoCancel, QStringLiteral("Abbrechen"), shown), mrCancel);
    EXPECT_EQ(shown, QStringList({"&Ja", "&Nein", "Abbrechen"}));
    shown.clear();
    EXPECT_EQ(ask(mbOKCancel, QStringLiteral("OK"), shown), mrOk);
    EXPECT_EQ(shown, QStringList({"OK", "Abbrechen"}));
}

// Each desktop's layout runs as its own test, named after the case.
INSTANTIATE_TEST_SUITE_P(Desktops, MessageBoxButtons,
                         ::testing::Values(RLayoutCase{"Windows", QDialogButtonBox::WinLayout},
                                           RLayoutCase{"Mac", QDialogButtonBox::MacLayout},
                                           RLayoutCase{"Kde", QDialogButtonBox::KdeLayout},
                                           RLayoutCase{"Gnome", QDialogButtonBox::GnomeLayout},
                                           RLayoutCase{"Android", QDialogButtonBox::AndroidLayout}),
                         [](const auto& Info) { return std::string(Info.param.name); });

// Outside scripted prompts, a box or dialog that a test did not expect fails that test and opens no
// window, so an unattended run never waits for a click.
TEST(TestRunPrompts, AnUnexpectedQuestionFailsTheTestInsteadOfOpeningAWindow) {
    // The driver rejects any dialog that opens. Ran() staying false proves that no real window was
    // shown.
    const auto noWindow = [](const std::function<void()>& Ask) {
        TModalDriver driver([](QDialog* Dialog) { Dialog->reject(); });
        Ask();
        EXPECT_FALSE(driver.Ran()) << "a real dialog was shown";
    };
    noWindow([] {
        int answer = mrNone;
        // The question must fail the test with its text in the message, which the macro catches
        // and checks instead of letting it fail this test.
        EXPECT_NONFATAL_FAILURE(
            answer = Prompts().MessageDlg(QStringLiteral("Änderungen speichern?"), mtWarning, mbYesNoCancel),
            "Änderungen speichern?");
        // An unexpected message box answers as if Cancel had been chosen.
        EXPECT_EQ(answer, mrCancel);
    });
    QString value = QStringLiteral("alt");
    noWindow([&] {
        EXPECT_NONFATAL_FAILURE(
            EXPECT_FALSE(Prompts().InputQuery(QStringLiteral("Titel"), QStringLiteral("Name:"), value)),
            "Name:");
    });
    noWindow([&] {
        TFileDialogOptions options;
        options.Title = QStringLiteral("Speichern unter");
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Prompts().SaveFileName(options, value)), "Speichern unter");
    });
    // The refused input and save dialogs left the value as it was.
    EXPECT_EQ(value, QStringLiteral("alt"));
}
