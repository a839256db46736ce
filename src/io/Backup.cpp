#include "io/Backup.h"

#include "platform/FileCopy.h"
#include "shell/base/Exceptions.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {
QString numberText(int Number) {
    return QString::number(Number).rightJustified(3, QLatin1Char('0'));
}

[[noreturn]] void systemError(int Code, const QString& Reason) {
    throw Exception(QStringLiteral("Systemfehler.  Code: %1.\r\n%2").arg(QString::number(Code), Reason));
}
} // namespace

QString BackupName(const QString& FileName, int Number) {
    return QStringLiteral("%1.bak.%2").arg(FileName, numberText(Number));
}

int CreateNumberedBackup(const QString& FileName) {
    for (int number = 0; number < std::numeric_limits<int>::max(); ++number) {
        const QString name = BackupName(FileName, number);
        if (QFileInfo::exists(name)) continue;
        int code = 0;
        QString reason;
        switch (CopyFileExclusive(FileName, name, code, reason)) {
        case crCopied:
            return number;
        case crTargetExists:
            continue; // taken in the meantime: the next number
        case crFailed:
            systemError(code, reason);
        }
    }
    systemError(EEXIST, QString::fromLocal8Bit(std::strerror(EEXIST)));
}

QString BackupStatusText(const QString& FileName, int Number) {
    const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
    return QStringLiteral("Backup \"%1.bak.%2\" erstellt in \"%3\"")
        .arg(FileName.mid(slash + 1), numberText(Number), FileName.left(slash + 1));
}
