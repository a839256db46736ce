#include "io/TextFileReader.h"

#include "document/TextDocument.h"
#include "platform/FileSystem.h"

#include <cstring>

using namespace TextCodec;

namespace {
// Progress stopped reading.
struct TStopped {};
// The file is not UTF-8: decoded so far in the wrong encoding.
struct TNotUtf8 {};

constexpr qsizetype pieceBytes = qsizetype(1) << 20;
} // namespace

TTextFileReader::TTextFileReader(TFileHandle& File, qint64 Size,
                                 std::function<void(const QString& Reason)> Fail)
    : FFile(File), FSize(Size), FFail(std::move(Fail)) {}

QString TTextFileReader::TooLarge() {
    return QStringLiteral("Die Datei ist 2 GiB groß oder größer.");
}

QString TTextFileReader::OutOfMemory() {
    return QStringLiteral("Nicht genug Arbeitsspeicher.");
}

void TTextFileReader::report(qint64 Done) {
    // Never backwards: starting over begins below where decoding as UTF-8 stopped.
    FReported = qMax(FReported, Done);
    if (Progress && !Progress(FReported, qMax(2 * FSize, FReported))) throw TStopped();
}

// The file from its start in pieces for the codec; the first piece is the one Start read.
void TTextFileReader::readPieces(const std::function<void(QByteArrayView Piece)>& Piece) {
    qint64 offset = 0;
    const auto read = [&](char* Buffer, qsizetype Room) {
        qsizetype n = 0;
        if (offset < FFirstSize) {
            n = qMin(Room, FFirstSize - qsizetype(offset));
            std::memcpy(Buffer, FFirst.get() + offset, size_t(n));
        } else if (const int error = FFile.ReadAt(offset, Buffer, Room, n)) {
            FFail(TFileFault::System(error).Reason);
        }
        // The size may have changed since opening.
        offset += n;
        if (offset >= MaxFileSize) FFail(TooLarge());
        FDone += n;
        report(FDone);
        return n;
    };
    ReadPieces(pieceBytes, read, Piece);
}

bool TTextFileReader::Start() {
    try {
        FFirst = std::make_unique_for_overwrite<char[]>(size_t(pieceBytes));
    } catch (const std::bad_alloc&) {
        FFail(OutOfMemory());
    }
    qsizetype n = 0;
    do {
        if (const int error = FFile.ReadAt(FFirstSize, FFirst.get() + FFirstSize, pieceBytes - FFirstSize, n))
            FFail(TFileFault::System(error).Reason);
        FFirstSize += n;
    } while (n > 0 && FFirstSize < pieceBytes);

    const QByteArrayView first(FFirst.get(), FFirstSize);
    const qsizetype sampled = FFirstSize == pieceBytes ? PieceEnd(first) : FFirstSize;
    TScanner sample;
    sample.Add(first.first(sampled));
    FOnePass = sample.Utf8();
    // Not UTF-8 from the start: the file is read twice, to decide and then to decode.
    if (!FOnePass) return scan();
    // The text's length as the first piece promises it, with a little to spare: running out of room
    // would copy the whole text once more.
    FLength = sample.DecodedSize();
    if (sampled > 0 && (sampled < FFirstSize || FFirstSize < FSize))
        FLength = qsizetype(double(FLength) / double(sampled) * double(FSize)) + FSize / 128;
    return true;
}

// Room for Length bytes in the document, made while the window answers (and Esc can stop reading).
bool TTextFileReader::prepare(TTextDocument& Document, qint64 Length) {
    Document.PrepareStorage(Length);
    try {
        while (!Document.StorageReady(10))
            report(FDone);
    } catch (const TStopped&) {
        Document.DropStorage();
        return false;
    }
    return true;
}

// Decodes as UTF-8 while a scanner decides the format, which is right for UTF-8 and plain ASCII. At the
// first piece that is not UTF-8 it starts over: deciding, with the sizes for code page 1252, and then
// decoding.
bool TTextFileReader::Read(TTextDocument& Document) {
    if (!FOnePass) return decode(Document);
    TScanner format(false);
    bool loaded = false;
    if (!prepare(Document, FLength)) return false;
    try {
        loaded = Document.LoadUtf8(FLength, [&](const TTextDocument::TUtf8Sink& Append) {
            // Skips a byte-order mark only where the scanner sees one.
            TDecoder decoder(csUtf8Bom, Append, FLength);
            readPieces([&](QByteArrayView Piece) {
                format.Add(Piece);
                if (!format.Utf8()) throw TNotUtf8();
                decoder.Add(Piece);
                // Scanned and decoded: both passes' share of the piece.
                FDone += Piece.size();
                report(FDone);
            });
            decoder.Finish();
        });
    } catch (const TStopped&) {
        return false;
    } catch (const TNotUtf8&) {
        FDone = 0;
        return scan() && decode(Document);
    }
    if (!loaded) FFail(OutOfMemory());
    FScanner = format;
    return true;
}

// Only deciding, for a file that is not UTF-8.
bool TTextFileReader::scan() {
    try {
        readPieces([this](QByteArrayView Piece) { FScanner.Add(Piece); });
    } catch (const TStopped&) {
        return false;
    } catch (const std::bad_alloc&) {
        FFail(OutOfMemory());
    }
    return true;
}

// The second pass, in the encoding the scanner found.
bool TTextFileReader::decode(TTextDocument& Document) {
    const TFormat format = FScanner.Format();
    const qsizetype size = FScanner.DecodedSize();
    // Counted from the middle on.
    FDone = FSize;
    bool loaded = false;
    if (!prepare(Document, size)) return false;
    try {
        loaded = Document.LoadUtf8(size, [&](const TTextDocument::TUtf8Sink& Append) {
            TDecoder decoder(format.Charset, Append, size);
            readPieces([&decoder](QByteArrayView Piece) { decoder.Add(Piece); });
            decoder.Finish();
        });
    } catch (const TStopped&) {
        return false;
    }
    if (!loaded) FFail(OutOfMemory());
    return true;
}
