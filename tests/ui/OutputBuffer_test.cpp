/*
 * Tests the console output buffer through its public reading calls. Text is appended in pieces cut
 * at arbitrary points, and the buffer must join CR LF and surrogate pairs across pieces, store
 * every line break as LF, remove control characters and escape sequences, and turn SGR sequences
 * into per-line style spans. expectLinesAgree is the shared check that the line index, the line
 * lengths and the position ranges all match the flattened PlainText. Further tests cover the line
 * and byte limits, which drop old text under a marker line and report it through OnDropping before
 * it goes. Others cover the clamping of limits, cut reading of long lines, and snapshots that stay
 * readable after the buffer is cleared.
 */
#include "support/VxTest.h"
#include "ui/OutputBuffer.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {
// Appends each piece separately, so joins across piece boundaries are exercised, then returns the
// whole text.
QString appended(const QStringList& Pieces, TOutputBuffer& Buffer) {
    for (const QString& piece : Pieces)
        Buffer.Append(piece);
    return Buffer.PlainText();
}

// Overload with a fresh buffer, for cases that check only the text.
QString appended(const QStringList& Pieces) {
    TOutputBuffer buffer;
    return appended(Pieces, buffer);
}

// Every line read through the index equals the line of the whole text, and positions agree with it.
void expectLinesAgree(const TOutputBuffer& Buffer) {
    const QString all = Buffer.PlainText();
    // Splitting on LF alone works because the buffer stores every break as LF. A text ending in LF
    // yields a final empty line, which the buffer must count too.
    const QStringList lines = all.split(QLatin1Char('\n'));
    ASSERT_EQ(Buffer.LineCount(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(Buffer.LineText(i), lines[i]) << "line " << i;
        EXPECT_EQ(Buffer.LineLength(i), lines[i].size()) << "line " << i;
        EXPECT_EQ(Buffer.Text(Buffer.LineStartPos(i), Buffer.LineEndPos(i)), lines[i]) << "line " << i;
        // A line's end position maps back to that line, not to the next one.
        EXPECT_EQ(Buffer.LineOfPos(Buffer.LineEndPos(i)), i);
    }
    // Length is in UTF-16 units, the same as the size of the plain text.
    EXPECT_EQ(Buffer.Length(), all.size());
}
} // namespace

