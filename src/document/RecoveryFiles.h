#pragma once
// The files of the recovery folder: each keeps the unsaved text of one document of one run of the
// program, so that the next start can offer it when that run ended without saving (a crash, a kill,
// a logout). A file is a small header and the text as the document's file would hold it:
//
//     Vellumix-Recovery: 1
//     File: /home/anna/brief.txt          (percent-encoded bytes; empty for an unnamed document)
//     Line-Break: 1                       (and Encoding, Byte-Order-Mark: the document's format)
//     Text-Encoding: 0                    (the text's own: UTF-8 when code page 1252 cannot hold it)
//     Caret: 42                           (byte position in the document text)
//     Time: 2025-03-05T14:03:27.123Z
//     Process: 4711  Host: …  Boot: …  Started: …   (the run that wrote it)
//     Disk-File: <device> <inode> <size> <time>    (the file as the document last read or wrote it)
//     Text-Length: 1234
//     <empty line>
//     <the text>
//
// The file's name tells whose it is: "<host>_<boot>_<pid>_<start>[_<tag>].vxr", so the run's state
// is known without reading it, and a rename hands a file from one run to another in one step.

#include "platform/FileSystem.h"
#include "platform/ProcessIdentity.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct TRecoveryRecord {
    QByteArray FileName; // the document's name as the system's bytes; empty for an unnamed document
    quint8 LineBreak = 1;
    quint8 Charset = 0;
    quint8 TextCharset = 0; // how the text after the header is encoded
    qint64 Caret = 0;
    QDateTime Time;
    TProcessIdentity Process;
    // The file as the document last read or wrote it: none for a document without one; an identity
    // that does not exist for a named document whose file was missing.
    std::optional<TFileIdentity> DiskFile;
    qint64 TextLength = 0; // bytes of text after the header
};

// The header, up to and with the empty line that ends it.
QByteArray RecoveryHeader(const TRecoveryRecord& Record);
// Reads the header at the start of Bytes; TextStart receives where the text begins. False for a file
// that is no recovery file of this program (or one whose header is damaged).
bool ParseRecoveryHeader(QByteArrayView Bytes, TRecoveryRecord& Record, qsizetype& TextStart);

// The name of a recovery file of Process (without folder); Tag tells several files of one run apart.
QString RecoveryFileName(const TProcessIdentity& Process, const QString& Tag = QString());
// The run a recovery file name belongs to (its host as names hold it); false for any other name.
bool ParseRecoveryFileName(const QString& Name, TProcessIdentity& Process);
// Whether that run still goes on, as far as this machine can tell (see StateOf).
TProcessState RecoveryOwnerState(const TProcessIdentity& Process);

// A file of the recovery folder whose run has ended: its work is the user's to take back.
struct TOrphanRecovery {
    QString Path;
    bool Readable = false; // header and text are whole; otherwise the file is damaged or foreign
    TRecoveryRecord Record;
    QString Note; // why it cannot be read, in German
};
// The recovery files of Folder whose run ended, oldest first, and the files that are no recovery
// files of this program (foreign, damaged). Temporary files left by an interrupted write of a run that
// ended are removed on the way.
QList<TOrphanRecovery> OrphanRecoveries(const QString& Folder);
// The header of a recovery file and its text's bytes as written (in Record.TextCharset); false (and
// Note why, in German) when the file is damaged or foreign.
bool ReadRecoveryFile(const QString& Path, TRecoveryRecord& Record, QByteArray& Text,
                      QString* Note = nullptr);

// Takes the recovery file at Path over for this run (a rename: of several runs that try, one gets it):
// Claimed receives its new name. False when it is gone (another run took it).
bool ClaimRecovery(const QString& Path, QString& Claimed);
// Gives a claimed file its old name back, for a later start; false when that fails.
bool ReturnRecovery(const QString& Claimed, const QString& Path);
