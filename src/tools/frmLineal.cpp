/*
 * Shows a screen ruler as a frameless window that stays on top of others and is painted from the
 * marks that RulerMarks gives for its length. Mouse tracking feeds the position under the cursor
 * into ValueLabel. A button press followed by enough movement drags the window, and a right click
 * without a drag opens the context menu. The menu's actions set preset sizes, rotate the ruler,
 * copy the value, accept or cancel. Each action's shortcut is also installed on the window, so the
 * keys work without opening the menu. Execute runs the window modally, and ValueText hands the
 * measured position to the caller.
 */
#include "tools/frmLineal.h"

#include "tools/RulerMarks.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
// The ruler's ground colour, also painted under each number so that the number covers the mark
// line.
const QColor cream(0xFF, 0xFB, 0xF0);
} // namespace

TLinealForm::TLinealForm(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("LinealForm"));
    setWindowTitle(QStringLiteral("Vellumix - Lineal"));
    // The main window is hidden while the ruler shows: closing the ruler must not end the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, cream);
    setPalette(pal);
    setAutoFillBackground(true);
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    // Starts horizontal: 640 pixels long and RulerThickness across.
    resize(640, RulerThickness);
    // Placed at the top left of the primary screen's free area; with no screen, the window keeps
    // its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().topLeft());

    ValueLabel = new QLabel(QStringLiteral("000"), this);
    ValueLabel->setObjectName(QStringLiteral("ValueLabel"));
    ValueLabel->setFont(font());
    // Room for a four-digit position in the ruler's font.
    ValueLabel->setFixedSize(ValueLabel->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 4,
                             ValueLabel->fontMetrics().height());
    ValueLabel->setAlignment(Qt::AlignCenter);
    QPalette labelPalette = ValueLabel->palette();
    labelPalette.setColor(QPalette::Window, Qt::yellow);
    labelPalette.setColor(QPalette::WindowText, Qt::black);
    ValueLabel->setPalette(labelPalette);
    ValueLabel->setAutoFillBackground(true);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Builds one action with its shortcut and connects it to its handler. The menu shows the
    // action, and the window also holds it.
    auto entry = [this](const char* Name, const QString& Caption, const QKeySequence& Key, auto Handler) {
        auto* action = new QAction(Caption, this);
        action->setObjectName(QString::fromLatin1(Name));
        action->setShortcut(Key);
        connect(action, &QAction::triggered, this, Handler);
        PopupMenu->addAction(action);
        // Also on the window, so the plain keys work whenever the ruler has the focus.
        addAction(action);
        return action;
    };
    auto separator = [this](const char* Name) {
        PopupMenu->addSeparator()->setObjectName(QString::fromLatin1(Name));
    };
    s640Menu = entry("s640Menu", QStringLiteral("640 x 480"), Qt::Key_1, [this] { SizeMenuClick(0); });
    s800Menu = entry("s800Menu", QStringLiteral("800 x 600"), Qt::Key_2, [this] { SizeMenuClick(1); });
    s1024Menu = entry("s1024Menu", QStringLiteral("1024 x 768"), Qt::Key_3, [this] { SizeMenuClick(2); });
    s1280Menu = entry("s1280Menu", QStringLiteral("1280 x 1024"), Qt::Key_4, [this] { SizeMenuClick(3); });
    s1400Menu = entry("s1400Menu", QStringLiteral("1400 x 1050"), Qt::Key_5, [this] { SizeMenuClick(4); });
    separator("N1");
    Drehen1 = entry("Drehen1", QStringLiteral("Drehen"), Qt::Key_D, [this] { Drehen(); });
    separator("N2");
    Kopieren1 = entry("Kopieren1", QStringLiteral("Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C),
                      [this] { Kopieren1Click(); });
    separator("N3");
    OkMenu = entry("OkMenu", QStringLiteral("OK"), Qt::Key_Return, [this] { accept(); });
    // Replaces the single Return shortcut with Return and Enter, so both keypad and main keys
    // accept.
    OkMenu->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    CancelMenu = entry("CancelMenu", QStringLiteral("Abbrechen"), Qt::Key_Escape, [this] { reject(); });

    // FormCreate: horizontal, the label centred within the first 50 pixels.
    FHorizontal = true;
    // The label needs its fixed size before it can be placed.
    placeLabel();
}

bool TLinealForm::Execute() {
    return exec() == QDialog::Accepted;
}

QString TLinealForm::ValueText() const {
    return ValueLabel->text();
}

void TLinealForm::placeLabel() {
    const int w = ValueLabel->width();
    const int h = ValueLabel->height();
    // Horizontal: centred across the height within the first RulerThickness pixels. Vertical:
    // centred across the width within the first RulerThickness pixels of height.
    if (FHorizontal)
        ValueLabel->move((RulerThickness - w) / 2, (height() - h) / 2);
    else
        ValueLabel->move((width() - w) / 2, (RulerThickness - h) / 2);
}