TEST(OutputBuffer, PiecesJoinAcrossTheirBoundaries) {
    const QString smile = QStringLiteral("😀");
    struct Case {
        const char* Name;
        QStringList Pieces;
        QString Text;
    };
    // Each case gives the pieces in append order and the expected plain text. CR LF and a lone CR
    // both become LF, even when CR and LF arrive in different pieces with an empty piece between.
    // A high surrogate waits across pieces for its low half, and a half without a partner becomes
    // U+FFFD. Tab survives, while backspace, BEL, NUL, DEL and U+0085 are removed.
    const std::vector<Case> cases = {
        {"plain and umlauts", {"Grüße\n", "aus Köln"}, "Grüße\naus Köln"},
        {"CR LF in one piece", {"a\r\nb\r\n"}, "a\nb\n"},
        {"CR LF split", {"a\r", "\nb"}, "a\nb"},
        {"lone CR", {"a\rb\r", "c"}, "a\nb\nc"},
        {"CR, empty piece, LF", {"a\r", "", "\nb"}, "a\nb"},
        {"surrogate pair split", {QString("x") + smile[0], QString(smile[1]) + "y"}, "x" + smile + "y"},
        {"pair split, empty piece between", {QString(smile[0]), "", QString(smile[1])}, smile},
        {"lone high surrogate", {QString(smile[0]) + "a"}, QString(QChar::ReplacementCharacter) + "a"},
        {"lone high at the end, then text",
         {QString(smile[0]), "a"},
         QString(QChar::ReplacementCharacter) + "a"},
        {"lone low surrogate", {QString(smile[1]) + "a"}, QString(QChar::ReplacementCharacter) + "a"},
        {"tab stays, other controls go",
         {QString("a\tb\bc\ad") + QChar(0) + "e" + QChar(0x7F) + QChar(0x85)},
         "a\tbcde"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appended(c.Pieces), c.Text) << c.Name;
}

TEST(OutputBuffer, BytesDecodedPieceByPieceJoinWhereverTheyAreCut) {
    // As the console hands output over: UTF-8 read in pieces, decoded by a decoder that keeps its state,
    // so a piece may end inside a character or between the halves of a pair.
    const QString text = QStringLiteral("ä€😀x\r\nÿ😀\x1b[31m😀\x1b[0m\r");
    // The text is encoded as UTF-8, so slices of 1 to 5 bytes cut inside the 2-, 3- and 4-byte
    // characters at many offsets.
    const QByteArray bytes = text.toUtf8();
    QString expected = text;
    // The expected text has both SGR sequences removed, and CR LF as well as the final lone CR
    // turned into LF.
    expected.replace(QStringLiteral("\x1b[31m"), QString()).replace(QStringLiteral("\x1b[0m"), QString());
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (qsizetype size = 1; size <= 5; ++size) {
        // A new decoder and buffer for each size, so no partial character carries over from the
        // previous size.
        QStringDecoder decoder(QStringDecoder::Utf8);
        TOutputBuffer buffer;
        for (qsizetype at = 0; at < bytes.size(); at += size)
            buffer.Append(
                QString(decoder.decode(QByteArrayView(bytes).sliced(at, std::min(size, bytes.size() - at)))));
        EXPECT_EQ(buffer.PlainText(), expected) << "pieces of " << size << " bytes";
        expectLinesAgree(buffer);
    }
}

TEST(OutputBuffer, LinesAndPositionsAgreeForAnyCutOfTheText) {
    // Multi-byte characters, pairs, CR LF and a long line, cut into pieces at random places.
    QString text;
    for (int i = 0; i < 400; ++i)
        text +=
            QStringLiteral("Zeile %1: äöü € 😀 %2\r\n").arg(i).arg(QString(i % 37 == 0 ? 3000 : i % 5, u'x'));
    // A fixed seed makes the random cuts the same on every run.
    QRandomGenerator random(23);
    TOutputBuffer buffer;
    for (qsizetype at = 0; at < text.size();) {
        // Pieces of 1 to 4999 units, so cuts also fall inside CR LF and surrogate pairs.
        const qsizetype n = std::min<qsizetype>(text.size() - at, random.bounded(1, 5000));
        buffer.Append(QStringView(text).sliced(at, n));
        at += n;
    }
    QString expected = text;
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(buffer.PlainText(), expected);
    expectLinesAgree(buffer);
    // A stretch across many lines and chunks, by positions.
    const qint64 from = buffer.LineStartPos(17) + 3, to = buffer.LineStartPos(380) + 5;
    // Positions need not begin at 0, so the offset into the plain text is taken relative to
    // StartPos().
    EXPECT_EQ(buffer.Text(from, to), expected.mid(from - buffer.StartPos(), to - from));
}

TEST(OutputBuffer, SgrSetsStylesAndEveryOtherSequenceIsRemoved) {
    TOutputStyle red;
    // A palette colour is stored as its number plus one. For example, SGR 31 is colour 1, stored
    // as 2; 91 is bright colour 9, stored as 10; background 44 is colour 4, stored as 5.
    red.Foreground = 1 + 1;
    TOutputStyle boldGreen;
    boldGreen.Foreground = 2 + 1;
    boldGreen.Flags = TOutputStyle::Bold;
    TOutputStyle brightOnBlue;
    brightOnBlue.Foreground = 9 + 1;
    brightOnBlue.Background = 4 + 1;
    TOutputStyle palette196;
    palette196.Foreground = 196 + 1;
    TOutputStyle rgb;
    // A direct RGB colour carries ColorSet, with the parameters 1;2;3 packed as 0x010203.
    rgb.Foreground = TOutputStyle::ColorSet | 0x010203;
    TOutputStyle underlined;
    underlined.Flags = TOutputStyle::Underline | TOutputStyle::Inverse;
    struct Case {
        const char* Name;
        QStringList Pieces;
        QString Text;
        std::vector<TOutputStyleSpan> Spans; // of line 0
    };
    const std::vector<Case> cases = {
        {"red", {"\x1b[31mrot\x1b[0m normal"}, "rot normal", {{0, 3, red}}},
        {"bold green, reset by m", {"a\x1b[1;32mok\x1b[m"}, "aok", {{1, 2, boldGreen}}},
        {"split in the parameters", {"\x1b[3", "1mX", "\x1b", "[0mY"}, "XY", {{0, 1, red}}},
        {"split after ESC", {"\x1b", "[31mX"}, "X", {{0, 1, red}}},
        {"bright on blue", {"\x1b[91;44mB"}, "B", {{0, 1, brightOnBlue}}},
        {"256 colours", {"\x1b[38;5;196mP"}, "P", {{0, 1, palette196}}},
        {"true colour", {"\x1b[38;2;1;2;3mT"}, "T", {{0, 1, rgb}}},
        {"true colour, colon form", {"\x1b[38:2::1:2:3mT"}, "T", {{0, 1, rgb}}},
        {"underline, inverse, then off", {"\x1b[4;7mU\x1b[24;27mV"}, "UV", {{0, 1, underlined}}},
        {"8-bit CSI", {QString(QChar(0x9B)) + "31mX"}, "X", {{0, 1, red}}},
        {"erase line and cursor moves", {"50%\x1b[2K\x1b[1Gfertig\x1b[?25l"}, "50%fertig", {}},
        {"window title, BEL", {"\x1b]0;Titel\x07Text"}, "Text", {}},
        {"hyperlink with ST, split", {"\x1b]8;;http://x.org/\x1b", "\\Link\x1b]8;;\x1b\\"}, "Link", {}},
        {"charset selection", {"\x1b(Bx\x1b)0y"}, "xy", {}},
        {"keypad mode", {"\x1b=a\x1b>b"}, "ab", {}},
        {"unended title ends at the line break", {"\x1b]0;abc\ndef"}, "\ndef", {}},
        {"ESC ESC", {"\x1b\x1b[31mX"}, "X", {{0, 1, red}}},
        {"sequence cut by a control", {"\x1b[31\nX"}, "\nX", {}},
        {"private SGR-like", {"\x1b[>4;1mZ"}, "Z", {}},
    };
    for (const Case& c : cases) {
        TOutputBuffer buffer;
        EXPECT_EQ(appended(c.Pieces, buffer), c.Text) << c.Name;
        std::vector<TOutputStyleSpan> spans;
        // INT32_MAX as the limit reads the whole line; the spans come back through the vector
        // passed in.
        buffer.LineText(0, INT32_MAX, &spans);
        ASSERT_EQ(spans.size(), c.Spans.size()) << c.Name;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].Start, c.Spans[i].Start) << c.Name;
            EXPECT_EQ(spans[i].Length, c.Spans[i].Length) << c.Name;
            EXPECT_EQ(spans[i].Style, c.Spans[i].Style) << c.Name;
        }
    }
}

