#include "platform/Instance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

bool StartNewInstance(const QString& Argument) {
    // No shell is involved: the argument reaches the new process as one piece, blanks and all.
    QStringList arguments;
    if (!Argument.isEmpty()) arguments << Argument;
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

bool StartNewInstanceWith(const QString& Name, const QString& Value) {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(Name, Value);
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

QString ProgramFolder() {
    return QCoreApplication::applicationDirPath();
}
