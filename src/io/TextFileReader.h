#pragma once
// Reads a text file into a document in pieces: once to decide its line-break style and encoding, once
// more to decode it straight into the document's storage, so that a large file never exists twice in
// memory. The window's document manager and the headless script runner both read files so.

#include "document/TextFormat.h"
#include "io/TextCodec.h"

#include <QString>
#include <functional>

class TFileHandle;
class TTextDocument;

class TTextFileReader {
public:
    // Files are read into memory as a whole; from this size on they are refused.
    static constexpr qint64 MaxFileSize = qint64(1) << 31;

    // File is open for reading and held Size bytes when opened. Fail gets the reason when reading
    // fails (the system's, or that the file reached MaxFileSize or memory ran out); it must throw.
    TTextFileReader(TFileHandle& File, qint64 Size, std::function<void(const QString& Reason)> Fail);

    // Hears after every piece how many bytes of both passes together are read (Done of Total); answers
    // false to stop reading.
    std::function<bool(qint64 Done, qint64 Total)> Progress;

    // The first pass. False when Progress stopped it.
    bool Scan();
    TTextFormat Format() const { return FScanner.Format(); }
    // The second pass: the document's new text (no undo step, unmodified). False when Progress stopped
    // it; the document is empty then, as it is when reading fails (Fail's exception goes on).
    bool Decode(TTextDocument& Document);

    static QString TooLarge();
    static QString OutOfMemory();

private:
    void readPieces(const std::function<void(QByteArrayView Piece)>& Piece);

    TFileHandle& FFile;
    qint64 FSize;
    std::function<void(const QString& Reason)> FFail;
    TextCodec::TScanner FScanner;
    qint64 FDone = 0;
};
