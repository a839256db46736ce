#include "scripting/uSysFolderLocation.h"

#include "ui/Exceptions.h"

#include <QFileInfo>
#include <QStandardPaths>

QString TSysFolderLocation::GetPath() const {
    QStandardPaths::StandardLocation location;
    switch (FolderId) {
    case CSIDL_APPDATA:
        location = QStandardPaths::GenericConfigLocation;
        break;
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    default:
        throw Exception(QStringLiteral("Argument ungültig"));
    }
    QString path = QStandardPaths::writableLocation(location);
    // Trimmed of blanks and control characters at both ends, as a path from the system may carry them.
    qsizetype start = 0;
    qsizetype end = path.size();
    while (start < end && path[start].unicode() <= 32)
        ++start;
    while (end > start && path[end - 1].unicode() <= 32)
        --end;
    path = path.mid(start, end - start);
    if (path.isEmpty()) throw Exception(QStringLiteral("Ordner kann nicht ermittelt werden"));
    if (!QFileInfo(path).isDir()) throw Exception(QStringLiteral("Ordner existiert nicht"));
    return path;
}
