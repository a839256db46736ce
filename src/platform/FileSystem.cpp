// POSIX implementation.

#include "platform/FileSystem.h"

#include "common/SystemErrors.h"

#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {
// Links followed before a name counts as a loop, as the kernel does it.
constexpr int maxLinks = 40;
// Of a long name, the temporary file takes only the start: the whole must stay within the system's
// limit for one name.
constexpr qsizetype maxNamePart = 100;

int lastError() {
    return errno ? errno : EIO;
}

TFileKind kindOf(mode_t Mode) {
    if (S_ISREG(Mode)) return TFileKind::Regular;
    if (S_ISDIR(Mode)) return TFileKind::Directory;
    if (S_ISFIFO(Mode)) return TFileKind::Fifo;
    if (S_ISSOCK(Mode)) return TFileKind::Socket;
    if (S_ISCHR(Mode)) return TFileKind::CharDevice;
    if (S_ISBLK(Mode)) return TFileKind::BlockDevice;
    return TFileKind::Other;
}

void fill(const struct stat& S, TFileStatus& Status) {
    Status.Kind = kindOf(S.st_mode);
    Status.Identity.Exists = true;
    Status.Identity.Device = quint64(S.st_dev);
    Status.Identity.Inode = quint64(S.st_ino);
    Status.Identity.Size = qint64(S.st_size);
    Status.Identity.ModifiedNs = qint64(S.st_mtim.tv_sec) * 1000000000 + S.st_mtim.tv_nsec;
    Status.Mode = unsigned(S.st_mode & 07777);
    Status.Owner = unsigned(S.st_uid);
    Status.Group = unsigned(S.st_gid);
    Status.Links = quint64(S.st_nlink);
}

int statusFrom(int Result, const struct stat& S, TFileStatus& Status) {
    Status = TFileStatus();
    if (Result == 0) {
        fill(S, Status);
        return 0;
    }
    const int error = lastError();
    return error == ENOENT || error == ENOTDIR ? 0 : error;
}

QByteArray folderOf(const QByteArray& Path) {
    const qsizetype slash = Path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : Path.left(slash);
}

QByteArray nameOf(const QByteArray& Path) {
    return Path.mid(Path.lastIndexOf('/') + 1);
}

