#pragma once
// A cursor over one line for the tokenizers, with the literals and comments that several languages
// share, each written once.

#include "view/highlighters/SynHighlighter.h"

class TScanner {
public:
    TScanner(const char* Line, int From, int To, TSynTokens& Tokens) : S(Line), P(From), To(To), T(Tokens) {}

    const char* const S; // the line
    int P;               // where the scan stands
    const int To;        // nothing at or after To is read
    TSynTokens& T;

    bool More() const { return P < To; }
    // The character Offset places after P, '\0' past the end.
    char At(int Offset = 0) const { return P + Offset < To ? S[P + Offset] : '\0'; }
    bool Is(const char* Text, bool NoCase = false) const {
        return SynChars::StartsWith(S, P, To, Text, NoCase);
    }
    bool SkipBlanks();
    int WordEnd() const { return SynChars::SkipWord(S, P, To); }
    // Whether the word S[P, End) is in Table.
    int Lookup(const TKeywordTable& Table, int End) const { return Table.Find(S + P, End - P); }

    // A token from P to End; the scan moves there.
    void Emit(int End, int Attribute) {
        T.Add(P, End - P, Attribute);
        P = End;
    }
    void EmitChar(int Attribute) { Emit(P + 1, Attribute); }
    void EmitRest(int Attribute) { Emit(To, Attribute); }
    // A token through the first Close found from P + Skip, or to the end: true when it closed.
    bool EmitUntil(int Skip, const char* Close, int Attribute);
    // A string whose opening quote lies before P + Skip, with backslash escapes: true when it closed.
    // Continued: it did not close and the line ends with a backslash.
    bool EmitQuoted(int Skip, char Quote, int Attribute, bool* Continued = nullptr);
    // A string at P in which a doubled quote stands for one ('it''s', "say ""hi""").
    void EmitDoubled(char Quote, int Attribute);
    // "//" to the end of the line, or a "/* */" block: false when neither starts at P. Open: the block
    // goes on on the next line.
    bool EmitCComment(int Attribute, bool& Open);
    // A regular expression literal /.../flags at P: false when the line ends before it closes.
    bool EmitRegex(int Attribute);
    // Numbers: 0x1F, 0b101, 1_000, 3.14e-2 and letter suffixes (10n, 10L, 1.5f).
    int NumberEnd() const;
    void EmitNumber(int Attribute) { Emit(NumberEnd(), Attribute); }
    // Markup text at P up to the next "<", or one character entity ("&amp;", "&#160;", "&#xA0;"): false
    // when P stands at "<".
    bool EmitMarkupText(int Text, int Entity);
    // The end of a tag at P, ">" or "/>", as symbols: false when there is none.
    bool EmitTagEnd(int Symbol);
    // The start of a tag at P, "<" or "</", as symbols.
    void EmitTagStart(int Symbol);
};