TEST(OutputBuffer, StylesFollowTheirTextAcrossLinesAndMultiByteCharacters) {
    TOutputBuffer buffer;
    // Red starts after ä and is reset only after ü on the next line; the trailing green SGR has no
    // text after it yet.
    buffer.Append(QStringLiteral("ä\x1b[31mö😀\nü\x1b[0mx\n\x1b[32m"));
    std::vector<TOutputStyleSpan> spans;
    EXPECT_EQ(buffer.LineText(0, INT32_MAX, &spans), QStringLiteral("äö😀"));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].Start, 1);
    EXPECT_EQ(spans[0].Length, 3); // ö and the pair
    // Spans are per line, with starts relative to the line: ü is red at start 0, length 1, and x
    // is unstyled.
    EXPECT_EQ(buffer.LineText(1, INT32_MAX, &spans), QStringLiteral("üx"));
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].Start, 0);
    EXPECT_EQ(spans[0].Length, 1);
    // Emptied while the program writes green: what comes next is green.
    buffer.Clear();
    buffer.Append(QStringLiteral("g"));
    buffer.LineText(0, INT32_MAX, &spans);
    ASSERT_EQ(spans.size(), 1u);
    // Clear keeps the current SGR state: green is SGR 32, colour 2, stored as 3.
    EXPECT_EQ(spans[0].Style.Foreground, 3u);
}

