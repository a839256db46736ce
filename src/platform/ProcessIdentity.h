#pragma once
// What tells one run of a program from every other: the machine, its boot, the process id and the
// moment the process started. A process id alone comes back after a restart, and soon on a busy
// machine; together with the boot and the start time it names exactly one run.

#include <QByteArray>
#include <QString>

struct TProcessIdentity {
    QString Host;      // the machine's name
    QByteArray BootId; // the kernel's id of this boot (empty when unknown)
    qint64 Pid = 0;
    quint64 StartTicks = 0; // when the process started, in clock ticks since the boot
    bool operator==(const TProcessIdentity&) const = default;
};

// This process.
const TProcessIdentity& ThisProcess();
// The identity of the process Pid of this machine as it runs now; Pid 0 when there is none.
TProcessIdentity ProcessOf(qint64 Pid);

enum class TProcessState {
    Running, // that run of the program still goes on
    Gone,    // it ended (also: it is a zombie, or the machine was restarted since)
    Unknown  // another machine's: nothing can be told from here
};
TProcessState StateOf(const TProcessIdentity& Process);
