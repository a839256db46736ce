#pragma once
// The one way the program writes a user's file. Nothing is taken as written before every byte went
// out, the data reached the disk (fsync) and the file was closed without complaint; until then the
// file on disk stays as it was, byte for byte, and a failure raises ESaveError.
//
// A file is written beside the original and renamed over it when that keeps what makes the file the
// user's: a regular file with one name (no further hard links), and owner, group, extended attributes
// (access control lists among them) and permission bits that the new file can take over, and when the
// disk has room for a second whole file. Otherwise the original is copied aside first (beside it, or in
// the temporary folder), then written in place and its length checked; when anything fails, it is
// restored from the copy. The copy goes when all went well. A symbolic link stays as it is; the
// file it leads to is written.

#include "platform/FileSystem.h"
#include "ui/Exceptions.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

// A file could not be written (or, for a copy, read). The message names the file and the reason;
// FileName is the file that failed, Fault the reason with the system's error number.
class ESaveError : public EFileError {
public:
    ESaveError(const QString& Message, const QString& FileName, TFileFault Fault)
        : EFileError(Message), FFileName(FileName), FFault(std::move(Fault)) {}
    const QString& FileName() const { return FFileName; }
    const TFileFault& Fault() const { return FFault; }

private:
    QString FFileName;
    TFileFault FFault;
};

struct TWriteOptions {
    // Only create: an existing name, even a dangling link, is an error (EEXIST) and stays untouched.
    bool CreateOnly = false;
    // Permission bits of a file that does not exist yet, before the umask.
    unsigned NewFileMode = 0666;
    // The last-write time the written file gets; none: the time of writing.
    std::optional<qint64> ModifiedNs;
};

// Receives the file's bytes in pieces, in order.
using TWriteSink = std::function<void(const char* Data, qsizetype Size)>;
// Hands all of the file's bytes to the sink. It may be called a second time (when the first way of
// writing turns out to be impossible) and must then give the same bytes. What it raises goes on to the
// caller after everything was put back as it was.
using TWriteProducer = std::function<void(const TWriteSink& Sink)>;

// Writes FileName (a name as the program keeps it, see NativeFileName) and returns the identity of
// the file written. Raises ESaveError with "Datei "…" kann nicht erstellt werden. <reason>".
TFileIdentity WriteFileSafely(const QString& FileName, const TWriteProducer& Produce,
                              const TWriteOptions& Options = {});
TFileIdentity WriteFileSafely(const QString& FileName, QByteArrayView Bytes,
                              const TWriteOptions& Options = {});