TEST(OutputBuffer, LineLimitDropsTheOldestLinesUnderTheMarker) {
    TOutputBuffer buffer;
    // Ten lines, with the byte limit left at its default, so only the line count trims here.
    buffer.SetLimits(10, TOutputBuffer::DefaultMaxBytes);
    qint64 droppedFrom = -1, droppedTo = -1;
    QString droppedText;
    // Called while the range is still readable, so Text(From, To) works inside the callback; the
    // first From and the last To are kept.
    buffer.OnDropping = [&](qint64 From, qint64 To) {
        if (droppedFrom < 0) droppedFrom = From;
        droppedTo = To;
        droppedText += buffer.Text(From, To);
    };
    for (int i = 1; i <= 25; ++i)
        buffer.Append(QStringLiteral("Zeile %1\n").arg(i));
    EXPECT_TRUE(buffer.HasDropped());
    // Eleven lines: the marker, Zeile 17 to 25, and the empty line after the last LF.
    ASSERT_EQ(buffer.LineCount(), 11);
    EXPECT_EQ(buffer.LineText(0), TOutputBuffer::DroppedMarker());
    EXPECT_EQ(buffer.LineText(0), QStringLiteral("[… ältere Ausgabe verworfen …]"));
    EXPECT_EQ(buffer.LineText(1), QStringLiteral("Zeile 17"));
    EXPECT_EQ(buffer.LineText(9), QStringLiteral("Zeile 25"));
    EXPECT_EQ(buffer.LineText(10), QString());
    EXPECT_TRUE(buffer.PlainText().startsWith(TOutputBuffer::DroppedMarker() + "\nZeile 17\n"));
    expectLinesAgree(buffer);
    // The text that went was handed over before it went, in order.
    EXPECT_EQ(droppedFrom, 0);
    // The dropped text reaches up to FirstTextPos, where the kept text begins after the marker.
    EXPECT_EQ(droppedTo, buffer.FirstTextPos());
    EXPECT_TRUE(droppedText.startsWith("Zeile 1\nZeile 2\n"));
    EXPECT_TRUE(droppedText.endsWith("Zeile 16\n"));
    // Positions of dropped text read from the marker on.
    EXPECT_EQ(buffer.Text(0, buffer.LineStartPos(2)), TOutputBuffer::DroppedMarker() + "\nZeile 17\n");
    // Emptying removes the marker too.
    buffer.Clear();
    EXPECT_FALSE(buffer.HasDropped());
    EXPECT_EQ(buffer.LineCount(), 1);
    EXPECT_EQ(buffer.PlainText(), QString());
}

