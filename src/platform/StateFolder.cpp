// POSIX implementation.

#include "platform/StateFolder.h"

#include "common/SystemErrors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString stateHome() {
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.local/state");
}

// Makes Path (its parent exists) as a folder of this user's with Mode, or takes the one that is there.
int makeFolder(const QByteArray& Path, mode_t Mode, bool Narrow) {
    if (mkdir(Path.constData(), Mode) == 0) return 0;
    if (errno != EEXIST) return errno;
    struct stat s {};
    if (lstat(Path.constData(), &s) != 0) return errno;
    if (!S_ISDIR(s.st_mode)) return ENOTDIR;
    if (!Narrow) return 0;
    // The folder that holds the user's texts: nobody else may own it or look into it.
    if (s.st_uid != geteuid()) return EACCES;
    if ((s.st_mode & 07777) != Mode && chmod(Path.constData(), Mode) != 0) return errno;
    return 0;
}
} // namespace

QString RecoveryFolder(QString* Error) {
    const QString home = stateHome();
    const QString folder = home + QStringLiteral("/vellumix/recovery");
    // The state home and its parents as the XDG rules make them (0700); ours narrowed in any case.
    if (!QDir().mkpath(home)) {
        if (Error)
            *Error = QStringLiteral("Ordner \"%1\" kann nicht angelegt werden.")
                         .arg(QDir::toNativeSeparators(home));
        return QString();
    }
    for (const QString& path : {home + QStringLiteral("/vellumix"), folder}) {
        if (const int error = makeFolder(QFile::encodeName(path), 0700, true)) {
            if (Error)
                *Error = QStringLiteral("Ordner \"%1\" kann nicht verwendet werden. %2")
                             .arg(QDir::toNativeSeparators(path), SystemErrorText(error));
            return QString();
        }
    }
    return folder;
}
