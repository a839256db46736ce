#pragma once
// The text of the output view, apart from the widget. Console programs may write without end, so the
// text is kept compactly and with a bound:
//
// - UTF-8 bytes in fixed-size chunks, appended in place: an append costs the length of the piece,
//   never a copy of what is already there; whole chunks are freed when the oldest lines are dropped.
// - A line index (byte offset and UTF-16 position of every line start), so any line is found at once.
// - Colour runs only where a program switched colours with SGR escape sequences; every other escape
//   sequence and control character is removed, also when a sequence is split across pieces.
// - A scrollback limit in lines and bytes, whichever is reached first; beyond it the oldest lines go
//   and the marker line stands at the top. A single line longer than the byte limit loses its head.
//
// Positions are UTF-16 offsets counted from the start of everything ever appended, so a position
// stays valid while text is appended and dropped. When output was dropped, the marker line with its
// line break occupies the positions just before the first kept character (StartPos() up to
// FirstTextPos()); positions of dropped text lie before StartPos(). Line numbers are the lines as
// shown: line 0 is the marker line when output was dropped. Line breaks are one position each, LF.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// How a run of text looks, from SGR sequences. Colours are 0xRRGGBB with ColorSet added; 0 means the
// view's own colour.
struct TOutputStyle {
    static constexpr quint32 ColorSet = 0x1000000;
    enum : quint8 { Bold = 1, Faint = 2, Italic = 4, Underline = 8, Inverse = 16 };
    quint32 Foreground = 0;
    quint32 Background = 0;
    quint8 Flags = 0;

    bool IsPlain() const { return Foreground == 0 && Background == 0 && Flags == 0; }
    bool operator==(const TOutputStyle&) const = default;
    quint64 Packed() const { return quint64(Foreground) | quint64(Background) << 25 | quint64(Flags) << 50; }
    static TOutputStyle Unpacked(quint64 Value) {
        return {quint32(Value & 0x1FFFFFF), quint32(Value >> 25 & 0x1FFFFFF), quint8(Value >> 50)};
    }
};

// A styled stretch of one line, in UTF-16 units of the line.
struct TOutputStyleSpan {
    int Start = 0;
    int Length = 0;
    TOutputStyle Style;
};

// A stretch of the text that stays readable while the buffer goes on, dropping included: it shares
// the buffer's chunks instead of copying them, so taking one costs nothing however long the stretch;
// the text is formed only when it is read.
class TOutputSnapshot {
public:
    QString Text() const;
    qint64 Bytes() const { return FBytes; }

private:
    friend class TOutputBuffer;
    struct TPiece {
        std::shared_ptr<char[]> Chunk;
        qint64 From;
        qint64 Length;
    };
    QString FPrefix; // the marker line, when the stretch begins in it
    std::vector<TPiece> FPieces;
    qint64 FBytes = 0;
};

class TOutputBuffer {
public:
    static constexpr qint64 DefaultMaxLines = 200000;
    static constexpr qint64 DefaultMaxBytes = 64LL * 1024 * 1024;
    // Bounds of the limits: at least a few lines and 64 KB; at most what positions of the
    // accessibility interface (int) and the scroll bar can count.
    static constexpr qint64 MinMaxLines = 10, MaxMaxLines = 50000000;
    static constexpr qint64 MinMaxBytes = 64 * 1024, MaxMaxBytes = 1024LL * 1024 * 1024;
    // Text is stored in chunks of this size: memory is the kept text rounded up to whole chunks.
    static constexpr qint64 ChunkSize = 256 * 1024;
    // The line that stands for dropped output.
    static QString DroppedMarker();

    TOutputBuffer();
    ~TOutputBuffer();
    TOutputBuffer(const TOutputBuffer&) = delete;
    TOutputBuffer& operator=(const TOutputBuffer&) = delete;

    // Appends a piece of output. CR LF and a lone CR are one line break each (also when a piece ends
    // between them); a surrogate pair split across pieces is joined.
    void Append(QStringView Text);
    // Empties the text; positions go on counting from where they were.
    void Clear();

