// The text codec on any bytes: read, written and read again, a file gives the same text and the same
// bytes; a file whose line breaks are all of its first kind comes back unchanged; reading it in pieces
// gives what reading it whole gives; nothing crashes.

#include "io/TextCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace TextCodec;

namespace {
void check(bool Condition, const char* What) {
    if (!Condition) {
        std::fprintf(stderr, "verletzt: %s\n", What);
        std::abort();
    }
}

// Whether every line break of the file is of the kind of its first one.
bool uniformBreaks(QByteArrayView File, quint8 LineBreak) {
    const QByteArrayView wanted = LineBreakText(LineBreak);
    for (qsizetype i = 0; i < File.size(); ++i) {
        if (File[i] != '\r' && File[i] != '\n') continue;
        const qsizetype length = (File[i] == '\r' && i + 1 < File.size() && File[i + 1] == '\n') ? 2 : 1;
        if (File.sliced(i, length) != wanted) return false;
        i += length - 1;
    }
    return true;
}

QByteArray decodeInPieces(QByteArrayView File, qsizetype BufferSize, TFormat& Format, qsizetype& Size) {
    const auto read = [&File](qsizetype& Pos) {
        return [&File, &Pos](char* Buffer, qsizetype Room) {
            const qsizetype n = qMin(Room, File.size() - Pos);
            std::memcpy(Buffer, File.data() + Pos, size_t(n));
            Pos += n;
            return n;
        };
    };
    TScanner scanner;
    qsizetype pos = 0;
    ReadPieces(BufferSize, read(pos), [&scanner](QByteArrayView Piece) { scanner.Add(Piece); });
    Format = scanner.Format();
    Size = scanner.DecodedSize();
    QByteArray text;
    const TSink sink = [&text](const char* D, qsizetype N) { text.append(D, N); };
    TDecoder decoder(Format.Charset, sink, Size);
    pos = 0;
    ReadPieces(BufferSize, read(pos), [&decoder](QByteArrayView Piece) { decoder.Add(Piece); });
    decoder.Finish();
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const QByteArrayView file(reinterpret_cast<const char*>(Data), qsizetype(Size));

    const TFormat format = Detect(file);
    const QByteArray text = Decode(file, format.Charset);
    check(DecodedSize(file, format.Charset) == text.size(), "Länge der Editortexts");
    check(format.Charset != csCp1252 || (IsValidUtf8(text) && FirstUnencodable(text) < 0),
          "Codepage-1252-Text ist gültiges UTF-8 und ganz in 1252 darstellbar");

    TFormat pieceFormat;
    qsizetype pieceSize = 0;
    const QByteArray pieces = decodeInPieces(file, 8 + qsizetype(Size % 23), pieceFormat, pieceSize);
    check(pieceFormat.Charset == format.Charset && pieceFormat.LineBreak == format.LineBreak,
          "stückweise gleiches Format");
    check(pieces == text && pieceSize == text.size(), "stückweise gleicher Text");

    const QByteArray bytes = Encode(text, format.LineBreak, format.Charset);
    if (uniformBreaks(file, format.LineBreak))
        check(bytes == file, "einheitliche Zeilenumbrüche: Datei unverändert");

    const TFormat again = Detect(bytes);
    check(again.Charset == format.Charset && again.LineBreak == format.LineBreak,
          "wieder gelesen: gleiches Format");
    check(Decode(bytes, again.Charset) == text, "wieder gelesen: gleicher Text");
    check(Encode(text, again.LineBreak, again.Charset) == bytes, "wieder geschrieben: gleiche Bytes");

    // Any bytes as editor text, in every style and encoding: no crash.
    for (quint8 lineBreak = lbNone; lineBreak <= lbMac; ++lineBreak)
        for (quint8 charset = csCp1252; charset <= csUtf8Bom; ++charset)
            Encode(file, lineBreak, charset);
    FirstUnencodable(file);
    return 0;
}
