#include "platform/Instance.h"

#include <QCoreApplication>
#include <QProcess>

bool StartNewInstance(const QString& Argument) {
    // No shell is involved: the argument reaches the new process as one piece, blanks and all.
    QStringList arguments;
    if (!Argument.isEmpty())
        arguments << Argument;
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

QString ProgramFolder() { return QCoreApplication::applicationDirPath(); }