// The names of the extended attributes of Path (links followed) or of an open file (Fd >= 0).
int attributeNames(const QByteArray& Path, int Fd, std::vector<QByteArray>& Names) {
    Names.clear();
    for (;;) {
        const ssize_t size =
            Fd >= 0 ? ::flistxattr(Fd, nullptr, 0) : ::listxattr(Path.constData(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? 0 : lastError(); // no attributes on this file system
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t got = Fd >= 0 ? ::flistxattr(Fd, list.data(), size_t(size))
                                    : ::listxattr(Path.constData(), list.data(), size_t(size));
        if (got < 0) {
            if (errno == ERANGE) continue; // grew in the meantime
            return lastError();
        }
        list.truncate(got);
        for (const QByteArray& name : list.split('\0'))
            if (!name.isEmpty()) Names.push_back(name);
        return 0;
    }
}

int attributeValue(const QByteArray& Path, const QByteArray& Name, QByteArray& Value) {
    for (;;) {
        const ssize_t size = ::getxattr(Path.constData(), Name.constData(), nullptr, 0);
        if (size < 0) return lastError();
        Value.resize(size);
        const ssize_t got = ::getxattr(Path.constData(), Name.constData(), Value.data(), size_t(size));
        if (got >= 0) {
            Value.truncate(got);
            return 0;
        }
        if (errno != ERANGE) return lastError();
    }
}
} // namespace

namespace {
TFileFault tooLargeToRead() {
    return TFileFault{EFBIG, QStringLiteral("Die Datei ist zu groß, um sie ganz zu lesen.")};
}
} // namespace

TFileFault TFileFault::System(int Code) {
    return TFileFault{Code, SystemErrorText(Code)};
}

int StatusOf(const QByteArray& Path, TFileStatus& Status) {
    struct stat s;
    return statusFrom(::stat(Path.constData(), &s), s, Status);
}

int LinkStatusOf(const QByteArray& Path, TFileStatus& Status) {
    struct stat s;
    return statusFrom(::lstat(Path.constData(), &s), s, Status);
}

QString NotRegularText(TFileKind Kind) {
    switch (Kind) {
    case TFileKind::Directory:
        return QStringLiteral("Ein Ordner ist keine normale Datei.");
    case TFileKind::Fifo:
        return QStringLiteral("Eine benannte Pipe (FIFO) ist keine normale Datei.");
    case TFileKind::Socket:
        return QStringLiteral("Ein Socket ist keine normale Datei.");
    case TFileKind::CharDevice:
        return QStringLiteral("Ein zeichenorientiertes Gerät ist keine normale Datei.");
    case TFileKind::BlockDevice:
        return QStringLiteral("Ein blockorientiertes Gerät ist keine normale Datei.");
    default:
        return QStringLiteral("Das ist keine normale Datei.");
    }
}

int ResolveLinks(const QByteArray& Path, QByteArray& Target) {
    QByteArray path = Path;
    for (int followed = 0; followed <= maxLinks; ++followed) {
        struct stat s;
        if (::lstat(path.constData(), &s) != 0) {
            if (errno != ENOENT) return lastError();
            Target = path; // not there yet: this is the name to create
            return 0;
        }
        if (!S_ISLNK(s.st_mode)) {
            Target = path;
            return 0;
        }
        QByteArray link(PATH_MAX, Qt::Uninitialized);
        const ssize_t n = ::readlink(path.constData(), link.data(), size_t(link.size()));
        if (n < 0) return lastError();
        if (n >= link.size()) return ENAMETOOLONG;
        link.truncate(n);
        path = link.startsWith('/') ? link : folderOf(path) + '/' + link;
    }
    return ELOOP;
}

// ---- the handle ----

TFileHandle::~TFileHandle() {
    if (FFd >= 0) ::close(FFd);
}

TFileHandle& TFileHandle::operator=(TFileHandle&& Other) noexcept {
    if (this != &Other) {
        if (FFd >= 0) ::close(FFd);
        FFd = Other.FFd;
        Other.FFd = -1;
    }
    return *this;
}

int TFileHandle::Close() {
    const int fd = FFd;
    FFd = -1;
    // Linux has released the descriptor even when close reports EINTR.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return lastError();
    return 0;
}

int TFileHandle::Read(char* Buffer, qsizetype Room, qsizetype& Got) {
    for (;;) {
        const ssize_t n = ::read(FFd, Buffer, size_t(Room));
        if (n >= 0) {
            Got = n;
            return 0;
        }
        if (errno != EINTR) return lastError();
    }
}

int TFileHandle::ReadAt(qint64 Offset, char* Buffer, qsizetype Room, qsizetype& Got) {
    for (;;) {
        const ssize_t n = ::pread(FFd, Buffer, size_t(Room), off_t(Offset));
        if (n >= 0) {
            Got = n;
            return 0;
        }
        if (errno != EINTR) return lastError();
    }
}

int TFileHandle::WriteAll(const char* Data, qsizetype Size) {
    while (Size > 0) {
        const ssize_t n = ::write(FFd, Data, size_t(Size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return EIO; // nothing taken and no reason given: never loop on it
        Data += n;
        Size -= n;
    }
    return 0;
}

int TFileHandle::WriteAllAt(qint64 Offset, const char* Data, qsizetype Size) {
    while (Size > 0) {
        const ssize_t n = ::pwrite(FFd, Data, size_t(Size), off_t(Offset));
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (n == 0) return EIO;
        Data += n;
        Size -= n;
        Offset += n;
    }
    return 0;
}

int TFileHandle::Sync() {
    while (::fsync(FFd) != 0)
        if (errno != EINTR) return lastError();
    return 0;
}

int TFileHandle::Truncate(qint64 Size) {
    while (::ftruncate(FFd, off_t(Size)) != 0)
        if (errno != EINTR) return lastError();
    return 0;
}

int TFileHandle::Status(TFileStatus& Status) const {
    struct stat s;
    if (::fstat(FFd, &s) != 0) return lastError();
    fill(s, Status);
    return 0;
}

int TFileHandle::SetModifiedTime(qint64 Ns) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(Ns / 1000000000), long(Ns % 1000000000)}};
    return ::futimens(FFd, times) == 0 ? 0 : lastError();
}

// ---- opening ----

