/*
 * Paints and drives the character grid: each code point of the range takes a square cell plus a
 * 1-pixel gap, 16 to a row, and the vertical scroll bar's value is the top row. Keys, the mouse
 * and SetCharacter all pass through select, which clamps the code into the range, scrolls it into
 * view, repaints, and reports OnSelectChar only when the code changed. A font change recomputes
 * the cell size and the scroll range. The zoom panel is a child of the viewport and hides whenever
 * the grid scrolls, loses focus, changes font or filter, or the mouse is released.
 */
#include "html/CharMapGrid.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {
bool isSurrogate(char32_t Code) {
    return Code >= 0xD800 && Code <= 0xDFFF;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TCharZoomPanel

TCharZoomPanel::TCharZoomPanel(QWidget* Parent) : QWidget(Parent) {
    // Mouse events pass through the panel to the viewport beneath, so a drag over it keeps
    // selecting cells.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TCharZoomPanel::ShowCharacter(char32_t Code, bool Glyph, const QFont& GridFont, const QRect& Cell,
                                   bool Shadow) {
    FCode = Code;
    FGlyph = Glyph;
    FShadow = Shadow;
    FFont = GridFont;
    // The glyph is drawn at three times the grid font's pixel size. The box is that line height
    // plus a 12-pixel margin, and the widget grows by ShadowOffset on both axes to hold the
    // shadow.
    const int pixels = QFontInfo(GridFont).pixelSize();
    FFont.setPixelSize(pixels * 3);
    const int box = QFontMetrics(FFont).height() + 12;
    const int size = box + (Shadow ? ShadowOffset : 0);
    // Centred on the cell, kept inside the grid.
    QPoint topLeft = Cell.center() - QPoint(box / 2, box / 2);
    const QRect room = parentWidget()->rect();
    // The clamp uses the size including the shadow, so the shadow stays inside the grid; max(0, …)
    // pins a panel larger than the grid to its top-left corner.
    topLeft.setX(std::clamp(topLeft.x(), 0, std::max(0, room.width() - size)));
    topLeft.setY(std::clamp(topLeft.y(), 0, std::max(0, room.height() - size)));
    setGeometry(QRect(topLeft, QSize(size, size)));
    show();
    raise();
    update();
}

void TCharZoomPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The frame is the widget minus the shadow strip. The shadow is the same square shifted by
    // ShadowOffset and painted first, so the frame covers it.
    const int box = width() - (FShadow ? ShadowOffset : 0);
    const QRect frame(0, 0, box, box);
    if (FShadow) p.fillRect(frame.translated(ShadowOffset, ShadowOffset), QColor(0, 0, 0, 110));
    p.fillRect(frame, palette().color(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    if (FGlyph) {
        p.setFont(FFont);
        p.drawText(frame, Qt::AlignCenter, QString::fromUcs4(&FCode, 1));
    }
}

// ---------------------------------------------------------------------------------------------
// TCharMapGrid

TCharMapGrid::TCharMapGrid(QWidget* Parent) : QAbstractScrollArea(Parent), FMetrics(font()) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::Box);
    setFrameShadow(QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // One step is one row, because the scroll bar counts rows, not pixels.
    verticalScrollBar()->setSingleStep(1);
    FZoomPanel = new TCharZoomPanel(viewport());
    updateMetrics();
    // This comes last because it needs the panel and the metrics: it hides the panel, sizes the
    // scroll bar and emits the first OnSelectChar.
    SetFilter(0);
}

void TCharMapGrid::updateMetrics() {
    FMetrics = QFontMetrics(font());
    // Each cell also takes a 1-pixel grid line, so a row or column spans FCellSize + 1 pixels.
    FCellSize = FMetrics.height() + 8;
    updateScrollBar();
    viewport()->update();
}

void TCharMapGrid::changeEvent(QEvent* E) {
    QAbstractScrollArea::changeEvent(E);
    if (E->type() == QEvent::FontChange) {
        HideZoomPanel();
        updateMetrics();
    }
}

int TCharMapGrid::VisibleRowCount() const {
    // The leading grid line is subtracted first; a 250-pixel viewport with 24-pixel cells gives
    // 249 / 25 = 9 whole rows, and never fewer than 1.
    return std::max(1, (viewport()->height() - 1) / (FCellSize + 1));
}

int TCharMapGrid::TopRow() const {
    return verticalScrollBar()->value();
}

void TCharMapGrid::updateScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    const int visible = VisibleRowCount();
    bar->setPageStep(visible);
    // The last row can only reach the bottom, not the top: 4096 rows with 9 visible give values 0
    // to 4087.
    bar->setRange(0, std::max(0, RowCount() - visible));
}

void TCharMapGrid::resizeEvent(QResizeEvent* E) {
    QAbstractScrollArea::resizeEvent(E);
    updateScrollBar();
}

