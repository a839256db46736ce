/*
 * Runs the text codec end to end on a table of files. Each file's bytes go through Detect, Decode,
 * DecodedSize and Encode, and must come back as the same bytes unless the row names other saved
 * bytes. The same rows then go through the piecewise path with an 8-byte buffer: a TScanner
 * decides the format and decoded size, and a TDecoder writes into a sink. Both must match the
 * whole-file results. Further tests cover writing in a chosen line-break style and charset, and
 * replacing what code page 1252 cannot hold. A last test checks that multi-megabyte texts decoded
 * in pieces only ever hand out whole characters.
 */
#include "io/TextCodec.h"
#include "support/VxTest.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>

using namespace TextCodec;

namespace {
// Bytes read as code page 1252 that hold nothing from 0x80 to 0x9F are Latin-1; the editor sees them in
// UTF-8 with CR LF.
QByteArray latin1Editor(const QByteArray& Bytes) {
    // Latin-1 maps each byte to the code point of the same value, so it agrees with 1252 wherever
    // 0x80 to 0x9F are absent; the result is then made UTF-8.
    QByteArray text = QString::fromLatin1(Bytes).toUtf8();
    // First CR LF and then lone CR become LF, so the last replace can turn every LF into CR LF
    // without doubling pairs: "a\r\nb\rc" gives "a\nb\nc" and then "a\r\nb\r\nc".
    return text.replace("\r\n", "\n").replace('\r', '\n').replace("\n", "\r\n");
}

// Hands Data on in pieces as the document manager reads a file, with a buffer of Size bytes.
void inPieces(const QByteArray& Data, qsizetype Size, const std::function<void(QByteArrayView)>& Piece) {
    // The fill lambda captures pos by reference, so each call continues where the previous one
    // stopped.
    qsizetype pos = 0;
    ReadPieces(
        Size,
        [&](char* Buffer, qsizetype Room) {
            // It copies at most Room bytes; once pos has reached the end of Data, n is 0.
            const qsizetype n = qMin(Room, Data.size() - pos);
            std::memcpy(Buffer, Data.constData() + pos, size_t(n));
            pos += n;
            return n;
        },
        Piece);
}

// Each valid line is 20 bytes, so 5000 of them make 100000 bytes of valid UTF-8 before the one
// line that is not. Because the whole file falls back to 1252, even the earlier two-byte pairs
// decode as two characters each.
QByteArray lateInvalidFile() {
    QByteArray file;
    for (int i = 0; i < 5000; ++i)
        file += "Zeile mit \xC3\xA4 und \xC3\xB6\n";
    return file + "sp\xE4t\n";
}
} // namespace

