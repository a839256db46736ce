/*
 * A print preview dialog that wraps a QPrintPreviewWidget with a toolbar of page and zoom
 * commands, a zoom popup menu and a two-panel status bar. Each command's hint holds a short text
 * before "|" and a long one after it. The short text becomes the caption and tooltip, and the long
 * one the status tip that event() routes to the first panel. Pages are drawn on demand: the
 * widget's paintRequested signal calls the TSynEditPrint passed to SetPrint, so with no job set
 * nothing is drawn. Clicks on the preview zoom around the clicked spot, and an application-wide
 * key filter swaps the zoom cursor while Shift is held.
 */
#include "printing/dlgPrintPreview.h"

#include "common/ShortcutText.h"
#include "printing/PageRenderer.h"
#include "printing/PrintPictures.h"
#include "ui/Exceptions.h"
#include "ui/FontSizes.h"
#include "ui/MenuItems.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

// QString::section with field 0 returns the text before the first bar, or the whole hint when
// there is none, e.g. "Zoom|Ein- / Auszoomen" gives "Zoom".
QString TPrintPreviewDialog::ShortHint(const QString& Hint) {
    return Hint.section(QLatin1Char('|'), 0, 0);
}

// Without a bar the whole hint serves as the long text too; with one, everything after the first
// bar is kept, further bars included.
QString TPrintPreviewDialog::LongHint(const QString& Hint) {
    return Hint.contains(QLatin1Char('|')) ? Hint.section(QLatin1Char('|'), 1) : Hint;
}

