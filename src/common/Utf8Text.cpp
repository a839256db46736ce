/*
 * Decodes UTF-8 with a fresh decoder on each call; the decoder turns a leading byte order mark
 * into U+FEFF instead of skipping it.
 */
#include "common/Utf8Text.h"

#include <QStringDecoder>

namespace {
QStringDecoder utf8Decoder() {
    return QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
}
} // namespace

QString StringFromUtf8(QByteArrayView Utf8) {
    QStringDecoder decoder = utf8Decoder();
    return decoder.decode(Utf8);
}

qsizetype Utf8DecodedRoom(qsizetype Bytes) {
    return utf8Decoder().requiredSpace(Bytes);
}

qsizetype DecodeUtf8Into(QByteArrayView Utf8, QChar* Out) {
    QStringDecoder decoder = utf8Decoder();
    // appendToBuffer returns the end pointer, so the difference is the number of QChars written.
    return decoder.appendToBuffer(Out, Utf8) - Out;
}
