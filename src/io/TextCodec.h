#pragma once
// The text file codec: decides a file's line-break style and encoding, turns its bytes into document
// text and document text back into bytes. Document text is UTF-8 in which every line break is CR LF.
// Pure code on byte strings; reading and writing files is the document manager's.

#include "document/TextFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <memory>

namespace TextCodec {

// The formats are the document's (document/TextFormat.h); the codec names them as its own.
using ::TCharset;
using ::TLineBreak;
using enum ::TCharset;
using enum ::TLineBreak;
using TFormat = ::TTextFormat;

// The first line break decides: LF is Unix, CR LF is DOS, a CR followed by anything else (or last) is
// Mac; none at all is lbNone.
quint8 DetectLineBreak(QByteArrayView Data);

// Standard UTF-8: sequences of one to four bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF.
bool IsValidUtf8(QByteArrayView Data);

// Line-break style and encoding of a file's bytes: UTF-8 when the bytes hold at least one byte of 0x80
// or above and are valid UTF-8 (with the byte-order mark in front: csUtf8Bom), code page 1252 otherwise.
TFormat Detect(QByteArrayView Data);

// CR LF for lbNone and lbDos, LF for lbUnix, CR for lbMac.
QByteArrayView LineBreakText(quint8 LineBreak);

// Receives the output in pieces; a piece never ends inside a character or between CR and LF.
using TSink = std::function<void(const char* Data, qsizetype Length)>;

// File bytes to document text: code page 1252 through the full table, UTF-8 as it is without its
// byte-order mark; every CR LF, lone CR and lone LF becomes CR LF. NUL bytes stay.
void Decode(QByteArrayView Data, quint8 Charset, const TSink& Sink);
QByteArray Decode(QByteArrayView Data, quint8 Charset);
// The exact length of what Decode gives, so the document can make room once.
qsizetype DecodedSize(QByteArrayView Data, quint8 Charset);

// The same for a file read in pieces, so it never needs to be in memory as a whole. Every piece but
// the last must end between two characters (not inside a UTF-8 sequence that may be valid) and not
// between CR and LF; the first must hold at least the first three bytes of the file. PieceEnd finds
// such an end.
qsizetype PieceEnd(QByteArrayView Data);

// Cuts what Read gives into such pieces, using a buffer of BufferSize bytes (at least 8). Read fills
// the room it is given and answers how many bytes it put there, 0 at the end.
void ReadPieces(qsizetype BufferSize, const std::function<qsizetype(char* Buffer, qsizetype Room)>& Read,
                const std::function<void(QByteArrayView Piece)>& Piece);

// Detection, piece by piece.
class TScanner {
public:
    // Sizes: also count what DecodedSize needs; without, only the format is decided.
    explicit TScanner(bool Sizes = true) : FSizes(Sizes) {}
    void Add(QByteArrayView Piece);
    TFormat Format() const;
    // No byte so far breaks UTF-8, so decoding as UTF-8 (csUtf8Bom) gives the text that the detected
    // encoding will: plain ASCII reads the same in code page 1252.
    bool Utf8() const { return !FInvalid; }
    // What Decode gives for the file in the detected encoding.
    qsizetype DecodedSize() const;

private:
    qsizetype FBytes = 0;
    qsizetype FCp1252Extra = 0; // extra bytes that code page 1252 characters take in UTF-8
    qsizetype FLoneBreaks = 0;  // lone CR and lone LF, one byte longer as CR LF
    quint8 FLineBreak = lbNone;
    bool FHigh = false;    // a byte of 0x80 or above seen
    bool FInvalid = false; // not UTF-8
    bool FBom = false;
    bool FSizes;
};

class TPieces;

// Decoding, piece by piece.
class TDecoder {
public:
    // Length: about how long the document text will be (DecodedSize), to size the decoder's buffer.
    TDecoder(quint8 Charset, const TSink& Sink, qsizetype Length);
    ~TDecoder();
    void Add(QByteArrayView Piece);
    // Hands on what is left.
    void Finish();

private:
    quint8 FCharset;
    bool FFirst = true;
    std::unique_ptr<TPieces> FOut;
};

// Offset of the first character of the document text that code page 1252 cannot hold; -1 when none.
qsizetype FirstUnencodable(QByteArrayView Text);

// Charset, unless that is code page 1252 and Text holds a character it cannot: then UTF-8, so that
// nothing is lost where no user is asked (batch runs, recovery files).
quint8 LosslessCharset(QByteArrayView Text, quint8 Charset);

// Calls Found for every character of the document text that Encode writes as "?" in code page 1252
// (with its byte position and length), in order.
void ForEachUnencodable(QByteArrayView Text,
                        const std::function<void(qsizetype Start, qsizetype Length)>& Found);

// Editor text to file bytes: every CR LF, lone CR and lone LF becomes the style's line break; in code
// page 1252 a character it cannot hold becomes "?"; csUtf8Bom puts EF BB BF in front.
void Encode(QByteArrayView Text, quint8 LineBreak, quint8 Charset, const TSink& Sink);
QByteArray Encode(QByteArrayView Text, quint8 LineBreak, quint8 Charset);

} // namespace TextCodec
