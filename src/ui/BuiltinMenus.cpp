/*
 * Holds the window's built-in menu entries as one constant table in menu order. Each row gives an
 * entry's name, its parent, its German shortcut text and whether it is made after the script's
 * main block. BuiltinMenuEntries hands out the table itself as a span. BuiltinShortCut looks an
 * entry up by name and converts that row's shortcut text. The table never changes, so both
 * functions give the same answers whenever they are called.
 */
#include "ui/BuiltinMenus.h"

#include <cstring>

namespace {
// A parent row always comes before its children. The four top-level menus have "" as parent, and
// the two context menus have nullptr. Rows N1 to N10 carry no shortcut. Only the eight ToolsMenu
// children set the last field to true. Lookups compare names exactly, so if a name appeared twice
// the first row would win.
const TBuiltinMenuEntry entries[] = {
    {"FileMenu", "", "", false},
    {"NewMenu", "FileMenu", "Strg+N", false},
    {"NewInstanceMenu", "FileMenu", "Strg+Alt+N", false},
    {"OpenMenu", "FileMenu", "Strg+O", false},
    {"ReloadMenu", "FileMenu", "F5", false},
    {"SaveMenu", "FileMenu", "Strg+S", false},
    {"SaveAsMenu", "FileMenu", "Strg+Umsch+S", false},
    {"BackupMenu", "FileMenu", "Strg+Umsch+B", false},
    {"LineBreakMenu", "FileMenu", "", false},
    {"LineBreakDosMenu", "LineBreakMenu", "", false},
    {"LineBreakUnixMenu", "LineBreakMenu", "", false},
    {"LineBreakMacMenu", "LineBreakMenu", "", false},
    {"CharsetMenu", "FileMenu", "", false},
    {"CharsetCp1252Menu", "CharsetMenu", "", false},
    {"CharsetUtf8Menu", "CharsetMenu", "", false},
    {"CharsetUtf8BomMenu", "CharsetMenu", "", false},
    {"N1", "FileMenu", "", false},
    {"PrintMenu", "FileMenu", "Strg+P", false},
    {"PrintPreviewMenu", "FileMenu", "", false},
    {"PageSetupMenu", "FileMenu", "", false},
    {"N2", "FileMenu", "", false},
    {"AboutMenu", "FileMenu", "", false},
    {"ShowHighlighterMenu", "FileMenu", "", false},
    {"SettingsMenu", "FileMenu", "", false},
    {"CloseMenu", "FileMenu", "Alt+F4", false},
    {"EditMenu", "", "", false},
    {"UndoMenu", "EditMenu", "Strg+Z", false},
    {"RedoMenu", "EditMenu", "Strg+Umsch+Z", false},
    {"N3", "EditMenu", "", false},
    {"CopyMenu", "EditMenu", "Strg+C", false},
    {"PasteMenu", "EditMenu", "Strg+V", false},
    {"CutMenu", "EditMenu", "Strg+X", false},
    {"SelectAllMenu", "EditMenu", "Strg+A", false},
    {"N4", "EditMenu", "", false},
    {"SearchMenu", "EditMenu", "Strg+F", false},
    {"ReplaceMenu", "EditMenu", "Strg+R", false},
    {"FilesSearchMenu", "EditMenu", "Strg+Alt+F", false},
    {"FilesReplaceMenu", "EditMenu", "Strg+Alt+R", false},
    {"SearchNextMenu", "EditMenu", "F3", false},
    {"SearchPrevMenu", "EditMenu", "Umsch+F3", false},
    {"ViewMenu", "", "", false},
    {"IncFontMenu", "ViewMenu", "Strg++", false},
    {"DecFontMenu", "ViewMenu", "Strg+Umsch++", false},
    {"NormalFontMenu", "ViewMenu", "Strg+Alt++", false},
    {"WordWrapMenu", "ViewMenu", "Strg+W", false},
    {"ShowSpecialCharsMenu", "ViewMenu", "F4", false},
    {"OutputMenu", "ViewMenu", "F2", false},
    {"N5", "ViewMenu", "", false},
    {"ToolsMenu", "", "", false},
    {"DirListMenu", "ToolsMenu", "", true},
    {"ColorMenu", "ToolsMenu", "Strg+Umsch+C", true},
    {"RulerMenu", "ToolsMenu", "Strg+Umsch+R", true},
    {"CharMapMenu", "ToolsMenu", "Strg+E", true},
    {"ImageMapMenu", "ToolsMenu", "", true},
    {"MetaTagMenu", "ToolsMenu", "Umsch+Strg+M", true},
    {"HtmlFrameMenu", "ToolsMenu", "Strg+Umsch+N", true},
    {"ProcListMenu", "ToolsMenu", "Strg+G", true},
    {"SynEditPopupMenu", nullptr, "", false},
    {"OpenSelectionMenu", "SynEditPopupMenu", "", false},
    {"N10", "SynEditPopupMenu", "", false},
    {"PopupUndoMenu", "SynEditPopupMenu", "", false},
    {"PopupRedoMenu", "SynEditPopupMenu", "", false},
    {"N8", "SynEditPopupMenu", "", false},
    {"PopupCutMenu", "SynEditPopupMenu", "", false},
    {"PopupCopyMenu", "SynEditPopupMenu", "", false},
    {"PopupPasteMenu", "SynEditPopupMenu", "", false},
    {"N9", "SynEditPopupMenu", "", false},
    {"PopupSelectAllMenu", "SynEditPopupMenu", "", false},
    {"OutputPopupMenu", nullptr, "", false},
    {"KillOutputMenu", "OutputPopupMenu", "", false},
    {"N7", "OutputPopupMenu", "", false},
    {"ClearOutputMenu", "OutputPopupMenu", "", false},
    {"HideOutputMenu", "OutputPopupMenu", "", false},
    {"N6", "OutputPopupMenu", "", false},
    {"OutputCopyMenu", "OutputPopupMenu", "", false},
    {"OutputSelectAllMenu", "OutputPopupMenu", "", false},
};
} // namespace

// The span covers the whole array, whose size is fixed at compile time. Its rows point at string
// literals, so the span and the names it returns stay valid for the whole run of the program.
std::span<const TBuiltinMenuEntry> BuiltinMenuEntries() {
    return entries;
}

// Linear strcmp search in which the first match wins: "SaveMenu", for example, yields whatever
// TextToShortCut makes of "Strg+S". A name that is not in the table gives 0. Name must not be
// null, because strcmp reads it.
TShortCut BuiltinShortCut(const char* Name) {
    for (const TBuiltinMenuEntry& e : entries)
        if (std::strcmp(e.Name, Name) == 0) return TextToShortCut(QString::fromUtf8(e.ShortCut));
    return 0;
}
