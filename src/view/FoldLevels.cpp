/*
 * Maps each attribute index of a highlighter to a folding role once, in the constructor, and Line
 * then walks one line's tokens, opening and closing levels according to each token's role. For a
 * combined highlighter, each attribute takes the role it has in the part that owns it, and scheme
 * markers open or close embedded blocks. What a line hands on is packed into the TFoldState it
 * returns as End: depth, an open-comment flag, a pending-tag flag and the Pascal record depth.
 * Lines must therefore be fed top to bottom, each with the End of the line above. A comment
 * spanning lines is one fold, opened on the line it enters and closed on the line it leaves.
 */
#include "view/FoldLevels.h"

#include "view/highlighters/SynHighlighters.h"
#include "view/highlighters/SynMultiSyn.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using TRole = TFoldRules::TRole;

namespace {
// Elements that never have an end tag.
const char* const voidElements[] = {"area",  "base",  "basefont", "bgsound", "br",      "col",    "embed",
                                    "frame", "hr",    "img",      "input",   "isindex", "keygen", "link",
                                    "meta",  "param", "source",   "track",   "wbr"};

// Elements whose end tag a page may leave out ("<li>eins<li>zwei</ul>"). Counting them would leave every
// line below one level deeper per element never closed, so they do not fold; their parents do.
const char* const optionalEndElements[] = {"colgroup", "dd",    "dt", "li",    "optgroup", "option",
                                           "p",        "rb",    "rp", "rt",    "rtc",      "tbody",
                                           "td",       "tfoot", "th", "thead", "tr"};

// Only A is lowered, so B must be written in lower case, as every list here is; "BR" matches "br",
// but nothing matches "Br".
bool equalNoCase(std::string_view A, const char* B) {
    const std::size_t n = std::strlen(B);
    if (A.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (SynChars::Lower(A[i]) != B[i]) return false;
    return true;
}

// Compares only the first strlen(B) bytes, so "{$REGION Foo" starts with "{$region".
bool startsNoCase(std::string_view A, const char* B) {
    const std::size_t n = std::strlen(B);
    return A.size() >= n && equalNoCase(A.substr(0, n), B);
}

bool isOneOf(std::string_view Word, std::initializer_list<const char*> Words) {
    return std::any_of(Words.begin(), Words.end(), [&](const char* w) { return equalNoCase(Word, w); });
}

// The template keeps the array's size, so the fixed tables need no end marker.
template <std::size_t N> bool isIn(const char* const (&Names)[N], std::string_view Name) {
    return std::any_of(std::begin(Names), std::end(Names),
                       [&](const char* e) { return equalNoCase(Name, e); });
}

// The role an attribute plays for folding in the highlighter that owns it.
TRole roleOf(const TSynCustomHighlighter* Owner, const TSynHighlighterAttributes* A) {
    // The attribute is compared by address with the named attributes of the owner's concrete type,
    // tried in this order. An owner of any other type, or an attribute not named here, plays no
    // role.
    if (auto* h = dynamic_cast<const TSynHTMLSyn*>(Owner)) {
        // Both the known and the undefined key attribute count as element names, so either kind of
        // element folds.
        if (A == h->KeyAttri || A == h->UndefKeyAttri) return TRole::HtmlTagName;
        if (A == h->SymbolAttri) return TRole::TagSymbol;
    } else if (auto* x = dynamic_cast<const TSynXMLSyn*>(Owner)) {
        if (A == x->ElementAttri) return TRole::TagName;
        if (A == x->SymbolAttri) return TRole::TagSymbol;
    } else if (auto* c = dynamic_cast<const TSynCssSyn*>(Owner)) {
        if (A == c->SymbolAttri) return TRole::Braces;
    } else if (auto* p = dynamic_cast<const TSynPasSyn*>(Owner)) {
        if (A == p->KeyAttri) return TRole::PascalKey;
        if (A == p->DirectiveAttri) return TRole::PascalDirective;
    } else if (auto* r = dynamic_cast<const TSynRubySyn*>(Owner)) {
        if (A == r->KeyAttri) return TRole::RubyKey;
        if (A == r->SymbolAttri) return TRole::Braces;
    } else if (auto* s = dynamic_cast<const TSynUNIXShellScriptSyn*>(Owner)) {
        if (A == s->KeyAttri) return TRole::ShellKey;
        if (A == s->SymbolAttri) return TRole::Braces;
    } else if (auto* i = dynamic_cast<const TSynIniSyn*>(Owner)) {
        if (A == i->SectionAttri) return TRole::Section;
    } else if (dynamic_cast<const TSynJScriptSyn*>(Owner) || dynamic_cast<const TSynPHPSyn*>(Owner) ||
               dynamic_cast<const TSynJavaSyn*>(Owner)) {
        // The three types are reached through their common TSynCodeHighlighter base, where
        // SymbolAttri is found.
        if (A == static_cast<const TSynCodeHighlighter*>(Owner)->SymbolAttri) return TRole::Braces;
    }
    return TRole::None;
}

// Linear scan by pointer identity over the part's own attribute list.
bool owns(const TSynCustomHighlighter* H, const TSynHighlighterAttributes* A) {
    for (int i = 0; i < H->AttributeCount(); ++i)
        if (H->Attribute(i) == A) return true;
    return false;
}

// Compares with the address of each scheme's MarkerAttri member, so only that exact object counts.
bool isMarker(const TSynMultiSyn& Multi, const TSynHighlighterAttributes* A) {
    for (int s = 0; s < Multi.SchemeCount(); ++s)
        if (&Multi.Scheme(s)->MarkerAttri == A) return true;
    return false;
}

// Position after the blanks from P.
int skipBlanks(const char* S, int P, int Length) {
    return SynChars::SkipSpace(S, P, Length);
}

// Whether "class", "record", "object" or "interface" at [.., End) opens a body that an "end" closes:
// not a forward declaration ("= class;", "= class(TBase);") nor a metaclass ("class of").
bool pascalTypeOpens(const char* S, int End, int Length) {
    // Example: "= class(TBase);" skips past ")" and the blanks, finds ";" and returns false. "=
    // class of TFoo" finds the word "of" and returns false. "= class(TBase)" at the line's end
    // finds an empty word and returns true.
    int p = skipBlanks(S, End, Length);
    if (p < Length && S[p] == '(') {
        while (p < Length && S[p] != ')')
            ++p;
        p = skipBlanks(S, p + 1, Length);
    }
    if (p < Length && S[p] == ';') return false;
    const int wordEnd = SynChars::SkipWord(S, p, Length);
    return !equalNoCase(std::string_view(S + p, std::size_t(wordEnd - p)), "of");
}
} // namespace

const TSynCustomHighlighter* OwnerOfAttribute(const TSynCustomHighlighter& Highlighter,
                                              const TSynHighlighterAttributes* Attribute) {
    auto* multi = dynamic_cast<const TSynMultiSyn*>(&Highlighter);
    if (!multi) return &Highlighter;
    // Markers belong to no part, so they get no part's role; the constructor gives them
    // TRole::Marker instead.
    if (isMarker(*multi, Attribute)) return nullptr;
    // The default highlighter is asked before the schemes, and the first part that owns the
    // attribute wins.
    if (multi->DefaultHighlighter() && owns(multi->DefaultHighlighter(), Attribute))
        return multi->DefaultHighlighter();
    for (int s = 0; s < multi->SchemeCount(); ++s)
        if (const TSynCustomHighlighter* part = multi->Scheme(s)->Highlighter; part && owns(part, Attribute))
            return part;
    return nullptr;
}

TFoldRules::TFoldRules(const TSynCustomHighlighter& Highlighter) : FHighlighter(Highlighter) {
    // A combined highlighter lists the attributes of its parts: each plays the role it has in its part.
    auto* multi = dynamic_cast<const TSynMultiSyn*>(&Highlighter);
    const int count = Highlighter.AttributeCount();
    // Both tables are indexed by attribute index, the same index tokens carry in Attribute.
    FRoles.assign(std::size_t(count), TRole::None);
    FCommentKind.assign(std::size_t(count), 0);
    for (int a = 0; a < count; ++a) {
        const TSynHighlighterAttributes* attribute = Highlighter.Attribute(a);
        FCommentKind[std::size_t(a)] = attribute->Kind == TTokenKind::Comment;
        if (multi && isMarker(*multi, attribute))
            FRoles[std::size_t(a)] = TRole::Marker;
        else if (const TSynCustomHighlighter* owner = OwnerOfAttribute(Highlighter, attribute))
            FRoles[std::size_t(a)] = roleOf(owner, attribute);
        // FFolds ends up true if any attribute has a role or is a comment; otherwise Folds() tells
        // callers there is nothing to fold.
        if (FRoles[std::size_t(a)] != TRole::None || FCommentKind[std::size_t(a)]) FFolds = true;
    }
}

// A line ends inside a comment when its last token is a comment reaching the line's end and the
// highlighter, going on from the end state, would still be in that comment.
bool TFoldRules::endsInComment(int Length, const TSynTokens& Tokens, TSynRange EndState) const {
    // A comment token that stops before the line's end, such as "{ x } y", cannot carry on to the
    // next line.
    if (Tokens.Items.empty()) return false;
    const TSynToken& last = Tokens.Items.back();
    if (last.Start + last.Length < Length || std::size_t(last.Attribute) >= FCommentKind.size() ||
        !FCommentKind[std::size_t(last.Attribute)])
        return false;
    TSynTokens probe;
    // Tokenizing a single blank from the end state shows what the next line would start in. After
    // "// x" the probe is no comment, so a line comment opens no fold; after "{ x" in Pascal it is
    // still a comment.
    FHighlighter.Tokenize(" ", 0, 1, EndState, probe);
    return !probe.Items.empty() && std::size_t(probe.Items.front().Attribute) < FCommentKind.size() &&
           FCommentKind[std::size_t(probe.Items.front().Attribute)];
}

TFoldLine TFoldRules::Line(const char* Text, int Length, const TSynTokens& Tokens, TSynRange StartState,
                           TSynRange EndState, TFoldState Start) const {
    // Unpacks what the line above handed on: the low bits give depth, then the two flags, then the
    // record depth from recordShift.
    const int startDepth = Depth(Start);
    int depth = startDepth;
    int lowest = depth;
    bool pending = Start & tagPending;
    int recordDepth = int((Start >> recordShift) & depthMask);
    const bool commentBefore = Start & inComment;
    // When the highlighter state did not change over the line, the comment status cannot have
    // changed either, so the probe is skipped.
    const bool commentAfter =
        EndState == StartState ? commentBefore : endsInComment(Length, Tokens, EndState);
    // Clamps at 0 so a stray closer cannot go negative. It also records the lowest depth for "}
    // else {", and leaving the record's depth forgets the record.
    auto close = [&] {
        depth = std::max(0, depth - 1);
        lowest = std::min(lowest, depth);
        if (depth < recordDepth) recordDepth = 0;
    };
    // Capped at MaxDepth so the level always fits the control's range and the 12 depth bits.
    auto open = [&] { depth = std::min(MaxDepth, depth + 1); };
    // Leaving a multi-line comment closes its fold before this line's tokens are counted.
    if (commentBefore && !commentAfter) close();

    // The last significant token before the current one, for the words that open only in some places.
    std::string_view previous;
    bool loopOpened = false; // Ruby: "while x do" has one "end"
    for (const TSynToken& t : Tokens.Items) {
        // Tokens outside the text are skipped, so word never reads past Text.
        if (t.Start < 0 || t.Start + t.Length > Length) continue;
        const std::string_view word(Text + t.Start, std::size_t(t.Length));
        const TRole role =
            std::size_t(t.Attribute) < FRoles.size() ? FRoles[std::size_t(t.Attribute)] : TRole::None;
        switch (role) {
        case TRole::None:
            break;
        case TRole::Braces:
            for (char c : word) {
                if (c == '{')
                    open();
                else if (c == '}')
                    close();
            }
            break;
        case TRole::TagName:
        case TRole::HtmlTagName:
            // Names starting with "!" or "?" ("<!DOCTYPE", "<?xml") are declarations, not
            // elements.
            if (word.empty() || word[0] == '!' || word[0] == '?') break;
            if (role == TRole::HtmlTagName && isIn(optionalEndElements, word)) break;
            // In "</div" the byte before the name is "/", so the name ends an element.
            if (t.Start > 0 && Text[t.Start - 1] == '/') {
                close();
                pending = false;
            } else if (!isIn(voidElements, word)) {
                open();
                pending = true;
            }
            break;
        case TRole::TagSymbol:
            if (word == ">") {
                if (pending && t.Start > 0 && Text[t.Start - 1] == '/') close();
                pending = false;
            }
            break;
        case TRole::Marker:
            // "</script>", "?>" and "%>" end an embedded block; any other marker, such as
            // "<script>" or "<?php", starts one.
            if (startsNoCase(word, "</") || word.ends_with("?>") || word.ends_with("%>"))
                close();
            else
                open();
            break;
        case TRole::PascalKey:
            if (equalNoCase(word, "case") && recordDepth > 0 && depth == recordDepth)
                break; // a record's variant part
            if (isOneOf(word, {"begin", "case", "try", "asm", "repeat"})) {
                open();
            } else if (isOneOf(word, {"end", "until"})) {
                close();
            } else if (equalNoCase(word, "record") &&
                       (previous == "=" || previous == ":" || equalNoCase(previous, "packed"))) {
                // Also a record type written where a variable or field is declared.
                open();
                recordDepth = depth;
            } else if (isOneOf(word, {"class", "object", "interface", "dispinterface"}) &&
                       (previous == "=" || equalNoCase(previous, "packed")) &&
                       pascalTypeOpens(Text, t.Start + t.Length, Length)) {
                open();
            }
            break;
        case TRole::PascalDirective:
            if (startsNoCase(word, "{$region") || startsNoCase(word, "(*$region"))
                open();
            else if (startsNoCase(word, "{$endregion") || startsNoCase(word, "(*$endregion"))
                close();
            break;
        case TRole::RubyKey:
            if (isOneOf(word, {"def", "class", "module", "begin", "case"})) {
                open();
            } else if (equalNoCase(word, "do")) {
                // After "while x" has opened, its "do" must not open a second level, since only
                // one "end" follows.
                if (!loopOpened) open();
            } else if (isOneOf(word, {"if", "unless", "while", "until", "for"})) {
                // Only where a statement starts: "return x if y" is a modifier without "end".
                if (previous.empty() || previous == ";" || previous == "=" || previous == "(") {
                    open();
                    loopOpened = !equalNoCase(word, "if") && !equalNoCase(word, "unless");
                }
            } else if (equalNoCase(word, "end")) {
                close();
            }
            break;
        case TRole::ShellKey:
            if (isOneOf(word, {"if", "case", "do"}))
                open();
            else if (isOneOf(word, {"fi", "esac", "done"}))
                close();
            break;
        case TRole::Section:
            // Every section header resets to depth 0 and opens once. With startDepth 1, lowest
            // becomes 0, so the header line gets Level 0 and Header true.
            lowest = depth = 0;
            open();
            break;
        }
        // Comment tokens never become previous, so a comment between "=" and "record" does not
        // hide the "=". Neither does a token whose attribute index lies outside the table.
        if (std::size_t(t.Attribute) < FCommentKind.size() && !FCommentKind[std::size_t(t.Attribute)]) {
            // Markers end a statement as far as the words of the embedded language are concerned.
            previous = role == TRole::Marker ? std::string_view() : word;
            // A token ending in one of these characters, such as ");", counts as that character
            // alone.
            if (!word.empty() &&
                (word.back() == ';' || word.back() == '=' || word.back() == '(' || word.back() == ':'))
                previous = word.substr(word.size() - 1);
        }
    }
    // Entering a multi-line comment opens its fold after the tokens, so the comment's first line
    // becomes the header.
    if (commentAfter && !commentBefore) open();

    TFoldLine line;
    // Packs the state in the same layout that was unpacked at the start of the line.
    line.End = TFoldState(depth) | (commentAfter ? inComment : 0) | (pending ? tagPending : 0) |
               (TFoldState(recordDepth) << recordShift);
    // Example "} else {": startDepth 2, the close gives depth 1 and lowest 1, the open gives 2.
    // Since 1 < 2 and 2 > 1, the line gets Level 1 as a header.
    if (lowest < startDepth && depth > lowest) {
        // "} else {": the line closes one fold and opens the next.
        line.Level = lowest;
        line.Header = true;
    } else {
        // Otherwise the line stays at the depth it started at and is a header only if it ended
        // deeper.
        line.Level = startDepth;
        line.Header = depth > startDepth;
    }
    return line;
}
