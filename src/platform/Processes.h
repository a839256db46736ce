#pragma once
// The processes running on this machine.

#include <QList>
#include <QString>

struct TProcessEntry {
    quint32 ProcessId = 0;
    QString ExeName; // the executable's file name without its folder
};

// Every process that can be seen, by ascending process id. The executable's name is that of the file
// it runs; for processes of other users, whose executable cannot be read, the name it was started by.
QList<TProcessEntry> RunningProcesses();