TEST(OutputBuffer, ByteLimitBoundsMemoryAlsoForOneEndlessLine) {
    TOutputBuffer buffer;
    // The line limit stays at its default, so only the byte limit trims.
    buffer.SetLimits(TOutputBuffer::DefaultMaxLines, TOutputBuffer::MinMaxBytes);
    const QString line = QString(999, u'y') + "\n";
    for (int i = 0; i < 2000; ++i)
        buffer.Append(line);
    // Each line is 1000 bytes including its LF, so the stored text stays within one line of the
    // limit.
    EXPECT_LE(buffer.StoredBytes(), TOutputBuffer::MinMaxBytes);
    EXPECT_GT(buffer.StoredBytes(), TOutputBuffer::MinMaxBytes - 1000);
    // Memory may exceed the stored bytes by a few chunks plus a fixed allowance, but does not grow
    // with the 2000 appended lines.
    EXPECT_LT(buffer.MemoryUsage(), TOutputBuffer::MinMaxBytes + 3 * TOutputBuffer::ChunkSize + 65536);
    EXPECT_EQ(buffer.LineText(1), line.left(999));
    expectLinesAgree(buffer);

    // One line without end, of two-byte characters: its head goes, at a character boundary.
    buffer.Clear();
    const QString umlauts(1000, u'ä');
    for (int i = 0; i < 200; ++i)
        buffer.Append(umlauts);
    EXPECT_LE(buffer.StoredBytes(), TOutputBuffer::MinMaxBytes);
    EXPECT_LT(buffer.MemoryUsage(), TOutputBuffer::MinMaxBytes + 3 * TOutputBuffer::ChunkSize + 65536);
    // Two lines: the marker and the one endless line.
    ASSERT_EQ(buffer.LineCount(), 2);
    // Each ä is two bytes in UTF-8 and the head was cut at a character boundary, so the kept line
    // holds StoredBytes / 2 characters.
    EXPECT_EQ(buffer.LineText(1), QString(buffer.StoredBytes() / 2, u'ä'));
    expectLinesAgree(buffer);
}

TEST(OutputBuffer, LimitsAreClampedAndApplyAtOnce) {
    TOutputBuffer buffer;
    EXPECT_EQ(buffer.MaxLines(), 200000);
    EXPECT_EQ(buffer.MaxBytes(), 64LL * 1024 * 1024);
    for (int i = 0; i < 100; ++i)
        buffer.Append(QStringLiteral("%1\n").arg(i));
    // Zero is below both minimums, so both limits are raised to them, and the surplus lines go
    // immediately without another append.
    buffer.SetLimits(0, 0);
    EXPECT_EQ(buffer.MaxLines(), TOutputBuffer::MinMaxLines);
    EXPECT_EQ(buffer.MaxBytes(), TOutputBuffer::MinMaxBytes);
    // The marker plus MinMaxLines lines.
    EXPECT_EQ(buffer.LineCount(), TOutputBuffer::MinMaxLines + 1);
    EXPECT_EQ(buffer.LineText(1), QStringLiteral("91"));
}

TEST(OutputBuffer, LongLinesAreShownCutWithoutSplittingAPair) {
    TOutputBuffer buffer;
    buffer.Append(QStringLiteral("ab😀cd\nx"));
    // The limit counts UTF-16 units. A limit of 3 would end inside the pair at units 2 and 3, so
    // the cut falls before it; a limit of 4 takes the whole pair.
    EXPECT_EQ(buffer.LineText(0, 3), QStringLiteral("ab"));
    EXPECT_EQ(buffer.LineText(0, 4), QStringLiteral("ab😀"));
    // The full length is 6 units: a, b, two for the pair, c and d.
    EXPECT_EQ(buffer.LineLength(0), 6);
    EXPECT_EQ(buffer.LongestLine(), 6);
}

TEST(OutputBuffer, SnapshotStaysReadableAfterTheTextHasGone) {
    TOutputBuffer buffer;
    buffer.SetLimits(TOutputBuffer::DefaultMaxLines, TOutputBuffer::MinMaxBytes);
    QString expected;
    for (int i = 0; i < 5000; ++i)
        expected += QStringLiteral("Zeile %1 äöü\n").arg(i);
    buffer.Append(expected);
    expected = buffer.PlainText(); // the first lines went under the marker
    // Taken over the whole stored range before Clear and the later appends, the snapshot must
    // still return the same text afterwards.
    const TOutputSnapshot snapshot = buffer.Snapshot(buffer.StartPos(), buffer.EndPos());
    // Emptied, then filled past the limit several times over: chunks are freed and reused.
    buffer.Clear();
    for (int i = 0; i < 40; ++i)
        buffer.Append(QString(20000, u'x') + "\n");
    EXPECT_EQ(snapshot.Text(), expected);
    EXPECT_TRUE(snapshot.Text().startsWith(TOutputBuffer::DroppedMarker() + "\nZeile "));
}
