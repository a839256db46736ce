#pragma once
// What the window does while a file is read: after 0.3 s the status bar tells how far reading has come
// and the window paints again; Esc stops reading. Other input is dropped until reading ends, so no
// command runs on a half-read document.

#include "io/uIO.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>

class TWindowReadProgress : public QObject, public TReadProgress {
public:
    // ShowText puts a text into the status bar (empty: nothing shown).
    explicit TWindowReadProgress(std::function<void(const QString& Text)> ShowText);

    void ReadStarted() override;
    bool ReadStep(qint64 Done, qint64 Total) override;
    void ReadFinished() override;
    bool Reading() const { return FReading; }

    // Nothing is shown before reading took this long.
    int DelayMs = 300;

protected:
    bool eventFilter(QObject* Watched, QEvent* E) override;

private:
    std::function<void(const QString& Text)> FShowText;
    QElapsedTimer FClock;
    qint64 FLastEventsMs = 0;
    bool FReading = false;
    bool FShown = false;
    bool FStopped = false;
};
