// The radio-choice dialog: line shortcuts and the keys that close it.

#include "scripting/dlgRadio.h"
#include "support/VxTest.h"
#include "tools/ModalDriver.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

// A line gets a shortcut only when its last character is the first ")" and the text between the
// first "(" and that ")" parses as a key; the expected value is the combined key code, and 0 means
// the line has none.
TEST(RadioLineShortCut, OnlyAParenthesisThatEndsTheLine) {
    const struct {
        const char* Line;
        int Expected;
    } cases[] = {
        {"Fett (Strg+B)", (Qt::CTRL | Qt::Key_B).toCombined()},
        {"Kursiv (Strg+I)", (Qt::CTRL | Qt::Key_I).toCombined()},
        {"(Umsch+F5)", (Qt::SHIFT | Qt::Key_F5).toCombined()},
        {"Ganz oben (Strg+Alt+Pos1)", (Qt::CTRL | Qt::ALT | Qt::Key_Home).toCombined()},
        {"Datei (neu) anlegen", 0}, // the first ")" is not the last character
        {"Text (neu)", 0},          // does not parse
        {"Fett (Strg+B) ", 0},      // a blank after the ")"
        {"a (b) (Strg+B)", 0},      // first "(" to first ")" is "b"
        {"Ende) (Strg+B)", 0},      // the first ")" comes first
        {"Fett Strg+B", 0},
        {"", 0},
    };
    // The line is streamed with each failure so that the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(RadioLineShortCut(QString::fromUtf8(c.Line)), c.Expected) << c.Line;
}

namespace {
// Runs RadioDialog on Items; Drive acts on the open dialog.
int runRadioDialog(const QString& Items, const std::function<void(TRadioDialog*)>& Drive) {
    // The callback gets the open dialog while RadioDialog waits; an ASSERT in it leaves only the
    // lambda, not the test.
    TModalDriver driver([&](QDialog* Dialog) {
        auto* dialog = dynamic_cast<TRadioDialog*>(Dialog);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        Drive(dialog);
    });
    // This returns once the dialog closes: the index of the chosen line, or -1 when it was
    // cancelled, as the cases below expect.
    const int result = RadioDialog(Items);
    EXPECT_TRUE(driver.Ran());
    return result;
}

void press(TRadioDialog* Dialog, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    // Through the window, as the window system delivers keys: shortcuts see them first.
    QTest::keyClick(Dialog->windowHandle(), Key, Modifiers);
}

// CRLF-separated lines; the third has a parenthesis that is not a shortcut, so its entry in
// LineShortCuts is 0.
const QString boldItalic = QStringLiteral("Fett (Strg+B)\r\nKursiv (Strg+I)\r\nDatei (neu) anlegen");
} // namespace

TEST(RadioDialog, ShowsTheLinesWithTheFirstSelected) {
    // The trailing CRLF adds no empty fourth line, as the three Items below show.
    runRadioDialog(boldItalic + QStringLiteral("\r\n"), [](TRadioDialog* Dialog) {
        EXPECT_EQ(Dialog->windowTitle(), QStringLiteral("Vellumix"));
        EXPECT_EQ(Dialog->Items(),
                  QStringList({QStringLiteral("Fett (Strg+B)"), QStringLiteral("Kursiv (Strg+I)"),
                               QStringLiteral("Datei (neu) anlegen")}));
        EXPECT_EQ(Dialog->ItemIndex(), 0);
        EXPECT_EQ(Dialog->LineShortCuts(), QList<TShortCut>({(Qt::CTRL | Qt::Key_B).toCombined(),
                                                             (Qt::CTRL | Qt::Key_I).toCombined(), 0}));
        EXPECT_EQ(Dialog->OkBtn->text(), QStringLiteral("&Ok"));
        EXPECT_EQ(Dialog->CancelBtn->text(), QStringLiteral("&Abbrechen"));
        // As the default button, OK takes the Return key, which is why Enter in the next test
        // yields the selected index.
        EXPECT_TRUE(Dialog->OkBtn->isDefault());
        Dialog->reject();
    });
}

TEST(RadioDialog, LineShortcutChoosesAndClosesAtOnce) {
    const int result = runRadioDialog(boldItalic, [](TRadioDialog* Dialog) {
        press(Dialog, Qt::Key_I, Qt::ControlModifier);
        EXPECT_FALSE(Dialog->isVisible()) << "closed by the shortcut itself";
    });
    EXPECT_EQ(result, 1);
}

TEST(RadioDialog, KeysThatCloseTheDialog) {
    const struct {
        const char* Name;
        QString Items;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
        int Expected;
    } cases[] = {
        {"Esc cancels", boldItalic, {{Qt::Key_Escape, {}}}, -1},
        {"Enter takes the selected line", boldItalic, {{Qt::Key_Return, {}}}, 0},
        {"arrow keys move the choice",
         boldItalic,
         {{Qt::Key_Down, {}}, {Qt::Key_Down, {}}, {Qt::Key_Return, {}}},
         2},
        {"a key without a line changes nothing",
         boldItalic,
         {{Qt::Key_K, Qt::ControlModifier}, {Qt::Key_Return, {}}},
         0},
        {"modifiers must match exactly",
         boldItalic,
         {{Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier}, {Qt::Key_Escape, {}}},
         -1},
        {"the first of two lines with one shortcut",
         QStringLiteral("Eins (Strg+E)\nZwei (Strg+E)\nDrei (Strg+D)"),
         {{Qt::Key_E, Qt::ControlModifier}},
         0},
        {"a line's Alt key beats the button's mnemonic",
         QStringLiteral("Nichts\nAlles (Alt+A)"),
         {{Qt::Key_A, Qt::AltModifier}},
         1},
        {"the button's mnemonic without such a line",
         QStringLiteral("Nichts\nAlles"),
         {{Qt::Key_A, Qt::AltModifier}},
         -1},
        {"line breaks of any kind", QStringLiteral("a\rb\nc (F2)"), {{Qt::Key_F2, {}}}, 2},
    };
    // Each case starts a fresh dialog at index 0; for example, Down, Down, Return moves from 0 to
    // 2 and returns 2.
    for (const auto& c : cases) {
        const int result = runRadioDialog(c.Items, [&](TRadioDialog* Dialog) {
            // Keys are sent only while the dialog is shown; once a shortcut, Return or Esc has
            // closed it, the rest of the list is dropped.
            for (const auto& [key, modifiers] : c.Keys)
                if (Dialog->isVisible()) press(Dialog, key, modifiers);
        });
        EXPECT_EQ(result, c.Expected) << c.Name;
    }
}

TEST(RadioDialog, NoLinesGivesNoChoice) {
    // With no lines there is nothing to choose, so even Return gives -1.
    EXPECT_EQ(runRadioDialog(QString(), [](TRadioDialog* Dialog) { press(Dialog, Qt::Key_Return); }), -1);
}
