// vellumix-script: runs a Vellumix user script against a document without a window.

#include "scripting/ScriptRunner.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vellumix"));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return RunScriptRunner(arguments, stdout, stderr);
}
