#pragma once
// How a document's text is stored in its file: the line-break style and the encoding, as the document
// remembers them from reading and uses for writing. The text codec (io/TextCodec) turns bytes of these
// formats into document text and back.

#include <QtGlobal>

// Line-break styles; lbNone: the file held no line break (it is written with CR LF).
enum TLineBreak : quint8 { lbNone = 0, lbDos = 1, lbUnix = 2, lbMac = 3 };
// Encodings; csUtf8Bom is UTF-8 with the byte-order mark in front.
enum TCharset : quint8 { csCp1252 = 0, csUtf8 = 1, csUtf8Bom = 2 };

struct TTextFormat {
    quint8 LineBreak = lbNone;
    quint8 Charset = csCp1252;
};
