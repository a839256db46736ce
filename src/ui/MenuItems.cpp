/*
 * Walks and edits the menu tree, in which an entry's children are the actions of its attached
 * QMenu. The integer tag is kept in a dynamic property. Search and collection recurse depth-first
 * through MenuEntries, so both the bar and any entry can serve as the root. An event filter on the
 * bar remembers whether its menus were opened with the mouse, and lets Esc close such a menu
 * directly.
 */
#include "ui/MenuItems.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

// A null entry, or one whose Tag property was never set, reads as 0, since an invalid QVariant
// converts to 0.
int MenuTag(const QAction* Item) { return Item ? Item->property("Tag").toInt() : 0; }
void SetMenuTag(QAction* Item, int Tag) { Item->setProperty("Tag", Tag); }

QList<QAction*> MenuEntries(const QAction* Item) {
    if (!Item || !Item->menu())
        return {};
    return Item->menu()->actions();
}

QList<QAction*> MenuEntries(const QMenuBar* Root) { return Root ? Root->actions() : QList<QAction*>(); }

namespace {
// The first match in pre-order wins: an entry is compared before its own submenu is searched, and
// that submenu is searched fully before the entry's next sibling.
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
QAction* FindMenuItem(const QAction* Start, const QString& Name) { return findIn(MenuEntries(Start), Name); }

QList<QAction*> AllMenuItems(const QMenuBar* Root) {
    QList<QAction*> out;
    collect(MenuEntries(Root), out);
    return out;
}

QMenu* SubMenu(QAction* Item) {
    if (!Item->menu()) {
        // The menu is parented to the action's parent widget, when there is one, so Qt deletes it
        // along with that widget. Its title copies the entry's text as it is at this moment.
        auto* menu = new QMenu(qobject_cast<QWidget*>(Item->parent()));
        menu->setTitle(Item->text());
        Item->setMenu(menu);
    }
    return Item->menu();
}

namespace {
class TMouseMenuEscape : public QObject {
public:
    explicit TMouseMenuEscape(QMenuBar* Bar) : QObject(Bar), FBar(Bar) { Bar->installEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override {
        if (Watched == FBar) {
            switch (E->type()) {
            case QEvent::MouseButtonPress:
                // A press on the bar marks the menus opened after it as mouse-opened; a key press
                // or shortcut on the bar clears the mark again.
                FByMouse = true;
                // Scripts add menus at any time: every menu of the bar is watched, each once.
                for (QAction* entry : FBar->actions())
                    if (QMenu* menu = entry->menu()) {
                        menu->removeEventFilter(this);
                        menu->installEventFilter(this);
                    }
                break;
            case QEvent::Shortcut:
            case QEvent::KeyPress:
                FByMouse = false;
                break;
            default:
                break;
            }
            return false;
        }
        // Esc in a menu of the bar itself (a submenu closes on its own): the menu closes and the bar
        // forgets it, so the widget that had the focus keeps it.
        if (FByMouse && E->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(E)->key() == Qt::Key_Escape) {
            if (auto* menu = qobject_cast<QMenu*>(Watched)) {
                menu->hide();
                return true;
            }
        }
        return false;
    }

private:
    QMenuBar* FBar;
    bool FByMouse = false;
};
} // namespace

void ReturnKeysAfterMouseMenus(QMenuBar* Bar) {
    new TMouseMenuEscape(Bar);
}
