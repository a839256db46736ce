#include "common/ImageInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

namespace {
constexpr int screenPixelsPerInch = 96;
constexpr int hundredthMmPerInch = 2540;

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(qint64 A, qint64 B, qint64 C) {
    if (C == 0) return 0;
    const qint64 product = A * B;
    const qint64 half = (C < 0 ? -C : C) / 2;
    const bool negative = (product < 0) != (C < 0);
    const qint64 magnitude = ((product < 0 ? -product : product) + half) / (C < 0 ? -C : C);
    return int(negative ? -magnitude : magnitude);
}

template <typename T> T readLe(const QByteArray& Data, int Offset) {
    return qFromLittleEndian<T>(Data.constData() + Offset);
}

// Metafile frames are kept in hundredths of a millimetre and shown at the screen's resolution.
QSize metafilePixels(int WidthHmm, int HeightHmm) {
    return {mulDiv(WidthHmm, screenPixelsPerInch, hundredthMmPerInch),
            mulDiv(HeightHmm, screenPixelsPerInch, hundredthMmPerInch)};
}

// Placeable Windows metafile: the Aldus header carries the bounding box and its units per inch.
// Metafiles without that header have no size of their own and are not loaded.
QSize wmfSize(QFile& File) {
    const QByteArray header = File.read(22);
    if (header.size() < 22 || readLe<quint32>(header, 0) != 0x9AC6CDD7u) return {};
    const int left = readLe<qint16>(header, 6);
    const int top = readLe<qint16>(header, 8);
    const int right = readLe<qint16>(header, 10);
    const int bottom = readLe<qint16>(header, 12);
    const int inch = readLe<quint16>(header, 14);
    if (inch == 0) return {};
    return metafilePixels(mulDiv(right - left, hundredthMmPerInch, inch),
                          mulDiv(bottom - top, hundredthMmPerInch, inch));
}

// Enhanced metafile: the header record's frame rectangle, in hundredths of a millimetre.
QSize emfSize(QFile& File) {
    const QByteArray header = File.read(88);
    if (header.size() < 88 || readLe<quint32>(header, 0) != 1 || readLe<quint32>(header, 40) != 0x464D4520u)
        return {};
    const int left = readLe<qint32>(header, 24);
    const int top = readLe<qint32>(header, 28);
    const int right = readLe<qint32>(header, 32);
    const int bottom = readLe<qint32>(header, 36);
    return metafilePixels(right - left, bottom - top);
}

QSize rasterSize(const QString& FileName, const QByteArray& Format) {
    QImageReader reader(FileName, Format);
    // The extension decides the format, as with the program's picture loader: a PNG named .jpg fails.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead()) return {};
    QSize size = reader.size();
    if (!size.isValid()) {
        // This reader cannot tell the size from the header alone.
        const QImage image = reader.read();
        size = image.size();
    }
    return size;
}
} // namespace

void GetImageDimensions(const QString& FileName, int& Width, int& Height) {
    Width = 0;
    Height = 0;
    if (!QFileInfo(FileName).isFile()) return;
    const QByteArray extension = QFileInfo(FileName).suffix().toLower().toLatin1();
    if (extension.isEmpty()) return;
    QSize size;
    if (extension == "wmf" || extension == "emf") {
        QFile file(FileName);
        if (!file.open(QIODevice::ReadOnly)) return;
        size = extension == "wmf" ? wmfSize(file) : emfSize(file);
    } else {
        const QByteArray format = extension == "jpg" ? QByteArray("jpeg") : extension;
        if (!QImageReader::supportedImageFormats().contains(format)) return;
        size = rasterSize(FileName, format);
    }
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        Width = size.width();
        Height = size.height();
    }
}