TPrintPreviewDialog::TPrintPreviewDialog(QPrinter* Printer, QWidget* Parent) : QDialog(Parent) {
    setObjectName(QStringLiteral("PrintPreviewDlg"));
    setWindowTitle(QStringLiteral("Druckvorschau..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(800, 600);
    setWindowState(windowState() | Qt::WindowMaximized);

    // Each command gets its icon, short caption, tooltip, status tip and a shortcut parsed from
    // text such as "Alt+F". The window shortcut context lets the shortcut fire whichever child has
    // the focus. The handler runs inside RunGuarded, and addAction puts the command into
    // actions(), which the status bar sizing below reads.
    auto action = [&](const char* Name, const QString& Hint, const QString& Shortcut, TPrintIcon Icon,
                      void (TPrintPreviewDialog::*Handler)()) {
        auto* a = new QAction(PrintIcon(Icon), ShortHint(Hint), this);
        a->setObjectName(QString::fromLatin1(Name));
        a->setProperty("Hint", Hint);
        a->setToolTip(ShortHint(Hint));
        a->setStatusTip(LongHint(Hint));
        a->setShortcut(ShortCutToKeySequence(TextToShortCut(Shortcut)));
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this,
                [this, Handler] { RunGuarded([this, Handler] { (this->*Handler)(); }); });
        addAction(a);
        return a;
    };
    FirstCmd = action("FirstCmd", QStringLiteral("erste Seite|Gehe zur ersten Seite"),
                      QStringLiteral("Alt+F"), TPrintIcon::First, &TPrintPreviewDialog::FirstCmdExecute);
    PrevCmd = action("PrevCmd", QStringLiteral("Zurück|Gehe zur vorherigen Seite"), QStringLiteral("Alt+P"),
                     TPrintIcon::Prev, &TPrintPreviewDialog::PrevCmdExecute);
    NextCmd = action("NextCmd", QStringLiteral("Weiter|Gehe zur nächsten Seite"), QStringLiteral("Alt+N"),
                     TPrintIcon::Next, &TPrintPreviewDialog::NextCmdExecute);
    LastCmd = action("LastCmd", QStringLiteral("letzte Seite|Gehe zur letzten Seite"),
                     QStringLiteral("Alt+L"), TPrintIcon::Last, &TPrintPreviewDialog::LastCmdExecute);
    ZoomCmd = action("ZoomCmd", QStringLiteral("Zoom|Ein- / Auszoomen"), QStringLiteral("Alt+Z"),
                     TPrintIcon::Zoom, &TPrintPreviewDialog::ZoomCmdExecute);
    PrintCmd = action("PrintCmd", QStringLiteral("Drucken...|Das Dokument drucken"), QStringLiteral("Strg+P"),
                      TPrintIcon::Print, &TPrintPreviewDialog::PrintCmdExecute);
    CloseCmd = action("CloseCmd", QStringLiteral("Schließen|Druckvorschau schließen"),
                      QStringLiteral("Alt+C"), TPrintIcon::Close, &TPrintPreviewDialog::CloseCmdExecute);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // An empty caption makes a separator. The tag chooses the zoom for FitMenuClick: -1 is the
    // whole page, -2 the page width, and a positive tag is a percentage. Separators get tag 0 but
    // no handler.
    auto zoomEntry = [&](const char* Name, const QString& Caption, int Tag) {
        QAction* a = Caption.isEmpty() ? PopupMenu->addSeparator() : PopupMenu->addAction(Caption);
        a->setObjectName(QString::fromLatin1(Name));
        SetMenuTag(a, Tag);
        if (!a->isSeparator()) connect(a, &QAction::triggered, this, [this, a] { FitMenuClick(a); });
    };
    zoomEntry("FitMenu", QStringLiteral("ganze Seite"), -1);
    zoomEntry("PagewidthMenu", QStringLiteral("Seitenbreite"), -2);
    zoomEntry("N1", QString(), 0);
    zoomEntry("z25Label", QStringLiteral("25%"), 25);
    zoomEntry("z50Label", QStringLiteral("50%"), 50);
    zoomEntry("z100Label", QStringLiteral("100%"), 100);
    zoomEntry("z200Menu", QStringLiteral("200%"), 200);
    zoomEntry("z400Menu", QStringLiteral("400%"), 400);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    auto button = [&](const char* Name, QAction* Action) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(QString::fromLatin1(Name));
        b->setDefaultAction(Action);
        b->setAutoRaise(true);
        ToolBar->addWidget(b);
        return b;
    };
    FirstToolBtn = button("FirstToolBtn", FirstCmd);
    PrevToolBtn = button("PrevToolBtn", PrevCmd);
    NextToolBtn = button("NextToolBtn", NextCmd);
    LastToolBtn = button("LastToolBtn", LastCmd);
    ToolBar->addSeparator();
    ZoomToolBtn = button("ZoomToolBtn", ZoomCmd);
    // With MenuButtonPopup the button's main part runs ZoomCmd (whole page) and only its arrow
    // opens the percentage menu.
    ZoomToolBtn->setMenu(PopupMenu);
    ZoomToolBtn->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar->addSeparator();
    PrintToolBtn = button("PrintToolBtn", PrintCmd);
    ToolBar->addSeparator();
    CloseToolBtn = button("CloseToolBtn", CloseCmd);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // The hint panel holds the longest hint and at least fifty characters; the page panel a four-digit
    // page number. Longer texts widen them.
    QStringList hints;
    // At this point actions() holds the seven commands. Their status tips get the same two-space
    // prefix ApplicationEventsHint writes, so the measured width matches the shown text.
    for (const QAction* a : actions())
        hints << QStringLiteral("  ") + a->statusTip();
    // The loop order fixes the panel indices: FPanels[0] is the hint panel (at least 50 characters
    // wide) and FPanels[1] the page panel. FPanels.size() numbers their object names 0 and 1.
    for (const QStringList& usual : {hints, QStringList{QStringLiteral(" Seite: 9999")}}) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(FPanels.size()));
        SetPanelMinimumText(panel, usual, FPanels.isEmpty() ? 50 : 0);
        StatusBar->addWidget(panel);
        FPanels << panel;
    }

    // FormCreate: the preview control, whole page, its handlers and the two zoom cursors.
    SynEditPrintPreview = Printer ? new QPrintPreviewWidget(Printer, this) : new QPrintPreviewWidget(this);
    SynEditPrintPreview->setObjectName(QStringLiteral("SynEditPrintPreview"));
    SynEditPrintPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    SetScaleMode(pscWholePage);
    connect(SynEditPrintPreview, &QPrintPreviewWidget::previewChanged, this,
            [this] { SynEditPrintPreviewPreviewPage(); });
    connect(SynEditPrintPreview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* Target) {
        if (FPrint) FPrint->Print(Target);
    });
    // Clicks on the page zoom; the view must not take them for dragging.
    FView = SynEditPrintPreview->findChild<QGraphicsView*>();
    if (FView) {
        FView->setDragMode(QGraphicsView::NoDrag);
        FView->viewport()->installEventFilter(this);
    }
    // Index 1 is the cursor shown normally and index 2 the one shown while Shift is held; index 0
    // is never set here.
    FCursors[1] = ZoomCursor(true);
    FCursors[2] = ZoomCursor(false);
    setCursorIndex(1);
    // The form sees the keys first, whichever of its controls has the focus.
    qApp->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(SynEditPrintPreview, 1);
    layout->addWidget(StatusBar);
}

