/*
 * Splits HTML lines with a state machine whose state persists across lines, so comments,
 * unfinished tags and quoted attribute values can run on over several lines. The scanner object
 * holds the position and writes tokens, and the two lambdas share the state variable with the
 * loop. In text the scanner emits running text; a '<' followed by a suitable character opens a
 * tag. The tag name is checked against the tag list, and everything up to '>' is read as attribute
 * names, '=' and values.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

#include <cstring>

using namespace SynChars;

namespace {
// Attribute numbers in the order the constructor adds the attributes.
enum { aAnd, aComment, aIdentifier, aKey, aSymbol, aText, aUndefKey, aValue };

enum : TSynRange {
    hsText,
    hsComment, // inside <!-- -->
    hsTagOpen, // after "<" or "</": the element name follows
    hsTag,     // inside a tag: attribute names, "=", ">"
    hsEquals,  // after "=": the value follows
    hsValueDq, // inside a value in double quotes
    hsValueSq, // inside a value in apostrophes
};

const char* const tagNames =
    "!doctype a abbr acronym address applet area article aside audio b base basefont bdi bdo bgsound big "
    "blink blockquote body br button canvas caption center cite code col colgroup data datalist dd del "
    "details dfn dialog dir div dl dt em embed fieldset figcaption figure font footer form frame frameset "
    "h1 h2 h3 h4 h5 h6 head header hgroup hr html i iframe ilayer img input ins isindex kbd keygen label "
    "layer legend li link listing main map mark marquee math menu menuitem meta meter multicol nav nobr "
    "noembed noframes nolayer noscript object ol optgroup option output p param picture plaintext pre "
    "progress q rb rp rt rtc ruby s samp script search section select server slot small source spacer "
    "span strike strong style sub summary sup svg table tbody td template textarea tfoot th thead time "
    "title tr track tt u ul var video wbr xmp";

// '!' and '?' count as name characters so "!doctype" reads as one name and matches its tag-list
// entry.
bool isNameChar(char C) {
    return IsWord(C) || C == '-' || C == ':' || C == '.' || C == '!' || C == '?';
}
} // namespace

TSynHTMLSyn::TSynHTMLSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("HTML")) {
    AndAttri = AddAttribute("AndAttri", TTokenKind::Other, RGB(0, 0, 255));
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(128, 128, 128), fsItalic);
    IdentifierAttri = AddAttribute("IdentifierAttri", TTokenKind::Other, RGB(128, 0, 0));
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, RGB(0, 0, 128), fsBold);
    SymbolAttri = AddAttribute("SymbolAttri");
    TextAttri = AddAttribute("TextAttri");
    UndefKeyAttri = AddAttribute("UndefKeyAttri", TTokenKind::Other, RGB(255, 0, 0), fsBold);
    ValueAttri = AddAttribute("ValueAttri", TTokenKind::String, RGB(0, 0, 255));
    FTags.Add(tagNames);
}

TSynRange TSynHTMLSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    // Unknown state values fall back to text.
    TSynRange st = State <= hsValueSq ? State : hsText;
    // A value whose opening quote lies before P + Skip, up to its closing quote.
    auto value = [&](int Skip, char Quote) {
        // When EmitUntil reports true the value closed and the tag continues; otherwise the quote
        // state is kept so the next line goes on with the value.
        st = scan.EmitUntil(Skip, Quote == '"' ? "\"" : "'", aValue) ? hsTag
             : Quote == '"'                                          ? hsValueDq
                                                                     : hsValueSq;
    };
    // Same pattern for comments: the state stays hsComment until "-->" is found.
    auto comment = [&](int Skip) { st = scan.EmitUntil(Skip, "-->", aComment) ? hsText : hsComment; };

    while (scan.More()) {
        const char c = scan.At();
        switch (st) {
        // Continuing states pass Skip 0 because their opener lay on an earlier line.
        case hsComment:
            comment(0);
            break;
        case hsValueDq:
        case hsValueSq:
            value(0, st == hsValueDq ? '"' : '\'');
            break;
        case hsText: {
            if (scan.EmitMarkupText(aText, aAnd)) break;
            if (scan.Is("<!--")) {
                // Skip 4 passes over "<!--" so its dashes cannot close the comment.
                comment(4);
            } else if (const char n = scan.At(1); n == '/' || IsAlpha(n) || n == '!' || n == '?') {
                scan.EmitTagStart(aSymbol);
                st = hsTagOpen;
            } else {
                scan.EmitChar(aText); // a lone "<" in running text
            }
            break;
        }
        case hsTagOpen: {
            int q = scan.P;
            while (q < To && isNameChar(S[q]))
                ++q;
            // Known names get aKey and others aUndefKey.
            scan.Emit(q, scan.Lookup(FTags, q) ? aKey : aUndefKey);
            st = hsTag;
            break;
        }
        // Covers hsTag and hsEquals.
        default: // inside a tag
            if (scan.SkipBlanks()) break;
            if (scan.EmitTagEnd(aSymbol)) {
                st = hsText;
            } else if (c == '"' || c == '\'') {
                // Skip 1 passes the opening quote, which is then emitted as part of the value.
                value(1, c);
            } else if (c == '=') {
                scan.EmitChar(aSymbol);
                st = hsEquals;
            } else if (c == '<') {
                // Nothing is consumed; the loop sees the same '<' again in text state and starts
                // the new tag there.
                st = hsText; // broken markup: a new tag starts before this one closed
            } else if (st == hsEquals) {
                // An unquoted value runs to a blank or '>', e.g. width=100> gives "100".
                int q = scan.P;
                while (q < To && !IsSpace(S[q]) && S[q] != '>')
                    ++q;
                scan.Emit(q, aValue);
                st = hsTag;
            } else if (c == '/') {
                scan.EmitChar(aSymbol);
            } else {
                // An attribute name runs until a blank or one of = > / " ' <.
                int q = scan.P + 1;
                while (q < To && !IsSpace(S[q]) && !std::strchr("=>/\"'<", S[q]))
                    ++q;
                scan.Emit(q, aIdentifier);
            }
        }
    }
    return st;
}
