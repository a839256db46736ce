#pragma once
// Menu entries are QActions named by their component name (objectName). An entry with entries of its
// own carries a QMenu; the main menu bar is the root of the tree. Each entry keeps an integer tag
// (radio values, the remembered shortcut of script entries).

#include <QList>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

int MenuTag(const QAction* Item);
void SetMenuTag(QAction* Item, int Tag);

// The entries directly below an entry (none when it has no submenu).
QList<QAction*> MenuEntries(const QAction* Item);
QList<QAction*> MenuEntries(const QMenuBar* Root);

// Depth-first, pre-order search by exact component name below the root; nullptr when none.
QAction* FindMenuItem(const QMenuBar* Root, const QString& Name);
QAction* FindMenuItem(const QAction* Start, const QString& Name);

// Every entry of the tree, pre-order.
QList<QAction*> AllMenuItems(const QMenuBar* Root);

// The submenu of an entry, created on first use so that entries can be added below any entry.
QMenu* SubMenu(QAction* Item);

// A menu of the bar opened with the mouse and closed with Esc gives the keys back to the window at
// once, rather than leaving the bar in its keyboard mode until a second Esc or a click.
void ReturnKeysAfterMouseMenus(QMenuBar* Bar);
