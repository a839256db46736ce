#pragma once
// UTF-8 to text without dropping anything: QString::fromUtf8 swallows a U+FEFF at the start, which
// in a document is a character like any other.

#include <QByteArrayView>
#include <QString>

QString StringFromUtf8(QByteArrayView Utf8);

// The same written straight into a buffer with room for Utf8DecodedRoom(Utf8.size()) characters;
// answers how many were written.
qsizetype Utf8DecodedRoom(qsizetype Bytes);
qsizetype DecodeUtf8Into(QByteArrayView Utf8, QChar* Out);
