/*
 * Reports how far a file read has come and keeps the window responsive during the read. The reader
 * calls ReadStarted, then ReadStep for each step, then ReadFinished. Once DelayMs has passed,
 * ReadStep shows a percentage and runs the event loop for a short while under an application-wide
 * filter. That filter drops input and turns Esc into a stop, which ReadStep returns as false.
 */
#include "shell/ReadProgress.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {
// The window answers events this often while reading.
constexpr qint64 eventsEveryMs = 50;
} // namespace

TWindowReadProgress::TWindowReadProgress(std::function<void(const QString& Text)> ShowText)
    : FShowText(std::move(ShowText)) {}

void TWindowReadProgress::ReadStarted() {
    FReading = true;
    FShown = false;
    FStopped = false;
    FClock.start();
    FLastEventsMs = 0;
}

void TWindowReadProgress::ReadFinished() {
    // The status text is reset only if something was shown or the read was stopped.
    if (FShown || FStopped) FShowText(FStopped ? QStringLiteral("Öffnen abgebrochen") : QString());
    FReading = false;
}

bool TWindowReadProgress::ReadStep(qint64 Done, qint64 Total) {
    const qint64 now = FClock.elapsed();
    // With DelayMs 300, a step at 120 ms shows nothing, a step at 310 ms shows, one at 340 ms is
    // skipped (30 < 50), and one at 365 ms shows again.
    if (FStopped || now < DelayMs || (FShown && now - FLastEventsMs < eventsEveryMs)) return !FStopped;
    FLastEventsMs = now;
    FShown = true;
    // A Total of 0 shows 0 % instead of dividing by zero.
    FShowText(QStringLiteral("Öffnen: %1 % (Esc bricht ab)").arg(Total > 0 ? Done * 100 / Total : 0));
    // The window paints and takes Esc; the rest of the input is dropped meanwhile.
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::processEvents(QEventLoop::AllEvents, int(eventsEveryMs));
    QCoreApplication::instance()->removeEventFilter(this);
    return !FStopped;
}

bool TWindowReadProgress::eventFilter(QObject*, QEvent* E) {
    switch (E->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(E)->key() == Qt::Key_Escape) FStopped = true;
        // Every key press is swallowed; only Esc has an effect.
        return true;
    case QEvent::Close:
        // The window cannot be closed while a read is in progress.
        E->ignore();
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}
