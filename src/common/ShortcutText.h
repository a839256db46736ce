#pragma once
// Shortcut texts in the German menu notation ("Strg+Umsch+S", "Alt+F4", "Strg++") and their key
// combinations. A shortcut value is Qt's combined key (key code | modifiers); 0 is no shortcut.

#include <QKeySequence>
#include <QString>

class QCoreApplication;

using TShortCut = int;

// Parses "Umsch+", "Strg+", "Alt+" prefixes (any order, any letter case) and one key: a letter, a
// digit, F1 to F12, a named key ("Eingabe", "Leertaste", "Tab", "Esc", "Rück", "Einfg", "Entf", "Pos1",
// "Ende", "BildAuf", "BildAb", "Links", "Rechts", "Auf", "Nach unten") or another printable character
// such as "+". Anything that does not parse gives 0.
TShortCut TextToShortCut(const QString& Text);

// The German text of a shortcut, modifiers in the order Strg, Umsch, Alt; empty for 0.
QString ShortCutToText(TShortCut ShortCut);

QKeySequence ShortCutToKeySequence(TShortCut ShortCut);
TShortCut KeySequenceToShortCut(const QKeySequence& Sequence);

// Makes Qt's own display of shortcuts (menus) use the same German key names.
void InstallGermanShortcutNames(QCoreApplication* App);
