// Reading a file that looks like UTF-8 for megabytes and turns out otherwise only late: the reader
// decodes as UTF-8 while it decides, and must end with the text and format the whole-file codec gives.

#include "document/PlainDocument.h"
#include "io/TextFileReader.h"
#include "platform/FileSystem.h"
#include "platform/NativeFileName.h"
#include "support/RawFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace TextCodec;

namespace {
// Megabytes of UTF-8 in lines, a read piece being one megabyte.
QByteArray utf8Lines(qsizetype Size) {
    QByteArray bytes;
    while (bytes.size() < Size)
        bytes += "Gr\xC3\xB6\xC3\x9F"
                 "e \xE2\x82\xAC und Gewicht\n";
    return bytes;
}

class TextFileReaderTest : public ::testing::Test {
protected:
    // Reads Bytes from a file; StopAfter progress steps answer false from then on.
    bool read(const QByteArray& Bytes, std::size_t StopAfter = SIZE_MAX) {
        const QByteArray name = NativeFileName(dir.filePath("f.txt"));
        EXPECT_TRUE(WriteRawFile(name, Bytes));
        TFileHandle file;
        TFileStatus status;
        EXPECT_TRUE(OpenForReading(name, file, status).Reason.isEmpty());
        TTextFileReader reader(file, status.Identity.Size,
                               [](const QString& Reason) { throw std::runtime_error(Reason.toStdString()); });
        steps.clear();
        reader.Progress = [&](qint64 Done, qint64 Total) {
            steps.push_back({Done, Total});
            return steps.size() < StopAfter;
        };
        const bool done = reader.Start() && reader.Read(document);
        format = reader.Format();
        return done;
    }

    QTemporaryDir dir;
    TPlainDocument document;
    TTextFormat format;
    std::vector<std::pair<qint64, qint64>> steps;
};
} // namespace

TEST_F(TextFileReaderTest, AFileThatTurnsOutLateNotToBeUtf8GetsTheWholeFileCodecsTextAndFormat) {
    const QByteArray utf8 = utf8Lines(3 << 20);
    const struct {
        const char* Name;
        QByteArray Bytes;
        quint8 Charset;
    } cases[] = {
        {"code page 1252 after 3 MB", utf8 + "Stra\xDF\r\n", csCp1252},
        {"byte-order mark, then code page 1252", "\xEF\xBB\xBF" + utf8 + "\x80", csCp1252},
        {"a UTF-8 sequence cut off at the end", utf8 + "\xE2\x82", csCp1252},
        {"ASCII for 3 MB, then UTF-8", QByteArray(3 << 20, 'a') + "\r\n\xC3\xA4", csUtf8},
        {"ASCII only, the first line break late", QByteArray(3 << 20, 'a') + "\rb\nc", csCp1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(read(c.Bytes));
        const TTextFormat whole = Detect(c.Bytes);
        EXPECT_EQ(format.Charset, whole.Charset);
        EXPECT_EQ(format.LineBreak, whole.LineBreak);
        EXPECT_EQ(format.Charset, c.Charset);
        EXPECT_TRUE(document.Utf8View() == Decode(c.Bytes, c.Charset));
        EXPECT_FALSE(document.Modified());
        // Progress never goes back, and ends at both passes' share of the file.
        ASSERT_FALSE(steps.empty());
        for (std::size_t i = 1; i < steps.size(); ++i)
            EXPECT_LE(steps[i - 1].first, steps[i].first) << "step " << i;
        EXPECT_EQ(steps.back(), std::make_pair(2 * qint64(c.Bytes.size()), 2 * qint64(c.Bytes.size())));
    }
}

TEST_F(TextFileReaderTest, StoppingWhileDecodingAsUtf8OrInTheSecondPassLeavesTheDocumentEmpty) {
    const QByteArray late = utf8Lines(3 << 20) + "\xE4";
    // Steps 1 to 3 fall in the pass that decodes as UTF-8 (two a megabyte: read, decoded); late takes
    // eight steps there, five to decide its format and five more to decode it: step 16 is in the last.
    for (const auto& [bytes, stopAfter] :
         {std::pair{utf8Lines(3 << 20), std::size_t(3)}, std::pair{late, std::size_t(3)},
          std::pair{late, std::size_t(16)}}) {
        SCOPED_TRACE(stopAfter);
        document.LoadUtf8(QByteArray("alt"));
        EXPECT_FALSE(read(bytes, stopAfter));
        EXPECT_EQ(steps.size(), stopAfter);
        EXPECT_EQ(document.ByteLength(), 0);
    }
}

// While the document makes room for the text, the window answers (progress is asked) and Esc stops
// reading; room not used goes back.
TEST(TextFileReader, WaitsForTheDocumentsRoomWithProgressAndGivesItBackWhenStopped) {
    class TSlowRoom : public TPlainDocument {
    public:
        void PrepareStorage(qint64 Length) override { Calls << QStringLiteral("prepare %1").arg(Length); }
        bool StorageReady(int) override { return ++Waits > 3; }
        void DropStorage() override { Calls << QStringLiteral("drop"); }
        QStringList Calls;
        int Waits = 0;
    };
    QTemporaryDir dir;
    const QByteArray name = NativeFileName(dir.filePath("f.txt"));
    const QByteArray bytes = utf8Lines(100000);
    ASSERT_TRUE(WriteRawFile(name, bytes));
    for (const std::size_t stopAfter : {std::size_t(2), SIZE_MAX}) {
        SCOPED_TRACE(stopAfter);
        TSlowRoom document;
        document.LoadUtf8(QByteArray("alt"));
        TFileHandle file;
        TFileStatus status;
        ASSERT_TRUE(OpenForReading(name, file, status).Reason.isEmpty());
        TTextFileReader reader(file, status.Identity.Size,
                               [](const QString& Reason) { throw std::runtime_error(Reason.toStdString()); });
        std::size_t steps = 0;
        reader.Progress = [&](qint64, qint64) { return ++steps < stopAfter; };
        const bool read = reader.Start() && reader.Read(document);
        ASSERT_FALSE(document.Calls.isEmpty());
        EXPECT_TRUE(document.Calls[0].startsWith(QStringLiteral("prepare ")))
            << document.Calls[0].toStdString();
        EXPECT_GE(document.Calls[0].mid(8).toLongLong(), bytes.size());
        if (stopAfter == 2) {
            EXPECT_FALSE(read);
            EXPECT_EQ(steps, 2u);
            EXPECT_EQ(document.Calls, (QStringList{document.Calls[0], "drop"}));
        } else {
            EXPECT_TRUE(read);
            EXPECT_GE(steps, 3u) << "asked while waiting";
            EXPECT_TRUE(document.Utf8View() == Decode(bytes, csUtf8));
        }
    }
}
