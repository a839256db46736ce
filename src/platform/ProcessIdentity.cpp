// Linux implementation: the boot id and the start times come from /proc.

#include "platform/ProcessIdentity.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <signal.h>
#include <unistd.h>

namespace {
QByteArray readProcFile(const QString& Path) {
    QFile f(Path);
    // Files of /proc report no size: read what comes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) return QStringLiteral("localhost");
    return QString::fromLocal8Bit(name);
}

// The fields of /proc/<pid>/stat after the command name (which may hold blanks and parentheses):
// the state first; the start time is field 22 of the whole line, so the 20th of these.
QList<QByteArray> statFields(qint64 Pid) {
    const QByteArray stat = readProcFile(QStringLiteral("/proc/%1/stat").arg(Pid));
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) return {};
    return stat.mid(end + 2).split(' ');
}
} // namespace

const TProcessIdentity& ThisProcess() {
    static const TProcessIdentity self = [] {
        TProcessIdentity p = ProcessOf(qint64(getpid()));
        p.Pid = qint64(getpid());
        return p;
    }();
    return self;
}

TProcessIdentity ProcessOf(qint64 Pid) {
    TProcessIdentity p;
    p.Host = hostName();
    p.BootId = readProcFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed();
    const QList<QByteArray> fields = statFields(Pid);
    if (fields.size() < 20) return p;
    // A zombie has ended; only its parent has not looked yet.
    if (fields[0] == "Z" || fields[0] == "X") return p;
    p.Pid = Pid;
    p.StartTicks = fields[19].toULongLong();
    return p;
}

TProcessState StateOf(const TProcessIdentity& Process) {
    const TProcessIdentity& self = ThisProcess();
    if (Process.Host != self.Host) return TProcessState::Unknown;
    if (!Process.BootId.isEmpty() && !self.BootId.isEmpty() && Process.BootId != self.BootId)
        return TProcessState::Gone;
    if (Process.Pid <= 0 || Process.Pid > qint64(INT_MAX)) return TProcessState::Gone;
    if (kill(pid_t(Process.Pid), 0) != 0 && errno == ESRCH) return TProcessState::Gone;
    const TProcessIdentity now = ProcessOf(Process.Pid);
    if (now.Pid == 0) {
        // Without /proc nothing more can be told: a process that exists may be that run.
        return QFile::exists(QStringLiteral("/proc/self/stat")) ? TProcessState::Gone
                                                                : TProcessState::Running;
    }
    return now.StartTicks == Process.StartTicks ? TProcessState::Running : TProcessState::Gone;
}