    // Limits, clamped to the bounds above; applied at once.
    void SetLimits(qint64 MaxLines, qint64 MaxBytes);
    qint64 MaxLines() const { return FMaxLines; }
    qint64 MaxBytes() const { return FMaxBytes; }

    // Called before output is dropped, with the positions of the text that goes (still readable
    // through Text during the call).
    std::function<void(qint64 From, qint64 To)> OnDropping;

    bool HasDropped() const { return FDropped; }
    qint64 LineCount() const { return qint64(FLines.size()) + (FDropped ? 1 : 0); }
    qint64 StartPos() const { return FirstTextPos() - (FDropped ? MarkerLength() + 1 : 0); }
    qint64 FirstTextPos() const { return qint64(FLines.front().Pos); }
    qint64 EndPos() const { return qint64(FEndPos); }
    // The number of positions shown, the marker line included.
    qint64 Length() const { return EndPos() - StartPos(); }
    // A position moved into the shown text: positions of dropped text go to the start.
    qint64 ClampPos(qint64 Pos) const;

    qint64 LineOfPos(qint64 Pos) const;
    qint64 LineStartPos(qint64 Line) const;
    qint64 LineEndPos(qint64 Line) const { return LineStartPos(Line) + LineLength(Line); }
    int LineLength(qint64 Line) const;
    bool IsMarkerLine(qint64 Line) const { return FDropped && Line == 0; }
    // At most MaxUnits units of the line (a surrogate pair is not cut), and its styled spans.
    QString LineText(qint64 Line, int MaxUnits = INT32_MAX,
                     std::vector<TOutputStyleSpan>* Spans = nullptr) const;
    // The text between two positions, line breaks as LF; both are clamped to the shown text.
    QString Text(qint64 From, qint64 To) const { return Snapshot(From, To).Text(); }
    TOutputSnapshot Snapshot(qint64 From, qint64 To) const;
    QString PlainText() const { return Text(StartPos(), EndPos()); }

    // The longest line seen since the last Clear, in UTF-16 units.
    qint64 LongestLine() const { return FLongestLine; }
    // Bytes of text kept, and bytes of memory the text takes (chunks, line index, colour runs).
    qint64 StoredBytes() const { return qint64(FEndByte - FLines.front().Byte); }
    qint64 MemoryUsage() const;

private:
    struct TLine {
        quint64 Byte; // offset of the first byte in the stream
        quint64 Pos;  // position of the first character
    };
    struct TRun {
        quint64 Byte; // where the style starts
        quint64 Style;
    };
    enum class TEscape : quint8 { None, Esc, Intermediate, Csi, String, StringEsc };

    static int MarkerLength();
    void appendPiece(const char16_t* P, const char16_t* End);
    void putByte(char B);
    void putChar(char32_t C);
    void newChunk();
    void lineBreak();
    bool escape(char16_t C);
    void applySgr();
    void setStyle(const TOutputStyle& Style);
    void trim();
    void dropTo(size_t Lines, quint64 CutByte, quint64 CutPos);
    const char* bytePtr(quint64 Byte) const;
    void copyBytes(quint64 From, quint64 To, QByteArray& Out) const;
    TOutputSnapshot bytes(quint64 From, quint64 To) const;
    size_t lineIndex(qint64 Line) const { return size_t(Line - (FDropped ? 1 : 0)); }
    quint64 lineEndByte(size_t Index) const;

    qint64 FMaxLines = DefaultMaxLines;
    qint64 FMaxBytes = DefaultMaxBytes;

    std::deque<std::shared_ptr<char[]>> FChunks; // shared with snapshots
    std::shared_ptr<char[]> FSpareChunk;
    quint64 FFirstChunk = 0; // stream number of FChunks.front()
    char* FOut = nullptr;    // where the next byte goes in the last chunk
    char* FOutEnd = nullptr;
    quint64 FEndByte = 0;
    quint64 FEndPos = 0;
    std::deque<TLine> FLines;
    std::deque<TRun> FRuns;
    bool FDropped = false;
    qint64 FLongestLine = 0;

    // State carried from one piece to the next.
    char16_t FHighSurrogate = 0;
    bool FAfterCR = false;
    TEscape FEscape = TEscape::None;
    QByteArray FEscapeParams;
    TOutputStyle FStyle;
};