TPrintPreviewDialog::~TPrintPreviewDialog() {
    // The filter was installed on the whole application, so it must be removed before the dialog
    // is gone, or qApp would keep calling into it.
    qApp->removeEventFilter(this);
}

void TPrintPreviewDialog::SetPrint(TSynEditPrint* Print) {
    FPrint = Print;
    // While hidden, the refresh is left to FormShow, which calls updatePreview on every show.
    if (isVisible()) SynEditPrintPreview->updatePreview();
}

QString TPrintPreviewDialog::StatusText(int Panel) const {
    // An index outside the panels gives an empty string.
    return Panel >= 0 && Panel < FPanels.size() ? FPanels[Panel]->text() : QString();
}

void TPrintPreviewDialog::setCursorIndex(int Index) {
    FPreviewCursor = Index;
    // The viewport keeps a cursor of its own, so setting it only on the preview widget would not
    // show over the page.
    SynEditPrintPreview->setCursor(FCursors[Index]);
    if (FView) FView->viewport()->setCursor(FCursors[Index]);
}

void TPrintPreviewDialog::SetScaleMode(TSynPreviewScale Mode) {
    FScaleMode = Mode;
    // pscUserScaled only switches to custom zoom and keeps the current factor; SetScalePercent
    // sets the factor itself.
    switch (Mode) {
    case pscWholePage:
        SynEditPrintPreview->fitInView();
        break;
    case pscPageWidth:
        SynEditPrintPreview->fitToWidth();
        break;
    case pscUserScaled:
        SynEditPrintPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        break;
    }
}

int TPrintPreviewDialog::ScalePercent() const {
    // A zoom factor of 1.5 gives 150.
    return int(std::lround(SynEditPrintPreview->zoomFactor() * 100));
}

// 200 gives a factor of 2.0. The mode is noted as user scaled, so the next FormShow keeps the
// percentage instead of fitting the page.
void TPrintPreviewDialog::SetScalePercent(int Percent) {
    FScaleMode = pscUserScaled;
    SynEditPrintPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    SynEditPrintPreview->setZoomFactor(Percent / 100.0);
}

int TPrintPreviewDialog::PageNumber() const {
    return SynEditPrintPreview->currentPage();
}
int TPrintPreviewDialog::PageCount() const {
    return SynEditPrintPreview->pageCount();
}

void TPrintPreviewDialog::FormShow() {
    // The preview is refreshed before FirstCmdExecute so the page count used for clamping is
    // current.
    SynEditPrintPreview->updatePreview();
    SetScaleMode(FScaleMode);
    if (FScaleMode == pscUserScaled) SetScalePercent(ScalePercent());
    FirstCmdExecute();
}

void TPrintPreviewDialog::showEvent(QShowEvent* E) {
    QDialog::showEvent(E);
    // Spontaneous show events, such as a restore from minimized, leave the current page and zoom
    // alone.
    if (!E->spontaneous()) FormShow();
}

void TPrintPreviewDialog::setPage(int Page) {
    // The upper bound is at least 1, so an empty preview still gets page 1. With 5 pages, NextCmd
    // on page 5 asks for 6 and stays on 5. The page panel is then refreshed directly.
    SynEditPrintPreview->setCurrentPage(std::clamp(Page, 1, std::max(1, PageCount())));
    SynEditPrintPreviewPreviewPage();
}

void TPrintPreviewDialog::FirstCmdExecute() {
    setPage(1);
}
void TPrintPreviewDialog::PrevCmdExecute() {
    setPage(PageNumber() - 1);
}
void TPrintPreviewDialog::NextCmdExecute() {
    setPage(PageNumber() + 1);
}
void TPrintPreviewDialog::LastCmdExecute() {
    setPage(PageCount());
}
void TPrintPreviewDialog::ZoomCmdExecute() {
    SetScaleMode(pscWholePage);
}

