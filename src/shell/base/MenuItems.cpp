/*
 * Helps with a tree of QActions in which a submenu is an action's menu(). Tags are stored in the
 * dynamic "Tag" property. Searching and collecting walk the tree depth-first in menu order, taking
 * each entry before the entries of its submenu.
 */
#include "shell/base/MenuItems.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

// A null action gives 0, and so does an action whose tag was never set.
int MenuTag(const QAction* Item) { return Item ? Item->property("Tag").toInt() : 0; }
void SetMenuTag(QAction* Item, int Tag) { Item->setProperty("Tag", Tag); }

QList<QAction*> MenuEntries(const QAction* Item) {
    if (!Item || !Item->menu())
        return {};
    return Item->menu()->actions();
}

QList<QAction*> MenuEntries(const QMenuBar* Root) { return Root ? Root->actions() : QList<QAction*>(); }

namespace {
// The first match in depth-first order wins, so of two entries with the same name the earlier one
// is found.
QAction* findIn(const QList<QAction*>& Entries, const QString& Name) {
    for (QAction* entry : Entries) {
        if (entry->objectName() == Name)
            return entry;
        if (QAction* hit = findIn(MenuEntries(entry), Name))
            return hit;
    }
    return nullptr;
}
void collect(const QList<QAction*>& Entries, QList<QAction*>& Out) {
    for (QAction* entry : Entries) {
        Out << entry;
        collect(MenuEntries(entry), Out);
    }
}
} // namespace

QAction* FindMenuItem(const QMenuBar* Root, const QString& Name) { return findIn(MenuEntries(Root), Name); }
// Only the entries below Start are searched, never Start itself.
QAction* FindMenuItem(const QAction* Start, const QString& Name) { return findIn(MenuEntries(Start), Name); }

QList<QAction*> AllMenuItems(const QMenuBar* Root) {
    QList<QAction*> out;
    collect(MenuEntries(Root), out);
    return out;
}

// Item must not be null. The submenu is created on first use with the action's parent as its
// parent if that parent is a widget; later calls return the same menu.
QMenu* SubMenu(QAction* Item) {
    if (!Item->menu()) {
        auto* menu = new QMenu(qobject_cast<QWidget*>(Item->parent()));
        menu->setTitle(Item->text());
        Item->setMenu(menu);
    }
    return Item->menu();
}
