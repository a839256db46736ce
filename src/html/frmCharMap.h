#pragma once
// The character map: a tool window over the main window that shows the characters of a font by
// Unicode block and hands the chosen character to the document, as itself or as an HTML reference.
// It lives on while hidden; closing it only hides it.

#include "html/CharMapGrid.h"

#include <QWidget>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;

class TCharMapForm : public QWidget {
    Q_OBJECT
public:
    explicit TCharMapForm(QWidget* Owner = nullptr);

    // The system font dialog, opened on Font; true and the chosen font on OK. Tests replace it.
    std::function<bool(QWidget* Parent, QFont& Font)> ChooseFont;

    // The character's name as the system reports it, or empty.
    QString GetUnicodeName(char32_t Code) const;
    // What a pick of the character inserts under the current "Einfügen" choice; empty when the
    // character cannot stand in a document by itself (a lone surrogate).
    QString InsertText(char32_t Code) const;
    // Sizes the window to the grid.
    void FitSize();

    // ---- handlers ----
    void JvCharMapSelectChar(char32_t Code);
    void JvCharMapDblClick();
    void JvCharMapKeyPress(QChar& Key);
    void FilterMenuItemClick(QAction* Item);
    void FontMenuItemClick();
    void StatusMenuItemClick();

    // ---- controls ----
    TCharMapGrid* JvCharMap = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanels[5] = {};
    QMenu* PopupMenu = nullptr;
    QAction* FontMenuItem = nullptr;
    QAction* GroupMenuItem = nullptr; // "Gruppierung"
    QActionGroup* FilterGroup = nullptr;
    QAction* DisplayMenuItem = nullptr; // "Darstellung"
    QAction* InvalidMenuItem = nullptr;
    QAction* ZoomMenuItem = nullptr;
    QAction* ShadowMenuItem = nullptr;
    QAction* StatusMenuItem = nullptr;
    QAction* InsertMenuItem = nullptr; // "Einfügen"
    QAction* CharInsertMenuItem = nullptr;
    QAction* NameInsertMenuItem = nullptr;
    QAction* DecimalInsertMenuItem = nullptr;
    QAction* HexInsertMenuItem = nullptr;

    // The most rows FitSize makes room for; longer blocks scroll.
    static constexpr int MaxFitRows = 12;

signals:
    // The text to insert, whenever the user picks a character.
    void OnInsertText(TCharMapForm* Sender, const QString& Text);
    // The window closed.
    void OnClosed(TCharMapForm* Sender);

protected:
    void showEvent(QShowEvent* E) override;
    void closeEvent(QCloseEvent* E) override;

private:
    void createMenu();
};

// The character map of the Tools menu: a new window owned by Owner whose picks go to InsertText and
// whose closing is reported to Closed (with the window as sender).
TCharMapForm* CreateCharMapForm(QWidget* Owner, std::function<void(const QString& Text)> InsertText,
                                std::function<void(void* Sender)> Closed);
