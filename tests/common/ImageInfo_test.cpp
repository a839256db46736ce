/*
 * Tests GetImageDimensions, which reports a picture's width and height in pixels, or 0 by 0 when
 * it cannot. A fixture writes files into a temporary folder, either as pictures encoded by Qt or
 * as byte arrays built by hand. It reads each size back through dimensions.
 */
#include "common/ImageInfo.h"
#include "support/VxTest.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {
class ImageInfoTest : public ::testing::Test {
protected:
    QString path(const QString& Name) const { return dir.filePath(Name); }
    void write(const QString& Name, const QByteArray& Bytes) {
        QFile f(path(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
    }
    void savePicture(const QString& Name, QSize Size, const char* Format) {
        QImage image(Size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path(Name), Format));
    }
    QSize dimensions(const QString& Name) const {
        // The -1 start values would show if GetImageDimensions left an output unwritten, since
        // every expected result is 0 or more.
        int w = -1, h = -1;
        GetImageDimensions(path(Name), w, h);
        return {w, h};
    }
    // Writes V at Offset in little-endian order, the byte order the metafile headers here are
    // built in.
    template <typename T> static void put(QByteArray& B, int Offset, T V) {
        qToLittleEndian<T>(V, B.data() + Offset);
    }

    QTemporaryDir dir;
};
} // namespace

TEST_F(ImageInfoTest, RasterPicturesByExtension) {
    savePicture(QStringLiteral("a.png"), {17, 9}, "PNG");
    savePicture(QStringLiteral("b.jpg"), {30, 20}, "JPEG");
    savePicture(QStringLiteral("c.JPEG"), {31, 21}, "JPEG");
    savePicture(QStringLiteral("d.bmp"), {5, 7}, "BMP");
    savePicture(QStringLiteral("e.ico"), {16, 16}, "ICO");
    // The smallest GIF: one pixel.
    write(QStringLiteral("f.gif"),
          QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c"
                              "00000000010001000002024401003b"));
    EXPECT_EQ(dimensions(QStringLiteral("a.png")), QSize(17, 9));
    EXPECT_EQ(dimensions(QStringLiteral("b.jpg")), QSize(30, 20));
    EXPECT_EQ(dimensions(QStringLiteral("c.JPEG")), QSize(31, 21));
    EXPECT_EQ(dimensions(QStringLiteral("d.bmp")), QSize(5, 7));
    EXPECT_EQ(dimensions(QStringLiteral("e.ico")), QSize(16, 16));
    EXPECT_EQ(dimensions(QStringLiteral("f.gif")), QSize(1, 1));
}

TEST_F(ImageInfoTest, MetafileFramesAt96PixelsPerInch) {
    // Placeable WMF: bounding box 0..1440 by 0..720 at 1440 units per inch = 1 by 0.5 inch.
    QByteArray wmf(40, '\0');
    put<quint32>(wmf, 0, 0x9AC6CDD7u);
    put<qint16>(wmf, 10, 1440);
    put<qint16>(wmf, 12, 720);
    put<quint16>(wmf, 14, 1440);
    write(QStringLiteral("p.wmf"), wmf);
    // 1440 by 720 units at 1440 units per inch, scaled to 96 pixels per inch, gives 96 by 48.
    EXPECT_EQ(dimensions(QStringLiteral("p.wmf")), QSize(96, 48));
    // EMF: frame of 2540 by 1270 hundredths of a millimetre = 1 by 0.5 inch.
    QByteArray emf(100, '\0');
    put<quint32>(emf, 0, 1);
    put<qint32>(emf, 32, 2540);
    put<qint32>(emf, 36, 1270);
    put<quint32>(emf, 40, 0x464D4520u);
    write(QStringLiteral("q.emf"), emf);
    // 2540 hundredths of a millimetre make one inch, so this frame also gives 96 by 48.
    EXPECT_EQ(dimensions(QStringLiteral("q.emf")), QSize(96, 48));
    // A metafile without the placeable header has no size of its own.
    write(QStringLiteral("r.wmf"), QByteArray(40, '\1'));
    EXPECT_EQ(dimensions(QStringLiteral("r.wmf")), QSize(0, 0));
}

TEST_F(ImageInfoTest, FailuresGiveZero) {
    savePicture(QStringLiteral("png.jpg"), {8, 8}, "PNG"); // the extension decides the reader
    savePicture(QStringLiteral("png.txt"), {8, 8}, "PNG"); // no picture extension
    write(QStringLiteral("broken.png"), QByteArray("\x89PNG\r\n\x1a\n garbage", 17));
    write(QStringLiteral("empty.gif"), QByteArray());
    write(QStringLiteral("noext"), QByteArray("x"));
    // A wrong or missing extension, a cut-off file, an empty file and a missing file all leave 0
    // by 0 rather than the -1 start values.
    for (const char* name : {"png.jpg", "png.txt", "broken.png", "empty.gif", "noext", "missing.png"})
        EXPECT_EQ(dimensions(QString::fromLatin1(name)), QSize(0, 0)) << name;
}
