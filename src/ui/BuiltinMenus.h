#pragma once
// The window's own menu entries as a script meets them: the name, where the entry lies and its
// shortcut. The window and the tools manager take their shortcuts from here, and the check of a
// script's registrations compares with the same table.

#include "common/ShortcutText.h"

#include <span>

struct TBuiltinMenuEntry {
    const char* Name;     // component name
    const char* Parent;   // the entry it lies under; "" the menu bar; nullptr a context menu of its own
    const char* ShortCut; // German shortcut text; "" none
    bool AfterScript;     // made by a manager after the user script's main block ran (the Tools entries)
};

// Every named entry of the main menu and of the two context menus (the syntax entries of the view
// menu aside: they follow the highlighters), in menu order.
std::span<const TBuiltinMenuEntry> BuiltinMenuEntries();

// The shortcut the table gives the entry Name; 0 when it has none.
TShortCut BuiltinShortCut(const char* Name);