TEST(TextCodec, ReadsDecidesAndWritesBackEachCase) {
    // One table row holds a file's bytes, the line break and charset Detect must report, and the
    // text the editor must receive.
    struct Row {
        const char* name;
        QByteArray file;
        quint8 lineBreak;
        quint8 charset;
        QByteArray editor; // UTF-8, CR LF
        QByteArray saved;  // written back in the detected format; empty: the file's own bytes
    };
    // The 128 bytes from 0x80 to 0xFF. The first 32 are where 1252 differs from Latin-1, so the
    // expected text spells them out. Undefined bytes such as 0x81 keep their own value as a code
    // point, and the rest is built with latin1Editor.
    const QByteArray all1252High = [] {
        QByteArray b;
        for (int c = 0x80; c < 0x100; ++c)
            b += char(c);
        return b;
    }();
    // The line-break style follows the first break found, so "a\nb\r\nc" saves with LF only. A
    // byte-order mark followed by invalid UTF-8 falls back to 1252, and its three bytes then
    // become three editor characters. Rows with NUL are built with an explicit length, because a
    // literal would end at the first NUL.
    const Row rows[] = {
        {"empty file", "", lbNone, csCp1252, "", ""},
        {"dos, no final break", "eins\r\nzwei", lbDos, csCp1252, "eins\r\nzwei", ""},
        {"unix, final break", "eins\nzwei\n", lbUnix, csCp1252, "eins\r\nzwei\r\n", ""},
        {"mixed breaks follow the first", "a\nb\r\nc", lbUnix, csCp1252, "a\r\nb\r\nc", "a\nb\nc"},
        {"lone CR last", "abc\r", lbMac, csCp1252, "abc\r\n", ""},
        {"mac", "a\rb\r\rc", lbMac, csCp1252, "a\r\nb\r\n\r\nc", ""},
        {"ascii with byte-order mark",
         "\xEF\xBB\xBF"
         "abc\r\n",
         lbDos, csUtf8Bom, "abc\r\n", ""},
        {"byte-order mark alone", "\xEF\xBB\xBF", lbNone, csUtf8Bom, "", ""},
        {"plain ascii", "abc\n", lbUnix, csCp1252, "abc\r\n", ""},
        {"utf-8 umlauts",
         "Gr\xC3\xBC\xC3\x9F"
         "e\n",
         lbUnix, csUtf8,
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         ""},
        {"utf-8 outside 1252 and emoji", "\xE2\x9C\x93 \xF0\x9F\x98\x80\r\n", lbDos, csUtf8,
         "\xE2\x9C\x93 \xF0\x9F\x98\x80\r\n", ""},
        {"largest code point", "\xF4\x8F\xBF\xBF", lbNone, csUtf8, "\xF4\x8F\xBF\xBF", ""},
        {"1252 u-umlaut before a letter",
         "Gr\xFC\xDF"
         "e\r\n",
         lbDos, csCp1252,
         "Gr\xC3\xBC\xC3\x9F"
         "e\r\n",
         ""},
        {"byte-order mark, invalid line",
         "\xEF\xBB\xBF"
         "ok\r\nM\xFCll\r\n",
         lbDos, csCp1252,
         "\xC3\xAF\xC2\xBB\xC2\xBF"
         "ok\r\nM\xC3\xBCll\r\n",
         ""},
        {"late invalid line", lateInvalidFile(), lbUnix, csCp1252, latin1Editor(lateInvalidFile()), ""},
        {"overlong form", "a\xC0\xAF", lbNone, csCp1252, "a\xC3\x80\xC2\xAF", ""},
        {"surrogate", "\xED\xA0\x80", lbNone, csCp1252, "\xC3\xAD\xC2\xA0\xE2\x82\xAC", ""},
        {"above U+10FFFF", "\xF4\x90\x80\x80", lbNone, csCp1252, "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC",
         ""},
        {"sequence cut off at the end", "ab\xC3", lbNone, csCp1252, "ab\xC3\x83", ""},
        {"every high 1252 byte", all1252High, lbNone, csCp1252,
         QString::fromUtf8("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ").toUtf8() +
             latin1Editor(all1252High.mid(32)),
         ""},
        {"NUL bytes in 1252", QByteArray("a\0b\r\n\0\xFC", 7), lbDos, csCp1252,
         QByteArray("a\0b\r\n\0\xC3\xBC", 8), ""},
        {"NUL bytes in UTF-8", QByteArray("\0\xC3\xA4\0\n", 5), lbUnix, csUtf8,
         QByteArray("\0\xC3\xA4\0\r\n", 6), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TFormat format = Detect(row.file);
        EXPECT_EQ(format.LineBreak, row.lineBreak);
        EXPECT_EQ(format.Charset, row.charset);
        const QByteArray editor = Decode(row.file, format.Charset);
        EXPECT_EQ(editor, row.editor);
        // The predicted decoded size must equal the real decoded length exactly, for every row.
        EXPECT_EQ(DecodedSize(row.file, format.Charset), editor.size());
        // With the detected format, saving the unchanged editor text must give the file's own
        // bytes back.
        EXPECT_EQ(Encode(editor, format.LineBreak, format.Charset),
                  row.saved.isEmpty() ? row.file : row.saved);
        // Long runs of ASCII around it are skipped in blocks; the bytes between decide alike.
        const QByteArray ascii(21, 'x');
        EXPECT_EQ(IsValidUtf8(ascii + row.file + ascii), IsValidUtf8(row.file));

        // Read in small pieces, the file gives the same.
        TScanner scanner;
        // With 8-byte pieces, multi-byte sequences and CR LF pairs in the longer rows fall across
        // piece edges.
        inPieces(row.file, 8, [&](QByteArrayView Piece) { scanner.Add(Piece); });
        EXPECT_EQ(scanner.Format().LineBreak, row.lineBreak);
        EXPECT_EQ(scanner.Format().Charset, row.charset);
        EXPECT_EQ(scanner.DecodedSize(), editor.size());
        QByteArray pieces;
        const TSink sink = [&pieces](const char* D, qsizetype N) { pieces.append(D, N); };
        // The decoder uses the charset from Detect; the scanner was shown above to agree with it.
        TDecoder decoder(format.Charset, sink, editor.size());
        inPieces(row.file, 8, [&](QByteArrayView Piece) { decoder.Add(Piece); });
        decoder.Finish();
        EXPECT_EQ(pieces, editor);
    }
}

TEST(TextCodec, WritesInTheChosenStyleAndEncoding) {
    const QByteArray editor = "Gr\xC3\xBC\xC3\x9F"
                              "e\r\nzwei\r\n";
    EXPECT_EQ(Encode(editor, lbUnix, csCp1252), "Gr\xFC\xDF"
                                                "e\nzwei\n");
    EXPECT_EQ(Encode(editor, lbMac, csUtf8), "Gr\xC3\xBC\xC3\x9F"
                                             "e\rzwei\r");
    EXPECT_EQ(Encode(editor, lbNone, csUtf8Bom), "\xEF\xBB\xBF"
                                                 "Gr\xC3\xBC\xC3\x9F"
                                                 "e\r\nzwei\r\n");
    EXPECT_EQ(Encode("", lbDos, csUtf8Bom), "\xEF\xBB\xBF");
    // Breaks of any kind inside the editor's text become the style's.
    EXPECT_EQ(Encode("a\nb\rc\r\n", lbDos, csCp1252), "a\r\nb\r\nc\r\n");
    // lbNone writes CR LF, the same as the editor's own breaks.
    EXPECT_EQ(LineBreakText(lbNone), "\r\n");
    EXPECT_EQ(LineBreakText(lbMac), "\r");
}

// FirstUnencodable gives the byte offset of the first character 1252 cannot hold, or -1 when there
// is none.
TEST(TextCodec, FindsWhatCodePage1252CannotHoldAndReplacesItWithQuestionMarks) {
    EXPECT_EQ(FirstUnencodable("abc \xE2\x82\xAC \xC3\xBC \xC2\x81"), -1); // €, ü, undefined 0x81
    EXPECT_EQ(FirstUnencodable("ab\xE2\x9C\x93"
                               "c"),
              2);                                        // ✓
    // U+0080 has no byte because 0x80 holds the euro sign in 1252, while the undefined 0x81 maps
    // to itself.
    EXPECT_EQ(FirstUnencodable("\xC2\x80"), 0);          // U+0080 has no byte
    EXPECT_EQ(FirstUnencodable("x\xF0\x9F\x98\x80"), 1); // emoji
    EXPECT_EQ(Encode("a\xE2\x9C\x93\xF0\x9F\x98\x80"
                     "b\xE2\x82\xAC",
                     lbDos, csCp1252),
              "a??b\x80");
}

TEST(TextCodec, LargeTextsGoInAndOutInPiecesCutBetweenCharacters) {
    // Several pieces' worth, with multi-byte characters and line breaks falling on every possible cut.
    const auto lines = [](const QByteArray& Chars, int Lengths, const QByteArray& Break) {
        QByteArray file;
        // Line i starts with i % Lengths copies of 'x'. This shifts the multi-byte characters and
        // the break by one byte per line and cycles through every offset, until the file reaches 3
        // MiB.
        for (int i = 0; file.size() < 3 * (1 << 20); ++i)
            file += QByteArray(i % Lengths, 'x') + Chars + Break;
        return file;
    };
    // A 3-byte and a 4-byte UTF-8 sequence, and two high 1252 bytes.
    const QByteArray utf8 = "\xE2\x82\xAC\xF0\x9F\x98\x80", cp1252 = "\x80\xFC";
    const struct {
        QByteArray file;
        quint8 charset, lineBreak;
    } cases[] = {
        {lines(utf8, 7, "\r\n"), csUtf8, lbDos},
        {lines(cp1252, 5, "\r\n"), csCp1252, lbDos},
        // Lone breaks become CR LF and back, also where a piece ends.
        {lines(utf8, 7, "\n"), csUtf8, lbUnix},
        {lines(cp1252, 5, "\r"), csCp1252, lbMac},
    };
    for (const auto& [file, charset, lineBreak] : cases) {
        // Read with an odd buffer size, the file is decided and decoded as a whole.
        TScanner scanner;
        // 4099 is not a power of two, so the piece edges drift against the repeating line pattern.
        inPieces(file, 4099, [&](QByteArrayView Piece) { scanner.Add(Piece); });
        EXPECT_EQ(scanner.Format().Charset, charset);
        EXPECT_EQ(scanner.Format().LineBreak, lineBreak);
        QList<QByteArray> pieces;
        const TSink sink = [&pieces](const char* D, qsizetype N) { pieces << QByteArray(D, N); };
        // The decoder is given the size the scanner worked out, as a reader does after the first
        // pass.
        TDecoder decoder(charset, sink, scanner.DecodedSize());
        inPieces(file, 4099, [&](QByteArrayView Piece) { decoder.Add(Piece); });
        decoder.Finish();
        // More than two sink calls show that a 3 MiB text is handed out in several pieces rather
        // than in one block.
        ASSERT_GT(pieces.size(), 2);
        QByteArray joined;
        for (const QByteArray& piece : pieces) {
            // Every piece on its own is whole characters, never cut between CR and LF.
            EXPECT_TRUE(IsValidUtf8(piece));
            EXPECT_FALSE(piece.endsWith('\r'));
            joined += piece;
        }
        EXPECT_EQ(joined.size(), scanner.DecodedSize());
        EXPECT_EQ(joined, Decode(file, charset));
        // Joined pieces encoded back in the detected format must reproduce the file byte for byte.
        EXPECT_EQ(Encode(joined, lineBreak, charset), file);
    }
}