TFileFault OpenForReading(const QByteArray& Path, TFileHandle& File, TFileStatus& Status) {
    File = TFileHandle();
    // A look before opening: opening a FIFO waits for a writer, opening a device may act on it.
    struct stat s;
    if (::stat(Path.constData(), &s) != 0) return TFileFault::System(lastError());
    fill(s, Status);
    if (Status.Kind != TFileKind::Regular) return TFileFault{0, NotRegularText(Status.Kind)};
    // Non-blocking all the same, in case something else took the name in the meantime.
    TFileHandle file(::open(Path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) return TFileFault::System(lastError());
    if (const int error = file.Status(Status)) return TFileFault::System(error);
    if (Status.Kind != TFileKind::Regular) return TFileFault{0, NotRegularText(Status.Kind)};
    ::fcntl(file.Fd(), F_SETFL, ::fcntl(file.Fd(), F_GETFL) & ~O_NONBLOCK);
    File = std::move(file);
    return {};
}

TFileFault ReadWholeFile(const QByteArray& Path, QByteArray& Bytes, qint64 MaxSize) {
    Bytes.clear();
    TFileHandle file;
    TFileStatus status;
    if (TFileFault fault = OpenForReading(Path, file, status)) return fault;
    if (status.Identity.Size >= MaxSize) return tooLargeToRead();
    QByteArray bytes;
    bytes.reserve(qsizetype(status.Identity.Size));
    for (;;) {
        // The size may have changed since, or be unknown, as for the system's own files.
        const qsizetype used = bytes.size();
        const qsizetype room = qMax(qsizetype(65536), qsizetype(status.Identity.Size) + 1 - used);
        bytes.resize(used + room);
        qsizetype got = 0;
        if (const int error = file.Read(bytes.data() + used, room, got)) return TFileFault::System(error);
        bytes.truncate(used + got);
        if (got == 0) break;
        if (bytes.size() >= MaxSize) return tooLargeToRead();
    }
    Bytes = std::move(bytes);
    return {};
}

int OpenForUpdate(const QByteArray& Path, TFileHandle& File) {
    File = TFileHandle(::open(Path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    return File.IsOpen() ? 0 : lastError();
}

int CreateExclusive(const QByteArray& Path, unsigned Mode, TFileHandle& File) {
    File = TFileHandle(
        ::open(Path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode_t(Mode)));
    return File.IsOpen() ? 0 : lastError();
}

int CreateTemporary(const QByteArray& Target, bool Elsewhere, TFileHandle& File, QByteArray& Name) {
    const QByteArray name = nameOf(Target).left(maxNamePart);
    if (Elsewhere) {
        const char* tmp = std::getenv("TMPDIR");
        Name = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/vellumix-" + name + ".XXXXXX";
    } else {
        Name = folderOf(Target) + "/." + name + ".XXXXXX";
    }
    File = TFileHandle(::mkostemp(Name.data(), O_CLOEXEC));
    return File.IsOpen() ? 0 : lastError();
}

int TakeOverAttributes(const QByteArray& Original, const TFileStatus& Status, TFileHandle& File) {
    TFileStatus own;
    if (const int error = File.Status(own)) return error;
    if ((own.Owner != Status.Owner || own.Group != Status.Group) &&
        ::fchown(File.Fd(), uid_t(Status.Owner), gid_t(Status.Group)) != 0)
        return lastError();

    // Extended attributes, access control lists among them: the new file gets exactly the original's,
    // and loses those it inherited from the folder that the original does not have.
    std::vector<QByteArray> names, inherited;
    if (const int error = attributeNames(Original, -1, names)) return error;
    QByteArray value;
    for (const QByteArray& name : names) {
        if (const int error = attributeValue(Original, name, value)) return error;
        if (::fsetxattr(File.Fd(), name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return lastError();
    }
    if (const int error = attributeNames(QByteArray(), File.Fd(), inherited)) return error;
    for (const QByteArray& name : inherited)
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            ::fremovexattr(File.Fd(), name.constData()) != 0)
            return lastError();

    // Last, since a change of owner clears the set-id bits.
    return ::fchmod(File.Fd(), mode_t(Status.Mode)) == 0 ? 0 : lastError();
}

int ReplaceFile(const QByteArray& From, const QByteArray& To) {
    if (::rename(From.constData(), To.constData()) != 0) return lastError();
    SyncFolderOf(To);
    return 0;
}

void SyncFolderOf(const QByteArray& Path) {
    // Only for durability after a crash: the file itself is complete, so a folder that cannot be synced
    // (some file systems refuse) changes nothing about the save.
    TFileHandle folder(::open(folderOf(Path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.IsOpen()) folder.Sync();
}

int RemoveFile(const QByteArray& Path) {
    return ::unlink(Path.constData()) == 0 ? 0 : lastError();
}

int CheckWritable(const QByteArray& Path) {
    return ::access(Path.constData(), W_OK) == 0 ? 0 : lastError();
}
