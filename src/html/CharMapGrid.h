#pragma once
// The character grid of the character map: the code points of one Unicode block (or the whole Basic
// Multilingual Plane) in 16 columns, painted row by row as they scroll into view, with a selected
// character, characters the font lacks marked, and a magnified copy of the selected character.

#include "html/uUnicodeTables.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>

class QMenu;

class TCharZoomPanel : public QWidget {
public:
    explicit TCharZoomPanel(QWidget* Parent);
    // Glyph false: the panel stays empty, as the cell does for a character the font lacks.
    void ShowCharacter(char32_t Code, bool Glyph, const QFont& GridFont, const QRect& Cell, bool Shadow);
    char32_t Character() const { return FCode; }
    bool Shadow() const { return FShadow; }
    bool Glyph() const { return FGlyph; }

protected:
    void paintEvent(QPaintEvent* E) override;

private:
    static constexpr int ShadowOffset = 5;
    char32_t FCode = 0;
    bool FShadow = true;
    bool FGlyph = true;
    QFont FFont;
};

class TCharMapGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TCharMapGrid(QWidget* Parent = nullptr);

    // ---- what is shown ----
    int Filter() const { return FFilter; }
    // Shows the filter's code points and selects the first of them.
    void SetFilter(int Value);
    RCodeRange Range() const { return FRange; }
    char32_t Character() const { return FCharacter; }
    // Selects a code point of the range (clamped into it) and scrolls it into view.
    void SetCharacter(char32_t Code);

    // ---- geometry ----
    int ColCount() const { return 16; }
    int RowCount() const { return (FRange.Count() + ColCount() - 1) / ColCount(); }
    int ColWidth() const { return FCellSize; }
    int RowHeight() const { return FCellSize; }
    int TopRow() const;
    int VisibleRowCount() const;
    // The cell of a code point in viewport coordinates (empty when it is scrolled out of view).
    QRect CellRect(char32_t Code) const;
    // The code point under a viewport position; false outside the cells.
    bool CharAt(QPoint Pos, char32_t& Code) const;

    // ---- options ----
    bool HighlightInvalid() const { return FHighlightInvalid; }
    void SetHighlightInvalid(bool Value);
    bool ShowZoomPanel() const { return FShowZoomPanel; }
    void SetShowZoomPanel(bool Value);
    bool ShowShadow() const { return FShowShadow; }
    void SetShowShadow(bool Value);
    // Whether the grid font itself has a glyph for the code point.
    bool IsValidChar(char32_t Code) const;
    // Whether the cell shows the character: a lone surrogate never, a missing glyph not while marked.
    bool IsDrawn(char32_t Code) const;

    TCharZoomPanel* ZoomPanel() const { return FZoomPanel; }
    void HideZoomPanel();

    QMenu* PopupMenu = nullptr;

signals:
    void OnSelectChar(TCharMapGrid* Sender, char32_t Code);
    void OnDblClick(TCharMapGrid* Sender);
    // A typed character; a handler that clears Key swallows it.
    void OnKeyPress(TCharMapGrid* Sender, QChar& Key);

protected:
    void paintEvent(QPaintEvent* E) override;
    void resizeEvent(QResizeEvent* E) override;
    void changeEvent(QEvent* E) override;
    void keyPressEvent(QKeyEvent* E) override;
    void mousePressEvent(QMouseEvent* E) override;
    void mouseMoveEvent(QMouseEvent* E) override;
    void mouseReleaseEvent(QMouseEvent* E) override;
    void mouseDoubleClickEvent(QMouseEvent* E) override;
    void contextMenuEvent(QContextMenuEvent* E) override;
    void focusOutEvent(QFocusEvent* E) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    void updateMetrics();
    void updateScrollBar();
    void select(char32_t Code, bool Zoom);
    void showZoom();

    int FFilter = 0;
    RCodeRange FRange{0, 0xFFFF};
    char32_t FCharacter = 0;
    int FCellSize = 24;
    bool FHighlightInvalid = true;
    bool FShowZoomPanel = true;
    bool FShowShadow = true;
    QFontMetrics FMetrics;
    TCharZoomPanel* FZoomPanel = nullptr;
};
