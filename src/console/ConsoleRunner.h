#pragma once
// The console part of the editor object for scripts: runs one console program at a time and routes
// its output to OnOutputUpdate, the user's input lines to the program, and the stop command to it.

#include "console/ProcessThread.h"

#include <QObject>
#include <QString>
#include <memory>

class TConsoleRunner : public QObject {
    Q_OBJECT
public:
    // BatchFile: full path of the user's batch file, used by RunConsoleBatchTool.
    explicit TConsoleRunner(const QString& BatchFile = QString());
    // Frees the current runner; a program still running is stopped.
    ~TConsoleRunner() override;

    const QString& BatchFile() const { return FBatchFile; }
    void SetBatchFile(const QString& BatchFile) { FBatchFile = BatchFile; }

    // Starts CommandLine, one program at a time: while one runs, the user is asked whether to stop it.
    // EchoText is what the output shows as the command; empty: the command line itself.
    void RunConsole(const QString& CommandLine, const QString& EchoText);
    // Stops the running program, if any.
    void KillConsoleApp();
    // Sends a line the user typed to the running program, if any.
    void SendConsoleInput(const QString& Text);

    // Script operations.
    void RunConsoleApp(const QString& Command);
    void RunConsoleBatchTool(const QString& Command);

    // The command line by which RunConsoleBatchTool hands Command to the batch file: /bin/sh runs the
    // batch file with its path quoted and the command appended unchanged.
    static QString BatchToolCommandLine(const QString& BatchFile, const QString& Command);

    // The current runner (none before the first run); a runner that has ended stays until the next run.
    TProcessThread* ProcessThread() const { return FProcessThread.get(); }

signals:
    // The output of the runner (the sender), as TOutputUpdateEvent describes it. A run started while
    // nothing handles this event shows nothing, also once a handler comes.
    void OnOutputUpdate(void* Sender, const QString& Text, bool Running);

private:
    QString FBatchFile;
    std::unique_ptr<TProcessThread> FProcessThread;
};