void TPrintPreviewDialog::PrintCmdExecute() {
    // With no receiver on OnPrint the command does nothing, and the preview is not rebuilt either.
    if (!isSignalConnected(QMetaMethod::fromSignal(&TPrintPreviewDialog::OnPrint))) return;
    emit OnPrint(this);
    // The print dialog may have chosen other paper.
    SynEditPrintPreview->updatePreview();
}

void TPrintPreviewDialog::CloseCmdExecute() {
    close();
}

void TPrintPreviewDialog::FitMenuClick(QAction* Sender) {
    // Percentage tags such as 25 or 400 go straight to SetScalePercent.
    switch (const int tag = MenuTag(Sender)) {
    case -1:
        SetScaleMode(pscWholePage);
        break;
    case -2:
        SetScaleMode(pscPageWidth);
        break;
    default:
        SetScalePercent(tag);
        break;
    }
}

void TPrintPreviewDialog::ApplicationEventsHint(const QString& Hint) {
    // The same two-space indent as the hint texts measured in the constructor.
    FPanels[0]->setText(QStringLiteral("  ") + LongHint(Hint));
}

void TPrintPreviewDialog::SynEditPrintPreviewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers Modifiers) {
    // The mouse button is ignored. With Shift the zoom halves down to 25%, e.g. 40 gives 25. A
    // click on the whole-page view jumps to 100%. Otherwise the zoom doubles up to 400%, e.g. 150
    // gives 300 and 300 gives 400.
    if (Modifiers & Qt::ShiftModifier)
        SetScalePercent(std::max(25, ScalePercent() / 2));
    else if (FScaleMode == pscWholePage)
        SetScalePercent(100);
    else
        SetScalePercent(std::min(400, ScalePercent() * 2));
}

void TPrintPreviewDialog::SynEditPrintPreviewPreviewPage() {
    // The page panel shows " Seite: " and the current page, e.g. " Seite: 3".
    FPanels[1]->setText(QStringLiteral(" Seite: ") + QString::number(PageNumber()));
}

void TPrintPreviewDialog::FormKeyDown(int Key) {
    if (Key == Qt::Key_Shift) setCursorIndex(2);
}

void TPrintPreviewDialog::FormKeyUp(int Key) {
    if (Key == Qt::Key_Shift) setCursorIndex(1);
}

bool TPrintPreviewDialog::event(QEvent* E) {
    // Status tips of the tool buttons travel up to the form: the long hint goes to the status bar.
    if (E->type() == QEvent::StatusTip) {
        // Returning true keeps the status tip from going on to QDialog.
        ApplicationEventsHint(static_cast<QStatusTipEvent*>(E)->tip());
        return true;
    }
    return QDialog::event(E);
}

bool TPrintPreviewDialog::eventFilter(QObject* Watched, QEvent* E) {
    // The scene point under the mouse is taken before the zoom and mapped back to the viewport
    // after it. The scroll bars then move by the difference, e.g. from (100,50) to (180,90) they
    // scroll by 80 and 40. Returning true keeps the view from handling the press itself.
    if (FView && Watched == FView->viewport() && E->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(E);
        // The spot clicked stays under the mouse while the zoom changes.
        const QPoint at = mouse->position().toPoint();
        const QPointF spot = FView->mapToScene(at);
        SynEditPrintPreviewMouseDown(mouse->button(), mouse->modifiers());
        const QPoint shift = FView->mapFromScene(spot) - at;
        FView->horizontalScrollBar()->setValue(FView->horizontalScrollBar()->value() + shift.x());
        FView->verticalScrollBar()->setValue(FView->verticalScrollBar()->value() + shift.y());
        return true;
    }
    // Only keys aimed at widgets in this window count, and auto-repeats are skipped so holding
    // Shift sets the cursor once. The event is not consumed, so the key still reaches its widget.
    if ((E->type() == QEvent::KeyPress || E->type() == QEvent::KeyRelease) && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(E);
        if (!key->isAutoRepeat()) {
            if (E->type() == QEvent::KeyPress)
                FormKeyDown(key->key());
            else
                FormKeyUp(key->key());
        }
    }
    return QDialog::eventFilter(Watched, E);
}
