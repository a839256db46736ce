#pragma once
// A console program started with its standard input on one pipe and its standard output and standard
// error together on another. It runs in a process group of its own, so that stopping it also stops the
// programs it started.
//
// Threads: one reader calls ReadOutput and WaitForExitCode; the thread that started the program calls
// WriteInput and CloseInput; Kill and CancelRead may come from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class TChildProcess {
public:
    virtual ~TChildProcess() = default;

    // Blocks until output arrives, then reads at most Size bytes of it. Returns the number of bytes
    // read, 0 once every writer has gone or after CancelRead, -1 on a read error.
    virtual qint64 ReadOutput(char* Buffer, qint64 Size) = 0;
    // Makes a blocked ReadOutput and every later one return 0. The reader closes its end of the pipe
    // once it reads 0 or -1, so that programs still writing to it see a broken pipe.
    virtual void CancelRead() = 0;

    // Hands Bytes to the program's standard input, in order. Never blocks: what the pipe cannot take
    // now is written as the program reads. Bytes are dropped silently once a write has failed.
    virtual void WriteInput(const QByteArray& Bytes) = 0;
    // Closes the program's standard input (drops what was not written yet).
    virtual void CloseInput() = 0;

    // Stops the program and everything in its process group at once. False when the program had
    // already ended (programs it left behind in its group are stopped all the same).
    virtual bool Kill() = 0;

    // Waits until the program has ended and returns its exit code; a program ended by a signal gives
    // 128 + the signal's number, as shells report it. Later calls return the same code.
    virtual quint32 WaitForExitCode() = 0;
};

// Starts Arguments[0], looked up in the search path like a shell does, with the rest of the list as
// its arguments, in the current folder and environment. No shell is involved. Returns nullptr when
// the program cannot be started; ErrorText then receives the reason in German.
std::unique_ptr<TChildProcess> StartChildProcess(const QStringList& Arguments, QString* ErrorText = nullptr);
