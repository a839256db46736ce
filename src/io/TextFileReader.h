#pragma once
// Reads a text file into a document in pieces, straight into the document's storage, so that a large
// file never exists twice in memory. One pass decides the line-break style and encoding while it decodes
// the text as UTF-8; only a file that turns out not to be UTF-8 is read again, to decide and to decode.
// The window's document manager and the headless script runner both read files so.

#include "document/TextFormat.h"
#include "io/TextCodec.h"

#include <QString>
#include <functional>
#include <memory>

class TFileHandle;
class TTextDocument;

class TTextFileReader {
public:
    // Files are read into memory as a whole; from this size on they are refused.
    static constexpr qint64 MaxFileSize = qint64(1) << 31;

    // File is open for reading and held Size bytes when opened. Fail gets the reason when reading
    // fails (the system's, or that the file reached MaxFileSize or memory ran out); it must throw.
    TTextFileReader(TFileHandle& File, qint64 Size, std::function<void(const QString& Reason)> Fail);

    // Hears after every piece how far reading has come: Done of Total, which counts each byte twice,
    // for deciding and for decoding; Done never goes back. Answers false to stop reading.
    std::function<bool(qint64 Done, qint64 Total)> Progress;

    // Reads the file's first piece, and when that shows the file is not UTF-8, the whole file to decide
    // its format. False when Progress stopped it. Touches no document.
    bool Start();
    // Then the document's new text (no undo step, unmodified). False when Progress stopped it; the
    // document is empty then, as it is when reading fails (Fail's exception goes on).
    bool Read(TTextDocument& Document);
    // The file's format, once Read is done.
    TTextFormat Format() const { return FScanner.Format(); }

    static QString TooLarge();
    static QString OutOfMemory();

private:
    bool scan();
    bool decode(TTextDocument& Document);
    bool prepare(TTextDocument& Document, qint64 Length);
    void readPieces(const std::function<void(QByteArrayView Piece)>& Piece);
    void report(qint64 Done);

    TFileHandle& FFile;
    qint64 FSize;
    std::function<void(const QString& Reason)> FFail;
    TextCodec::TScanner FScanner;
    qint64 FDone = 0;
    qint64 FReported = 0;
    // The file's first piece, read before the document is touched.
    std::unique_ptr<char[]> FFirst;
    qsizetype FFirstSize = 0;
    // Read decodes as UTF-8 while it decides, into a document of about FLength bytes.
    bool FOnePass = false;
    qsizetype FLength = 0;
};
