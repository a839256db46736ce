#include "document/TextDocument.h"

#include "common/Utf8Text.h"

#include <cstring>

int TTextDocument::LineLength(int Line) const {
    if (Line < 0 || Line >= LinesCount()) return 0;
    return CountCodeUnits(LineStart(Line), LineEnd(Line));
}

QByteArrayView TTextDocument::Utf8View() const {
    const qint64 length = ByteLength();
    return QByteArrayView(RangePointer(0, length), length);
}

int TTextDocument::ByteAt(qint64 Position) const {
    if (Position < 0 || Position >= ByteLength()) return -1;
    return int(static_cast<unsigned char>(*RangePointer(Position, 1)));
}

QByteArray TTextDocument::Utf8Text() const {
    QByteArray text;
    CopyUtf8(text);
    return text;
}

void TTextDocument::CopyUtf8(QByteArray& Buffer) const {
    const qint64 length = ByteLength();
    Buffer.resize(qsizetype(length));
    CopyUtf8Range(0, length, Buffer.data());
}

void TTextDocument::CopyUtf8Range(qint64 Position, qint64 Length, char* Target) const {
    if (Length > 0) std::memcpy(Target, RangePointer(Position, Length), size_t(Length));
}

QString TTextDocument::Text() const {
    return StringFromUtf8(Utf8View());
}

QString TTextDocument::Lines(int Line) const {
    if (Line < 0 || Line >= LinesCount()) return QString();
    return BytesText(LineStart(Line), LineEnd(Line));
}

QString TTextDocument::TextRange(int Start, int Length) const {
    if (Length <= 0) return QString();
    return BytesText(PositionFromOffset(Start), PositionFromOffset(Start + Length));
}

QString TTextDocument::BytesText(qint64 Start, qint64 End) const {
    if (End <= Start) return QString();
    return StringFromUtf8(QByteArrayView(RangePointer(Start, End - Start), End - Start));
}

void TTextDocument::LoadUtf8(const QByteArray& Utf8) {
    LoadUtf8(Utf8.size(), [&Utf8](const TUtf8Sink& Append) { Append(Utf8.constData(), Utf8.size()); });
}

void TTextDocument::LoadText(const QString& Text) {
    LoadUtf8(NormalizeLineBreaks(Text).toUtf8());
}

void TTextDocument::Clear() {
    LoadUtf8(QByteArray());
}

QString TTextDocument::NormalizeLineBreaks(const QString& Text) {
    if (!Text.contains(QLatin1Char('\n')) && !Text.contains(QLatin1Char('\r'))) return Text;
    QString out;
    out.reserve(Text.size() + Text.size() / 16);
    const int n = int(Text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = Text[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < n && Text[i + 1] == QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}
