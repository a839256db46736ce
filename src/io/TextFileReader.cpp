#include "io/TextFileReader.h"

#include "document/TextDocument.h"
#include "platform/FileSystem.h"

using namespace TextCodec;

namespace {
// Progress stopped reading.
struct TStopped {};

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

// The file from its start in pieces for the codec.
void TTextFileReader::readPieces(const std::function<void(QByteArrayView Piece)>& Piece) {
    qint64 offset = 0;
    const auto read = [&](char* Buffer, qsizetype Room) {
        qsizetype n = 0;
        if (const int error = FFile.ReadAt(offset, Buffer, Room, n)) FFail(TFileFault::System(error).Reason);
        // The size may have changed since opening.
        offset += n;
        if (offset >= MaxFileSize) FFail(TooLarge());
        FDone += n;
        if (Progress && !Progress(FDone, qMax(2 * FSize, FDone))) throw TStopped();
        return n;
    };
    ReadPieces(pieceBytes, read, Piece);
}

bool TTextFileReader::Scan() {
    try {
        readPieces([this](QByteArrayView Piece) { FScanner.Add(Piece); });
    } catch (const TStopped&) {
        return false;
    } catch (const std::bad_alloc&) {
        FFail(OutOfMemory());
    }
    return true;
}

bool TTextFileReader::Decode(TTextDocument& Document) {
    const TFormat format = FScanner.Format();
    const qsizetype size = FScanner.DecodedSize();
    // Counted from the middle on, whatever the first pass found.
    FDone = FSize;
    bool loaded = false;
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
