#include "platform/FileCopy.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
class TFd {
public:
    explicit TFd(int Fd) : FFd(Fd) {}
    ~TFd() {
        if (FFd >= 0) ::close(FFd);
    }
    int Get() const { return FFd; }
    // Closes now and reports whether the last writes reached the file system.
    bool Close() {
        const int fd = FFd;
        FFd = -1;
        return ::close(fd) == 0;
    }

private:
    int FFd;
};

bool writeAll(int Fd, const char* Data, ssize_t Size) {
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, size_t(Size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        Data += n;
        Size -= n;
    }
    return true;
}
} // namespace

TCopyResult CopyFileExclusive(const QString& From, const QString& To, int& ErrorCode, QString& ErrorText) {
    auto failed = [&](int Code) {
        ErrorCode = Code;
        ErrorText = QString::fromLocal8Bit(std::strerror(Code));
        return crFailed;
    };
    const QByteArray from = QFile::encodeName(From);
    const QByteArray to = QFile::encodeName(To);
    TFd source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.Get() < 0) return failed(errno);
    struct stat info;
    if (::fstat(source.Get(), &info) != 0) return failed(errno);
    TFd target(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777));
    if (target.Get() < 0) return errno == EEXIST ? crTargetExists : failed(errno);

    // From here on a failure removes the half-made copy, which is ours alone.
    auto abandon = [&](int Code) {
        ::unlink(to.constData());
        return failed(Code);
    };
    static constexpr ssize_t chunk = 1 << 20;
    auto buffer = std::make_unique<char[]>(chunk);
    for (;;) {
        const ssize_t n = ::read(source.Get(), buffer.get(), chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        if (n == 0) break;
        if (!writeAll(target.Get(), buffer.get(), n)) return abandon(errno);
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::futimens(target.Get(), times);
    if (!target.Close()) return abandon(errno);
    return crCopied;
}
