#include "common/ShortcutText.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

TEST(ShortcutText, ParsesGermanNotationAndWritesItBack) {
    struct Row {
        const char* text;
        int expected;
        const char* written;  // how the shortcut is written back
    };
    const Row rows[] = {
        {"Strg+Umsch+D", int(Qt::CTRL | Qt::SHIFT | Qt::Key_D), "Strg+Umsch+D"},
        {"Umsch+Strg+M", int(Qt::CTRL | Qt::SHIFT | Qt::Key_M), "Strg+Umsch+M"},
        {"strg+alt+h", int(Qt::CTRL | Qt::ALT | Qt::Key_H), "Strg+Alt+H"},
        {"Umsch+F5", int(Qt::SHIFT | Qt::Key_F5), "Umsch+F5"},
        {"F12", int(Qt::Key_F12), "F12"},
        {"Alt+F4", int(Qt::ALT | Qt::Key_F4), "Alt+F4"},
        {"Strg++", int(Qt::CTRL | Qt::Key_Plus), "Strg++"},
        {"Strg+7", int(Qt::CTRL | Qt::Key_7), "Strg+7"},
        {"Eingabe", int(Qt::Key_Return), "Eingabe"},
        {"Strg+Leertaste", int(Qt::CTRL | Qt::Key_Space), "Strg+Leertaste"},
        {"Rück", int(Qt::Key_Backspace), "Rück"},
        {"Umsch+Einfg", int(Qt::SHIFT | Qt::Key_Insert), "Umsch+Einfg"},
        {"Entf", int(Qt::Key_Delete), "Entf"},
        {"Pos1", int(Qt::Key_Home), "Pos1"},
        {"Strg+Ende", int(Qt::CTRL | Qt::Key_End), "Strg+Ende"},
        {"BildAuf", int(Qt::Key_PageUp), "BildAuf"},
        {"BildAb", int(Qt::Key_PageDown), "BildAb"},
        {"Alt+Links", int(Qt::ALT | Qt::Key_Left), "Alt+Links"},
        {"Rechts", int(Qt::Key_Right), "Rechts"},
        {"Auf", int(Qt::Key_Up), "Auf"},
        {"Strg+Nach unten", int(Qt::CTRL | Qt::Key_Down), "Strg+Nach unten"},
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
        EXPECT_EQ(sc, r.expected);
        EXPECT_EQ(ShortCutToText(sc), QString::fromUtf8(r.written));
        // Qt's own display (menus) reads the same once the German names are installed.
        EXPECT_EQ(ShortCutToKeySequence(sc).toString(QKeySequence::NativeText), QString::fromUtf8(r.written));
    }
}
