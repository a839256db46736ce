#pragma once
// File names as the system stores them: bytes, usually UTF-8, but any byte but "/" and NUL may occur.
// The program keeps names as text; a byte that is not part of valid UTF-8 is kept in the text as the
// lone surrogate U+DC80..U+DCFF of its value, so every name comes back to its own bytes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text for a name's bytes; valid UTF-8 reads as itself.
QString FileNameFromNative(QByteArrayView Bytes);
// The bytes for a name given as text: the inverse of FileNameFromNative.
QByteArray NativeFileName(const QString& Name);
// The name as the user reads it: each byte that is not UTF-8 shows as the replacement character.
QString DisplayFileName(const QString& Name);
// Name as a full path: relative to the current folder, "." and ".." resolved as text.
QString AbsoluteFileName(const QString& Name);
