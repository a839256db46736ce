#pragma once
// UTF-8 to text without dropping anything: QString::fromUtf8 swallows a U+FEFF at the start, which
// in a document is a character like any other.

#include <QByteArrayView>
#include <QString>

QString StringFromUtf8(QByteArrayView Utf8);