void TLinealForm::Drehen() {
    // The new size is computed from the old size and the old orientation, so it must come before
    // FHorizontal flips.
    const QSize size = RotatedRulerSize(this->size(), FHorizontal);
    FHorizontal = !FHorizontal;
    resize(size);
    placeLabel();
    update();
}

void TLinealForm::SizeMenuClick(int Entry) {
    // Entry 0 to 4 matches the menu order from "640 x 480" to "1400 x 1050".
    resize(MenuRulerSize(size(), FHorizontal, Entry));
    update();
}

void TLinealForm::Kopieren1Click() {
    QApplication::clipboard()->setText(ValueLabel->text());
}

void TLinealForm::FormMouseMove(QPoint Position) {
    // Over the label the value stays, so the label does not show its own position.
    if (ValueLabel->geometry().contains(Position)) return;
    // Positions count from 1 along the ruler: pixel x = 0 in horizontal mode shows "1".
    ValueLabel->setText(QString::number((FHorizontal ? Position.x() : Position.y()) + 1));
}

void TLinealForm::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Without a frame some window managers do not focus it on their own; the keys need the focus.
    activateWindow();
}

void TLinealForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Opaque mode with the cream background gives text and lines a cream ground.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(cream);
    const QFontMetrics metrics(font());
    const int w = width();
    const int h = height();
    const QPen red(QColor(0xFF, 0, 0), 1);
    const QPen black(Qt::black, 1);
    const QPen blue(QColor(0, 0, 0xFF), 1);
    // Marks are laid out along the ruler's length: the width when horizontal, the height when
    // vertical.
    for (const TRulerMark& mark : RulerMarks(FHorizontal ? w : h, FHorizontal)) {
        const int at = mark.Pos;
        // A line across the ruler, or a pair of ticks Length long at both edges.
        auto across = [&](const QPen& Pen) {
            p.setPen(Pen);
            if (FHorizontal)
                p.drawLine(at, 0, at, h);
            else
                p.drawLine(0, at, w, at);
        };
        auto ticks = [&](const QPen& Pen, int Length) {
            p.setPen(Pen);
            if (FHorizontal) {
                p.drawLine(at, 0, at, Length);
                p.drawLine(at, h - Length, at, h);
            } else {
                p.drawLine(0, at, Length, at);
                p.drawLine(w - Length, at, w, at);
            }
        };
        switch (mark.Kind) {
        case TRulerMarkKind::Resolution:
            across(red);
            break;
        case TRulerMarkKind::Number: {
            across(black);
            const QString text = QString::number(mark.Number);
            const int tw = metrics.horizontalAdvance(text);
            const int th = metrics.height();
            // The box is centred on the mark: text 18 pixels wide at position 100 starts at 91.
            const QRect box = FHorizontal ? QRect(at - tw / 2, h / 2 - th / 2, tw, th)
                                          : QRect(w / 2 - tw / 2, at - th / 2, tw, th);
            p.fillRect(box, cream);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
            break;
        }
        case TRulerMarkKind::Tick10:
            ticks(black, 10);
            break;
        case TRulerMarkKind::Tick5:
            ticks(blue, 5);
            break;
        }
    }
}

void TLinealForm::mousePressEvent(QMouseEvent* E) {
    if (E->button() == Qt::LeftButton || E->button() == Qt::RightButton) {
        // Left and right buttons both start a possible drag. The press point and window position
        // are the base for the move.
        FPressed = true;
        FDragging = false;
        FPressGlobal = E->globalPosition().toPoint();
        FPressWindowPos = pos();
        E->accept();
        return;
    }
    QDialog::mousePressEvent(E);
}

void TLinealForm::mouseMoveEvent(QMouseEvent* E) {
    if (FPressed && (E->buttons() & (Qt::LeftButton | Qt::RightButton))) {
        const QPoint delta = E->globalPosition().toPoint() - FPressGlobal;
        // The window only starts moving once the mouse has gone the platform's drag distance, so a
        // click with a small jitter still counts as a click.
        if (!FDragging && delta.manhattanLength() >= QApplication::startDragDistance()) FDragging = true;
        // Moves by the distance from the press point, measured on screen, so the grab point stays
        // under the cursor.
        if (FDragging) move(FPressWindowPos + delta);
        return;
    }
    // Without a pressed button, mouse tracking still delivers moves, and they update the label.
    FormMouseMove(E->position().toPoint());
}

void TLinealForm::mouseReleaseEvent(QMouseEvent* E) {
    // The flags are reset on each release, so the next press starts fresh.
    const bool clicked = FPressed && !FDragging;
    FPressed = false;
    FDragging = false;
    // A right click that did not move the window opens the context menu.
    if (clicked && E->button() == Qt::RightButton) PopupMenu->popup(E->globalPosition().toPoint());
}

void TLinealForm::contextMenuEvent(QContextMenuEvent* E) {
    // Mouse clicks are answered on release, after a possible drag; the menu key opens it at the label.
    if (E->reason() != QContextMenuEvent::Mouse)
        PopupMenu->popup(mapToGlobal(ValueLabel->geometry().center()));
    // Accepted in both cases, so a mouse-triggered event does nothing more.
    E->accept();
}
