/*
 * Tests that German key names in shortcut texts parse into Qt key combinations, and that
 * ShortCutToText writes them back in one fixed order. It also checks that Qt's NativeText display
 * agrees. Texts that do not parse, such as English modifier names, unknown keys or a modifier
 * without a key, give 0 and write back as empty text.
 */
#include "common/ShortcutText.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

TEST(ShortcutText, ParsesGermanNotationAndWritesItBack) {
    struct Row {
        const char* text;
        int expected;
        const char* written;  // how the shortcut is written back
    };
    // Modifiers are read without regard to case and in any order but written as Strg, Umsch, Alt.
    // In "Strg++" the second '+' is the key itself.
    const Row rows[] = {
        {"Strg+Umsch+D", (Qt::CTRL | Qt::SHIFT | Qt::Key_D).toCombined(), "Strg+Umsch+D"},
        {"Umsch+Strg+M", (Qt::CTRL | Qt::SHIFT | Qt::Key_M).toCombined(), "Strg+Umsch+M"},
        {"strg+alt+h", (Qt::CTRL | Qt::ALT | Qt::Key_H).toCombined(), "Strg+Alt+H"},
        {"Umsch+F5", (Qt::SHIFT | Qt::Key_F5).toCombined(), "Umsch+F5"},
        {"F12", int(Qt::Key_F12), "F12"},
        {"Alt+F4", (Qt::ALT | Qt::Key_F4).toCombined(), "Alt+F4"},
        {"Strg++", (Qt::CTRL | Qt::Key_Plus).toCombined(), "Strg++"},
        {"Strg+7", (Qt::CTRL | Qt::Key_7).toCombined(), "Strg+7"},
        {"Eingabe", int(Qt::Key_Return), "Eingabe"},
        {"Strg+Leertaste", (Qt::CTRL | Qt::Key_Space).toCombined(), "Strg+Leertaste"},
        {"Rück", int(Qt::Key_Backspace), "Rück"},
        {"Umsch+Einfg", (Qt::SHIFT | Qt::Key_Insert).toCombined(), "Umsch+Einfg"},
        {"Entf", int(Qt::Key_Delete), "Entf"},
        {"Pos1", int(Qt::Key_Home), "Pos1"},
        {"Strg+Ende", (Qt::CTRL | Qt::Key_End).toCombined(), "Strg+Ende"},
        {"BildAuf", int(Qt::Key_PageUp), "BildAuf"},
        {"BildAb", int(Qt::Key_PageDown), "BildAb"},
        {"Alt+Links", (Qt::ALT | Qt::Key_Left).toCombined(), "Alt+Links"},
        {"Rechts", int(Qt::Key_Right), "Rechts"},
        {"Auf", int(Qt::Key_Up), "Auf"},
        {"Strg+Nach unten", (Qt::CTRL | Qt::Key_Down).toCombined(), "Strg+Nach unten"},
        {"Esc", int(Qt::Key_Escape), "Esc"},
        {"Tab", int(Qt::Key_Tab), "Tab"},
        // Texts that do not parse give no shortcut.
        {"", 0, ""},
        {"Strg+", 0, ""},
        {"Strg+F13", 0, ""},
        {"Ctrl+S", 0, ""},
        {"Strg+Hallo", 0, ""},
        {"F0", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const TShortCut sc = TextToShortCut(QString::fromUtf8(r.text));
        // A single key compares as its key code and a combination as its toCombined value, both as
        // int.
        EXPECT_EQ(sc, r.expected);
        EXPECT_EQ(ShortCutToText(sc), QString::fromUtf8(r.written));
        // Qt's own display (menus) reads the same once the German names are installed.
        EXPECT_EQ(ShortCutToKeySequence(sc).toString(QKeySequence::NativeText), QString::fromUtf8(r.written));
    }
}
