#pragma once
// Bracket matching on highlighter tokens, without widgets: the bracket next to the caret counts only
// when the highlighter's token there is exactly that one bracket, and the search for its partner
// counts the nesting of the same pair and ignores brackets inside string and comment tokens.

#include "view/highlighters/SynHighlighter.h"

#include <QByteArray>

// The bracket pairs, in table order.
inline constexpr char BracketPairs[4][2] = {{'{', '}'}, {'[', ']'}, {'(', ')'}, {'<', '>'}};
bool IsBracket(char C);

// The text as the matcher reads it: lines (UTF-8, without line breaks) and their start states.
class TBracketLines {
public:
    virtual ~TBracketLines() = default;
    virtual int LineCount() const = 0;
    virtual QByteArray LineText(int Line) const = 0;
    // The highlighter's state at the start of the line; false while it is not known.
    virtual bool StartState(int Line, TSynRange& State) const = 0;
};

struct TBracketMatch {
    bool Found = false; // the caret touches a bracket token
    int Line = -1;
    int Column = -1; // byte offset in the line
    const TSynHighlighterAttributes* Attribute = nullptr;
    bool HasPartner = false;
    int PartnerLine = -1;
    int PartnerColumn = -1;
};

// The caret stands before byte CaretColumn of CaretLine. The character just before the caret and the
// one at it are looked at; when both are brackets, the one at the caret wins. The partner search
// reads at most ScanLimit bytes, so a bracket without partner in a huge file costs no more than that.
TBracketMatch MatchBracket(const TSynCustomHighlighter* Highlighter, const TBracketLines& Lines,
                           int CaretLine, int CaretColumn, qsizetype ScanLimit = 4 << 20);
