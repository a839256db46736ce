#pragma once
// Opening the file or address written under the caret, and choosing what to open of dropped files.
// Widget-free: the main window reads the editor, calls these and acts on the answer.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

using TFileTest = std::function<bool(const QString& FileName)>;

// The text under the caret: Column is the caret's position in Line (0: before the first character).
// Tried in this order, a double quote, an apostrophe and a blank delimit it; the caret must lie between
// two equal delimiters (inside a quoted string, or inside a word with blanks on both sides). Empty
// when none of them encloses anything.
QString TextUnderCaret(const QString& Line, int Column);

struct TOpenTarget {
    enum TKind { NewInstance, Desktop } Kind = Desktop;
    QString FileName; // NewInstance: the file to open in a new window
    QUrl Url;         // Desktop: what the desktop opens with the program it associates
};

// What "Auswahl öffnen" does with a text. Known: is its ending a registered one; Exists: is there a
// file of that name (relative names count from the current folder). A known name that is not found
// is looked for in the document's folder; found, it opens in a new window. Everything else goes to
// the desktop: addresses to the browser, files and folders to their programs.
TOpenTarget DecideOpenSelection(const QString& Text, const TFileTest& Known, const TFileTest& Exists,
                                const QString& DocumentFileName);

struct TDropPlan {
    QString OpenHere;         // empty when no dropped file is known
    QStringList NewInstances; // every further known file, in drop order
};

// Of the dropped files, the known ones: the first opens here, the others in new windows.
TDropPlan PlanDroppedFiles(const QStringList& Files, const TFileTest& Known);
