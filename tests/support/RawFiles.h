#pragma once
// Files named by their bytes. Qt reads names through the locale and cannot reach a name that is not
// valid UTF-8; tests of such names create, read, list and remove them here.

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

inline bool WriteRawFile(const QByteArray& Path, const QByteArray& Bytes) {
    const int fd = ::open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, Bytes.constData(), size_t(Bytes.size())) == Bytes.size();
    return ::close(fd) == 0 && written;
}

// The file's bytes; "<fehlt>" when it cannot be read.
inline QByteArray ReadRawFile(const QByteArray& Path) {
    const int fd = ::open(Path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<fehlt>";
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// The names in Folder, sorted, without "." and "..".
inline QList<QByteArray> RawFolderEntries(const QByteArray& Folder) {
    QList<QByteArray> names;
    if (DIR* d = ::opendir(Folder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..") names << name;
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Removes the files of Folder whose names Qt cannot reach, so the temporary folder can go.
inline void RemoveRawNames(const QByteArray& Folder) {
    for (const QByteArray& name : RawFolderEntries(Folder))
        if (!name.isValidUtf8()) ::unlink((Folder + '/' + name).constData());
}
