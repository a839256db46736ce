#include "common/Utf8Text.h"

#include <QStringDecoder>

QString StringFromUtf8(QByteArrayView Utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(Utf8);
}
