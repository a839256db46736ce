#pragma once
// Drives a modal dialog from inside its own event loop: Drive runs once a dialog is the active modal
// widget. A dialog still open ten seconds after Drive ran is rejected (and the test fails), so a broken
// test never hangs. Polling ends with the driver's scope.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class TModalDriver {
public:
    explicit TModalDriver(std::function<void(QDialog* Dialog)> Drive) : FDrive(std::move(Drive)) {
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this] { poll(); });
        FPoll.start();
        FWatchdog.setSingleShot(true);
        QObject::connect(&FWatchdog, &QTimer::timeout, [this] {
            if (FDialog && FDialog->isVisible()) {
                ADD_FAILURE() << "modal dialog left open";
                FDialog->reject();
            }
        });
    }
    TModalDriver(const TModalDriver&) = delete;
    TModalDriver& operator=(const TModalDriver&) = delete;

    bool Ran() const { return FRan; }

private:
    void poll() {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        FPoll.stop();
        FRan = true;
        FDialog = dialog;
        FWatchdog.start(10000);
        FDrive(dialog);
    }

    std::function<void(QDialog*)> FDrive;
    QTimer FPoll;
    QTimer FWatchdog;
    QPointer<QDialog> FDialog;
    bool FRan = false;
};
