// vellumix-script: runs a Vellumix user script against a document without a window.

#include "platform/NativeFileName.h"
#include "scripting/ScriptRunner.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vellumix"));
    // File names keep their bytes, UTF-8 or not.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << FileNameFromNative(argv[i]);
    return RunScriptRunner(arguments, stdout, stderr);
}
