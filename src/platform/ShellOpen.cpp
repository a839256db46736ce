#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {
// "https://…", "mailto:…" and the like; a single letter before the colon would be a drive, and a
// name without a scheme is a file.
bool looksLikeUrl(const QString& Text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(Text).hasMatch();
}
} // namespace

bool OpenWithDefaultApplication(const QString& FileName) {
    if (FileName.isEmpty()) return false;
    if (looksLikeUrl(FileName)) {
        const QUrl url(FileName, QUrl::StrictMode);
        return url.isValid() && QDesktopServices::openUrl(url);
    }
    const QFileInfo file(FileName);
    if (!file.exists()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool StartDetachedProgram(const QStringList& Arguments) {
    if (Arguments.isEmpty() || Arguments.first().isEmpty()) return false;
    return QProcess::startDetached(Arguments.first(), Arguments.mid(1));
}
