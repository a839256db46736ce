#pragma once
// The file system as the program's reading and writing of user files needs it: names are the system's
// bytes (NativeFileName), and every call answers 0 or the system's error number instead of raising.
// The policy of safe saving lives in io/SafeWriter; this is only what the system offers.

#include <QByteArray>
#include <QString>

// What tells whether a file on disk is still the one seen before: when any of it differs, another
// program has written, replaced or removed the file since.
struct TFileIdentity {
    bool Exists = false;
    quint64 Device = 0;
    quint64 Inode = 0;
    qint64 Size = 0;
    qint64 ModifiedNs = 0; // last write, in nanoseconds since 1970
    bool operator==(const TFileIdentity&) const = default;
};

enum class TFileKind { Missing, Regular, Directory, Fifo, Socket, CharDevice, BlockDevice, Other };

struct TFileStatus {
    TFileKind Kind = TFileKind::Missing;
    TFileIdentity Identity;
    unsigned Mode = 0; // permission bits with the set-id and sticky bits
    unsigned Owner = 0;
    unsigned Group = 0;
    quint64 Links = 0;
};

// Why something failed: the system's error number (0 when the system gave none) and the reason in
// German. Empty when nothing failed.
struct TFileFault {
    int Code = 0;
    QString Reason;
    explicit operator bool() const { return Code != 0 || !Reason.isEmpty(); }
    static TFileFault System(int Code);
};

// The status of what Path names, links followed. 0 or the error; a missing file is 0 with Kind
// Missing.
int StatusOf(const QByteArray& Path, TFileStatus& Status);
// The same without following a link at the end of Path (Kind Other for the link itself).
int LinkStatusOf(const QByteArray& Path, TFileStatus& Status);

// "Ein Ordner ist keine normale Datei." and so on, for what is not a regular file.
QString NotRegularText(TFileKind Kind);

// Follows symbolic links until Path names no link: the name to write, which need not exist yet.
int ResolveLinks(const QByteArray& Path, QByteArray& Target);

// An open file descriptor, closed when the handle goes.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int Fd) : FFd(Fd) {}
    ~TFileHandle();
    TFileHandle(TFileHandle&& Other) noexcept : FFd(Other.FFd) { Other.FFd = -1; }
    TFileHandle& operator=(TFileHandle&& Other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    int Fd() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    // Closes now: 0, or the error close reports (late write errors of network file systems).
    int Close();

    // Reads at most Room bytes at the current position; Got is 0 at the end.
    int Read(char* Buffer, qsizetype Room, qsizetype& Got);
    int ReadAt(qint64 Offset, char* Buffer, qsizetype Room, qsizetype& Got);
    // Writes every byte, going on after short writes, until all are written or the system refuses.
    int WriteAll(const char* Data, qsizetype Size);
    int WriteAllAt(qint64 Offset, const char* Data, qsizetype Size);
    int Sync();
    int Truncate(qint64 Size);
    int Status(TFileStatus& Status) const;
    int SetModifiedTime(qint64 Ns);

private:
    int FFd = -1;
};

// Opens Path for reading when it is a regular file, without ever blocking: a FIFO, socket, device or
// folder is refused before anything waits on it. Status receives what the opened file is; the
// identity is taken from the open file, so it matches the bytes read.
TFileFault OpenForReading(const QByteArray& Path, TFileHandle& File, TFileStatus& Status);
// The whole of a regular file, refused from MaxSize bytes on.
TFileFault ReadWholeFile(const QByteArray& Path, QByteArray& Bytes, qint64 MaxSize = qint64(1) << 31);

// Opens an existing file for reading and writing without truncating or creating it.
int OpenForUpdate(const QByteArray& Path, TFileHandle& File);
// Creates Path, which must not exist (not even as a dangling link), with Mode before the umask.
int CreateExclusive(const QByteArray& Path, unsigned Mode, TFileHandle& File);
// Creates a file of a new name with mode 0600: beside Target ("<folder>/.<name>.XXXXXX") or, with
// Elsewhere, in the system's temporary folder. Name receives its name.
int CreateTemporary(const QByteArray& Target, bool Elsewhere, TFileHandle& File, QByteArray& Name);
// Gives File the owner, group, extended attributes (access control lists among them) and permission
// bits that Original has (Status is Original's). 0 only when all of them hold.
int TakeOverAttributes(const QByteArray& Original, const TFileStatus& Status, TFileHandle& File);
// Renames From over To in one step and makes the change of the folder durable.
int ReplaceFile(const QByteArray& From, const QByteArray& To);
// Makes the folder entry of a newly created Path durable.
void SyncFolderOf(const QByteArray& Path);
int RemoveFile(const QByteArray& Path);
// Whether this process may write Path (for root: always, unless the file system is read-only).
int CheckWritable(const QByteArray& Path);
