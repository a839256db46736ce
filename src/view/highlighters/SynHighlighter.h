#pragma once
// Highlighters turn one line of text and the state at its start into tokens (start, length,
// attribute) and the state at its end. They know nothing of widgets: the editor, the bracket matcher
// and the printer all read the same tokens. Text is UTF-8; positions are byte offsets in the line.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Colours as 0x00BBGGRR, the classic colour value layout; clNone means "the editor's own colour".
using TColor = std::int32_t;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor RGB(int R, int G, int B) {
    return TColor(R | (G << 8) | (B << 16));
}
constexpr int GetRValue(TColor C) {
    return C & 0xFF;
}
constexpr int GetGValue(TColor C) {
    return (C >> 8) & 0xFF;
}
constexpr int GetBValue(TColor C) {
    return (C >> 16) & 0xFF;
}

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// What a token is as far as bracket matching cares: brackets in strings and comments do not count.
enum class TTokenKind : std::uint8_t { Other, Comment, String };

class TSynHighlighterAttributes {
public:
    TSynHighlighterAttributes(QString Name, TTokenKind Kind) : Name(std::move(Name)), Kind(Kind) {}
    QString Name; // the property name, "CommentAttri", "KeyAttri", ...
    TColor Foreground = clNone;
    TColor Background = clNone;
    TFontStyles Style = 0;
    TTokenKind Kind;
};

// The state at a line's end; 0 is the state at the start of a text. A simple highlighter keeps its
// states below StateLimit so that a combined highlighter can carry two of them side by side.
using TSynRange = std::uint32_t;
constexpr TSynRange StateLimit = 1u << 14;

struct TSynToken {
    int Start;     // byte offset in the line
    int Length;    // bytes
    int Attribute; // index into the highlighter's attribute list
};

// Where a tokenizer writes. A combined highlighter shifts the attribute numbers of the highlighters
// it embeds into its own list through AttributeBase.
struct TSynTokens {
    std::vector<TSynToken> Items;
    int AttributeBase = 0;

    void Add(int Start, int Length, int Attribute) {
        if (Length > 0) Items.push_back({Start, Length, Attribute + AttributeBase});
    }
    void Clear() { Items.clear(); }
};

class TSynCustomHighlighter {
public:
    TSynCustomHighlighter(QString Name, QString LanguageName);
    virtual ~TSynCustomHighlighter();
    TSynCustomHighlighter(const TSynCustomHighlighter&) = delete;
    TSynCustomHighlighter& operator=(const TSynCustomHighlighter&) = delete;

    // The component name ("SynCss"): the syntax name that menus and scripts use.
    const QString& Name() const { return FName; }
    const QString& LanguageName() const { return FLanguageName; }

    int AttributeCount() const { return int(FAttributeList.size()); }
    TSynHighlighterAttributes* Attribute(int Index) const { return FAttributeList[std::size_t(Index)]; }
    TSynHighlighterAttributes* AttributeByName(QStringView Name) const;

    // Tokens of Line[From, To) starting in State; returns the state at To. Line points at the start
    // of the line, so token positions are line offsets. Nothing at or after To is read, so a combined
    // highlighter can hand over any part of a line. Gaps between tokens are plain text.
    virtual TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                               TSynTokens& Tokens) const = 0;

    // A whole line.
    TSynRange TokenizeLine(const char* Line, int Length, TSynRange State, TSynTokens& Tokens) const {
        return Tokenize(Line, 0, Length, State, Tokens);
    }

protected:
    // Attributes are numbered in the order they are added; tokenizers write these numbers.
    TSynHighlighterAttributes* AddAttribute(const char* Name, TTokenKind Kind = TTokenKind::Other,
                                            TColor Foreground = clNone, TFontStyles Style = 0);
    // Combined highlighters list attributes that other highlighters own.
    void ListAttribute(TSynHighlighterAttributes* Attribute) { FAttributeList.push_back(Attribute); }
    void ClearAttributeList() { FAttributeList.clear(); }

private:
    QString FName;
    QString FLanguageName;
    std::vector<std::unique_ptr<TSynHighlighterAttributes>> FOwnAttributes;
    std::vector<TSynHighlighterAttributes*> FAttributeList;
};

// ---- helpers shared by the tokenizers ----

namespace SynChars {
enum : std::uint8_t { Alpha = 1, Digit = 2, Hex = 4, Space = 8, Word = 16 };
struct TCharTable {
    std::uint8_t Items[256];
};
constexpr TCharTable MakeCharTable() {
    TCharTable t{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t k = 0;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') k |= Alpha | Word;
        if (c >= '0' && c <= '9') k |= Digit | Word | Hex;
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) k |= Hex;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') k |= Space;
        if (c >= 0x80) k |= Word;
        t.Items[c] = k;
    }
    return t;
}
inline constexpr TCharTable Table = MakeCharTable();
inline std::uint8_t ClassOf(char C) {
    return Table.Items[std::uint8_t(C)];
}
inline bool IsAlpha(char C) {
    return ClassOf(C) & Alpha;
} // ASCII letters and _
inline bool IsDigit(char C) {
    return ClassOf(C) & Digit;
}
inline bool IsHex(char C) {
    return ClassOf(C) & Hex;
}
inline bool IsSpace(char C) {
    return ClassOf(C) & Space;
}
// Letters, digits, _ and every byte of a multi-byte UTF-8 character.
inline bool IsWord(char C) {
    return ClassOf(C) & Word;
}
inline bool IsWordStart(char C) {
    return (ClassOf(C) & (Word | Digit)) == Word;
}
inline char Lower(char C) {
    return (C >= 'A' && C <= 'Z') ? char(C + 32) : C;
}

// Position after the run of word characters starting at P (P itself when there is none).
inline int SkipWord(const char* S, int P, int To) {
    while (P < To && IsWord(S[P]))
        ++P;
    return P;
}
inline int SkipSpace(const char* S, int P, int To) {
    while (P < To && IsSpace(S[P]))
        ++P;
    return P;
}
// Whether S[P, To) starts with Text (ASCII, letter case ignored when NoCase).
bool StartsWith(const char* S, int P, int To, const char* Text, bool NoCase = false);
// Position of the first occurrence of Text in S[P, To), or -1.
int Find(const char* S, int P, int To, const char* Text);
} // namespace SynChars

// A set of words with a small number attached to each, looked up without allocation. Words are
// given as one string separated by blanks or line breaks.
class TKeywordTable {
public:
    explicit TKeywordTable(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {}
    void Add(const char* Words, int Value = 1);
    // The value of the word S[0, Length), or 0 when it is not in the table.
    int Find(const char* S, int Length) const;
    bool Contains(const char* S, int Length) const { return Find(S, Length) != 0; }
    int Count() const { return FCount; }
    // Every word of the table, in no particular order.
    std::vector<std::string> Words() const;

private:
    struct TEntry {
        std::uint32_t Offset = 0;
        std::uint16_t Length = 0;
        std::int16_t Value = 0;
    };
    std::uint32_t hash(const char* S, int Length) const;
    bool equal(const TEntry& E, const char* S, int Length) const;
    void insert(const char* S, int Length, int Value);
    void grow();

    bool FCaseSensitive;
    int FCount = 0;
    std::string FPool;
    std::vector<TEntry> FSlots;
};
