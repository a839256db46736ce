#pragma once
// Fold levels read off the tokens a highlighter gives while it styles: braces in code, elements in
// markup, begin/end words in Pascal, Ruby and shell scripts, sections in INI files, and comments that
// span lines. The tokens are those of the styling pass itself, so nothing is parsed a second time;
// what a line hands on to the next (depth, an open comment, a tag not yet closed) travels as a small
// number beside the highlighter's own line state. No widgets here.

#include "view/highlighters/SynHighlighter.h"

#include <cstdint>
#include <vector>

// What the end of a line hands on to the next line: the depth, two flags and the depth inside an open
// Pascal record. 0 at the top.
using TFoldState = std::uint32_t;

struct TFoldLine {
    int Level = 0;       // depth of the line itself, from 0
    bool Header = false; // the lines below are one level deeper: the line starts a fold
    TFoldState End = 0;  // what the next line starts with
};

// The highlighter whose attribute Attribute is: Highlighter itself, or for a combined highlighter the
// part that owns it (nullptr for a scheme's marker).
const TSynCustomHighlighter* OwnerOfAttribute(const TSynCustomHighlighter& Highlighter,
                                              const TSynHighlighterAttributes* Attribute);

class TFoldRules {
public:
    explicit TFoldRules(const TSynCustomHighlighter& Highlighter);

    // Whether the highlighter gives anything to fold at all.
    bool Folds() const { return FFolds; }

    // The fold of one line from its tokens (as the highlighter gave them for Text from StartState,
    // ending in EndState) and what the line above handed on.
    TFoldLine Line(const char* Text, int Length, const TSynTokens& Tokens, TSynRange StartState,
                   TSynRange EndState, TFoldState Start) const;

    static int Depth(TFoldState State) { return int(State & depthMask); }
    static constexpr int MaxDepth = 0xF00; // the control counts 0xFFF levels above its base

    enum class TRole : std::uint8_t {
        None,
        Braces,          // "{" and "}" inside the token
        TagName,         // an element name after "<" or "</"
        HtmlTagName,     // the same in HTML, where some end tags may be left out
        TagSymbol,       // the ">" that ends a tag ("/>" closes an empty element)
        Marker,          // the start or end text of an embedded block ("<script>", "<?php", "?>", "<%")
        PascalKey,       // begin/end and their kin
        PascalDirective, // {$region} / {$endregion}
        RubyKey,
        ShellKey,
        Section, // an INI section header
    };

private:
    static constexpr TFoldState depthMask = 0xFFF;
    static constexpr TFoldState inComment = 1u << 12;  // the line ended inside a comment
    static constexpr TFoldState tagPending = 1u << 13; // an element opened whose tag has not closed
    // The depth inside the innermost open Pascal record (0: none): a "case" at that depth starts its
    // variant part, which the record's "end" closes, so it opens no fold of its own.
    static constexpr int recordShift = 14;

    bool endsInComment(int Length, const TSynTokens& Tokens, TSynRange EndState) const;

    const TSynCustomHighlighter& FHighlighter;
    std::vector<TRole> FRoles;              // by attribute index
    std::vector<std::uint8_t> FCommentKind; // by attribute index: a comment token
    bool FFolds = false;
};
