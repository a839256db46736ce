#include "platform/NativeFileName.h"

#include "common/Utf8Text.h"

#include <QDir>

#include <climits>
#include <unistd.h>

namespace {
// Lone surrogates that stand for the bytes 0x80..0xFF.
constexpr char16_t escapeBase = 0xDC00;

bool isEscape(QChar C) {
    return C.unicode() >= escapeBase + 0x80 && C.unicode() <= escapeBase + 0xFF;
}
bool hasEscapes(const QString& Name) {
    for (QChar c : Name)
        if (isEscape(c)) return true;
    return false;
}

// Length of the strict UTF-8 sequence at P (no overlong forms, no surrogates, nothing above U+10FFFF),
// 0 when there is none.
int sequenceLength(const unsigned char* P, const unsigned char* End) {
    const unsigned char b = *P;
    int n;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (End - P < n || P[1] < low || P[1] > high) return 0;
    for (int i = 2; i < n; ++i)
        if ((P[i] & 0xC0) != 0x80) return 0;
    return n;
}
} // namespace

QString FileNameFromNative(QByteArrayView Bytes) {
    const auto* begin = reinterpret_cast<const unsigned char*>(Bytes.data());
    const auto* end = begin + Bytes.size();
    QString name;
    const auto* run = begin; // start of the valid UTF-8 not yet converted
    for (const auto* p = begin; p < end;) {
        const int n = sequenceLength(p, end);
        if (n > 0) {
            p += n;
            continue;
        }
        name += StringFromUtf8(QByteArrayView(run, p - run));
        name += QChar(char16_t(escapeBase + *p++));
        run = p;
    }
    return name + StringFromUtf8(QByteArrayView(run, end - run));
}

QByteArray NativeFileName(const QString& Name) {
    if (!hasEscapes(Name)) return Name.toUtf8();
    QByteArray bytes;
    bytes.reserve(Name.size());
    qsizetype run = 0; // start of the text not yet converted
    for (qsizetype i = 0; i < Name.size(); ++i) {
        // A low surrogate right after a high one is half of a real character.
        if (!isEscape(Name[i]) || (i > 0 && Name[i - 1].isHighSurrogate())) continue;
        bytes += QStringView(Name).mid(run, i - run).toUtf8();
        bytes += char(Name[i].unicode() - escapeBase);
        run = i + 1;
    }
    bytes += QStringView(Name).mid(run).toUtf8();
    return bytes;
}

QString DisplayFileName(const QString& Name) {
    if (!hasEscapes(Name)) return Name;
    QString shown = Name;
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (isEscape(shown[i]) && !(i > 0 && shown[i - 1].isHighSurrogate()))
            shown[i] = QChar::ReplacementCharacter;
    return shown;
}

QString AbsoluteFileName(const QString& Name) {
    if (Name.isEmpty() || Name.startsWith(QLatin1Char('/')))
        return Name.isEmpty() ? Name : QDir::cleanPath(Name);
    // The current folder as bytes: its name need not be UTF-8 either.
    QByteArray folder(PATH_MAX, Qt::Uninitialized);
    if (!::getcwd(folder.data(), size_t(folder.size())))
        return QDir::cleanPath(QDir::currentPath() + QLatin1Char('/') + Name);
    folder.truncate(qsizetype(qstrlen(folder.constData())));
    return QDir::cleanPath(FileNameFromNative(folder) + QLatin1Char('/') + Name);
}
