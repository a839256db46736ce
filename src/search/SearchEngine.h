#pragma once
// Finding a search text in UTF-8 text that stays where it is (the document's text is scanned in
// place, never copied): character by character, optionally ignoring case (both sides compared in
// Unicode upper case, so "ä" matches "Ä") and optionally for whole words only, where the word
// characters are exactly the ASCII letters and digits.

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

// Word characters of the whole-word option: the ASCII letters and digits, nothing else.
inline bool IsWordByte(int B) {
    return (B >= '0' && B <= '9') || (B >= 'A' && B <= 'Z') || (B >= 'a' && B <= 'z');
}

class TTextMatcher {
public:
    // A stretch of the text in one piece, with the bytes just outside it (-1 where the stretch
    // meets the start or the end of the whole text): whole words look one character beyond.
    struct TSpan {
        const char* Data = nullptr;
        qint64 Size = 0;
        int Before = -1;
        int After = -1;
    };
    // An occurrence in bytes, relative to the span's data.
    struct TMatch {
        qint64 Start = -1;
        qint64 Length = 0;
        bool Found() const { return Start >= 0; }
    };

    TTextMatcher() = default;
    TTextMatcher(const QString& Pattern, bool CaseSensitive, bool WholeWords);

    bool IsEmpty() const { return FLength == 0; }
    bool Matches(const QString& Pattern, bool CaseSensitive, bool WholeWords) const {
        return Pattern == FPattern && CaseSensitive == FCaseSensitive && WholeWords == FWholeWords;
    }

    // The first occurrence that starts within the span.
    TMatch FindFirst(const TSpan& Span) const;
    // The last occurrence that ends within the span.
    TMatch FindLast(const TSpan& Span) const;

private:
    // Length in bytes of the occurrence starting at Pos, or -1.
    qint64 matchAt(const TSpan& Span, qint64 Pos) const;
    bool wordBounds(const TSpan& Span, qint64 Start, qint64 End) const;

    QString FPattern;
    bool FCaseSensitive = false;
    bool FWholeWords = false;
    qint64 FLength = 0;             // characters of the pattern
    QByteArray FUtf8;               // the pattern as it is stored (exact case)
    std::vector<char32_t> FUpper;   // the pattern in upper case (any case)
    std::array<bool, 256> FFirst{}; // bytes that may start an occurrence (any case)
    // The same as a short list when there are at most three such bytes, for a vectorised scan.
    std::array<unsigned char, 3> FFirstBytes{};
    int FFirstCount = 0;

    qint64 nextCandidate(const unsigned char* Data, qint64 From, qint64 Size) const;
    qint64 previousCandidate(const unsigned char* Data, qint64 From) const;
    // The first place at or after From where the pattern's bytes start and end before Size; -1 when
    // none.
    qint64 findExact(const char* Data, qint64 Size, qint64 From) const;
};