void TCharMapGrid::scrollContentsBy(int, int) {
    // TopRow is read from the scroll bar at paint time, so a repaint suffices; the panel hides
    // because its cell moved.
    HideZoomPanel();
    viewport()->update();
}

void TCharMapGrid::SetFilter(int Value) {
    // An out-of-range filter clamps to the first or last one. OnSelectChar is emitted even when
    // the character stays the same.
    FFilter = std::clamp(Value, 0, FilterCount - 1);
    FRange = FilterRange(FFilter);
    HideZoomPanel();
    updateScrollBar();
    verticalScrollBar()->setValue(0);
    FCharacter = FRange.First;
    viewport()->update();
    emit OnSelectChar(this, FCharacter);
}

void TCharMapGrid::SetCharacter(char32_t Code) {
    select(Code, false);
}

void TCharMapGrid::select(char32_t Code, bool Zoom) {
    Code = std::clamp(Code, FRange.First, FRange.Last);
    const int row = int(Code - FRange.First) / ColCount();
    QScrollBar* bar = verticalScrollBar();
    // Scrolls only as far as needed: a row above the view becomes the top row, one below it the
    // bottom row. With top 10 and 9 visible, row 25 gives top 17.
    if (row < bar->value())
        bar->setValue(row);
    else if (row >= bar->value() + VisibleRowCount())
        bar->setValue(row - VisibleRowCount() + 1);
    // Compared before storing, so selecting the same code again reports nothing, though the zoom
    // still shows.
    const bool changed = Code != FCharacter;
    FCharacter = Code;
    viewport()->update();
    if (Zoom) showZoom();
    if (changed) emit OnSelectChar(this, FCharacter);
}

void TCharMapGrid::showZoom() {
    const QRect cell = CellRect(FCharacter);
    if (!FShowZoomPanel || cell.isEmpty()) {
        HideZoomPanel();
        return;
    }
    FZoomPanel->ShowCharacter(FCharacter, IsDrawn(FCharacter), font(), cell, FShowShadow);
}

void TCharMapGrid::HideZoomPanel() {
    FZoomPanel->hide();
}

QRect TCharMapGrid::CellRect(char32_t Code) const {
    if (Code < FRange.First || Code > FRange.Last) return QRect();
    const int index = int(Code - FRange.First);
    const int row = index / ColCount() - TopRow();
    // Row may equal VisibleRowCount, so the partly visible row under the last whole one still gets
    // a cell, as paintEvent draws it.
    if (row < 0 || row > VisibleRowCount()) return QRect();
    const int col = index % ColCount();
    // Cells start 1 pixel in, after the grid line, and step by FCellSize + 1; column 2 with
    // 24-pixel cells starts at x = 51.
    return QRect(1 + col * (FCellSize + 1), 1 + row * (FCellSize + 1), FCellSize, FCellSize);
}

bool TCharMapGrid::CharAt(QPoint Pos, char32_t& Code) const {
    // Points in the top or left grid line, past column 15, or beyond the range's last code point
    // give false. The index is 64-bit before it is compared with the count.
    if (Pos.x() < 1 || Pos.y() < 1) return false;
    const int col = (Pos.x() - 1) / (FCellSize + 1);
    const int row = (Pos.y() - 1) / (FCellSize + 1) + TopRow();
    if (col >= ColCount()) return false;
    const qint64 index = qint64(row) * ColCount() + col;
    if (index >= FRange.Count()) return false;
    Code = FRange.First + char32_t(index);
    return true;
}

bool TCharMapGrid::IsValidChar(char32_t Code) const {
    // Surrogates are excluded before the font is asked.
    return !isSurrogate(Code) && FMetrics.inFontUcs4(uint(Code));
}

bool TCharMapGrid::IsDrawn(char32_t Code) const {
    return !isSurrogate(Code) && (!FHighlightInvalid || IsValidChar(Code));
}

void TCharMapGrid::SetHighlightInvalid(bool Value) {
    FHighlightInvalid = Value;
    viewport()->update();
}

void TCharMapGrid::SetShowZoomPanel(bool Value) {
    FShowZoomPanel = Value;
    if (!Value) HideZoomPanel();
}

void TCharMapGrid::SetShowShadow(bool Value) {
    FShowShadow = Value;
    if (FZoomPanel->isVisible()) showZoom();
}

void TCharMapGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    // This fill shows through the 1-pixel gaps between cells as the grid lines.
    p.fillRect(viewport()->rect(), pal.color(QPalette::Mid));
    p.setFont(font());
    const int first = TopRow() * ColCount();
    // One row past the whole visible rows is painted, for the partly visible one, stopping at the
    // end of the range.
    const int last = std::min(FRange.Count(), (TopRow() + VisibleRowCount() + 1) * ColCount());
    const QColor invalid = pal.color(QPalette::Midlight).darker(108);
    for (int index = first; index < last; ++index) {
        const char32_t code = FRange.First + char32_t(index);
        const QRect cell = CellRect(code);
        const bool selected = code == FCharacter;
        const bool valid = IsValidChar(code);
        QColor background = pal.color(QPalette::Base);
        // Selection wins over the invalid mark, so a selected missing glyph shows the highlight
        // colour without a character.
        if (selected)
            background = pal.color(QPalette::Highlight);
        else if (!valid && FHighlightInvalid)
            background = invalid;
        p.fillRect(cell, background);
        if (IsDrawn(code)) {
            p.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
            p.drawText(cell, Qt::AlignCenter, QString::fromUcs4(&code, 1));
        }
        // The dotted rectangle is inset to stay inside the cell and appears only while the grid
        // has focus.
        if (selected && hasFocus()) {
            p.setPen(QPen(pal.color(QPalette::HighlightedText), 1, Qt::DotLine));
            p.drawRect(cell.adjusted(1, 1, -2, -2));
        }
    }
    // Cells past the end of the block stay in the window colour.
    for (int index = std::max(last, first); index < (TopRow() + VisibleRowCount() + 1) * ColCount();
         ++index) {
        // Blank cells use CellRect's layout. A 200-point block ends at row 12, column 7, so
        // columns 8 to 15 of that row get the window colour.
        const int row = index / ColCount() - TopRow(), col = index % ColCount();
        p.fillRect(QRect(1 + col * (FCellSize + 1), 1 + row * (FCellSize + 1), FCellSize, FCellSize),
                   pal.color(QPalette::Window));
    }
}

void TCharMapGrid::keyPressEvent(QKeyEvent* E) {
    // Kept 64-bit so moving up or paging from near 0 can go below zero before the clamp brings it
    // back.
    const qint64 current = qint64(FCharacter);
    qint64 target = current;
    const int page = VisibleRowCount() * ColCount();
    switch (E->key()) {
    case Qt::Key_Left:
        target -= 1;
        break;
    case Qt::Key_Right:
        target += 1;
        break;
    case Qt::Key_Up:
        target -= ColCount();
        break;
    case Qt::Key_Down:
        target += ColCount();
        break;
    case Qt::Key_PageUp:
        target -= page;
        break;
    case Qt::Key_PageDown:
        target += page;
        break;
    case Qt::Key_Home:
        // Home and End go to the first and last column of the current row, or to the range's ends
        // with Ctrl. From 0x0375 in a range starting at 0x0370, Home gives 0x0370 and End gives
        // 0x037F.
        target = E->modifiers() & Qt::ControlModifier ? FRange.First
                                                      : current - (current - FRange.First) % ColCount();
        break;
    case Qt::Key_End:
        target = E->modifiers() & Qt::ControlModifier
                     ? FRange.Last
                     : current - (current - FRange.First) % ColCount() + ColCount() - 1;
        break;
    default: {
        QChar key = E->text().isEmpty() ? QChar() : E->text().at(0);
        if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) key = QLatin1Char('\r');
        // Other keys reach OnKeyPress as their first typed character, with Return and Enter as CR.
        // A handler that clears key keeps the event from the base class.
        if (!key.isNull()) {
            emit OnKeyPress(this, key);
            if (key.isNull()) return;
        }
        QAbstractScrollArea::keyPressEvent(E);
        return;
    }
    }
    // The clamp stops arrows at the range's ends and pulls an End in a short last row back to the
    // last code point.
    target = std::clamp<qint64>(target, FRange.First, FRange.Last);
    select(char32_t(target), true);
}

void TCharMapGrid::mousePressEvent(QMouseEvent* E) {
    setFocus(Qt::MouseFocusReason);
    char32_t code;
    if (E->button() == Qt::LeftButton && CharAt(E->position().toPoint(), code)) select(code, true);
}

void TCharMapGrid::mouseMoveEvent(QMouseEvent* E) {
    char32_t code;
    // Dragging with the left button moves the selection and the zoom along; release hides the
    // panel.
    if ((E->buttons() & Qt::LeftButton) && CharAt(E->position().toPoint(), code)) select(code, true);
}

void TCharMapGrid::mouseReleaseEvent(QMouseEvent*) {
    HideZoomPanel();
}

void TCharMapGrid::mouseDoubleClickEvent(QMouseEvent* E) {
    char32_t code;
    if (E->button() != Qt::LeftButton || !CharAt(E->position().toPoint(), code)) return;
    // The character is selected without zoom before OnDblClick, so handlers can read it through
    // Character().
    select(code, false);
    emit OnDblClick(this);
}

void TCharMapGrid::contextMenuEvent(QContextMenuEvent* E) {
    // Without a menu set, a right click does nothing.
    if (PopupMenu) PopupMenu->popup(E->globalPos());
}

void TCharMapGrid::focusOutEvent(QFocusEvent* E) {
    HideZoomPanel();
    QAbstractScrollArea::focusOutEvent(E);
}
