#include "platform/Processes.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace {

QString fileNameOf(const QByteArray& Path) {
    const int slash = Path.lastIndexOf('/');
    return QFile::decodeName(slash >= 0 ? Path.mid(slash + 1) : Path);
}

QString exeName(const QString& Folder) {
    char target[4096];
    const ssize_t n =
        readlink(QFile::encodeName(Folder + QLatin1String("/exe")).constData(), target, sizeof target - 1);
    if (n > 0) {
        QByteArray path(target, int(n));
        // A program whose file was replaced while it runs (an update) is still that program.
        if (path.endsWith(" (deleted)")) path.chop(10);
        return fileNameOf(path);
    }
    QFile cmdline(Folder + QLatin1String("/cmdline"));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray first = cmdline.read(4096).split('\0').value(0);
        if (!first.isEmpty()) return fileNameOf(first);
    }
    // Kernel threads have neither; their name is all there is.
    QFile comm(Folder + QLatin1String("/comm"));
    if (comm.open(QIODevice::ReadOnly)) return QFile::decodeName(comm.readAll().trimmed());
    return QString();
}

} // namespace

QList<TProcessEntry> RunningProcesses() {
    QList<TProcessEntry> out;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const quint32 pid = entry.toUInt(&numeric);
        if (!numeric) continue;
        TProcessEntry process;
        process.ProcessId = pid;
        process.ExeName = exeName(QLatin1String("/proc/") + entry);
        // A process that ended meanwhile has nothing left to read.
        if (!process.ExeName.isEmpty()) out << process;
    }
    std::sort(out.begin(), out.end(),
              [](const TProcessEntry& A, const TProcessEntry& B) { return A.ProcessId < B.ProcessId; });
    return out;
}
