#pragma once
// Records what a console runner delivers, and waits for it with the event loop running.

#include "console/ConsoleRunner.h"
#include "console/ProcessThread.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

struct TConsoleLog {
    struct TItem {
        void* Sender = nullptr;
        QString Text;
        bool Running = false;
    };
    QList<TItem> Items;

    TOutputUpdateEvent Handler() {
        return [this](void* Sender, const QString& Text, bool Running) {
            Items.append({Sender, Text, Running});
        };
    }
    // Records what Runner's runs deliver from now on, as long as this log exists.
    void Follow(TConsoleRunner& Runner) {
        QObject::connect(&Runner, &TConsoleRunner::OnOutputUpdate, &Context, Handler());
    }
    QObject Context;
    int Finals() const {
        int n = 0;
        for (const TItem& i : Items)
            n += i.Running ? 0 : 1;
        return n;
    }
    // Waits until Count runs have delivered their final message (generous: machines may be busy).
    bool WaitForFinals(int Count = 1) {
        return QTest::qWaitFor([&] { return Finals() >= Count; }, 20000);
    }
    bool WaitForText(const QString& Part) {
        return QTest::qWaitFor([&] { return All().contains(Part); }, 20000);
    }
    QStringList Texts() const {
        QStringList texts;
        for (const TItem& i : Items)
            texts << i.Text;
        return texts;
    }
    QString All() const { return Texts().join(QString()); }
    // What the program wrote: everything between the echo of the command and the final message.
    QString Output() const { return Texts().mid(1, Items.size() - 2).join(QString()); }
};

inline QString Echo(const QString& Text) {
    return QLatin1String("\r\n>>> ") + Text + QLatin1String("\r\n");
}
inline QString ExitMessage(int Code) {
    return Echo(QStringLiteral("Konsolenanwendung beendet mit ExitCode %1.").arg(Code));
}
inline QString KilledMessage() {
    return Echo(QStringLiteral("Konsolenanwendung abgebrochen."));
}

// Processes of the process group Group that are still alive (zombies waiting for a parent to reap them
// do not count: they run nothing and hold no pipe).
inline int LiveProcessesInGroup(int Group) {
    int live = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid pgrp ...; the name may contain blanks, so read after its ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == Group && fields[0] != "Z") ++live;
    }
    return live;
}
