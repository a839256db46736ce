/*
 * Tokenizes one line of Object Pascal and carries two things to the next line in the returned
 * range. The low two bits hold which comment kind is still open (brace, paren-star or compiler
 * directive), and bit 4 says whether an asm block is open. Tokenize first finishes a carried
 * comment through commentFrom, then scans comments, strings, character codes, numbers, words and
 * symbols. Inside asm, words are only checked for "end". Local flags follow a property declaration
 * so that read, write and the like count as keywords only there.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

using namespace SynChars;

namespace {
using namespace SynCode;
enum { aAsm = aFirstOwn, aChar, aDirective, aFloat, aHex };

// State: the open comment kind in the low bits, and whether an asm block is open.
enum : TSynRange { pcNone, pcBrace, pcParen, pcDirective, commentMask = 3 };
// Kept outside commentMask (3) so that a comment kind and the asm flag fit in one value, e.g. an
// open brace comment inside asm gives 1 | 4 = 5.
constexpr TSynRange asmBit = 4;

// Tags that Lookup reports for the lists added in the constructor; a result of 0 is treated as a
// plain name.
enum { wReserved = 1, wDirective, wPropertyDirective, wAsm, wEnd, wProperty };

const char* const reserved =
    "and array as begin case class const constructor destructor dispinterface div do downto else except "
    "exports file finalization finally for function goto if implementation in inherited initialization "
    "inline interface is label library mod nil not object of or out packed procedure program raise record "
    "repeat resourcestring set shl shr string then threadvar to try type unit until uses var while with xor";
// Directives that are hardly ever used as names.
const char* const directives =
    "absolute abstract assembler automated cdecl deprecated dynamic experimental export external far final "
    "forward helper near operator overload override pascal platform private protected public published "
    "reference register reintroduce resident safecall sealed static stdcall strict unsafe varargs virtual "
    "winapi";
// Directives that are keywords only in a property declaration; elsewhere they are common names.
const char* const propertyDirectives =
    "default dispid implements index name nodefault read readonly stored write writeonly";

} // namespace

TSynPasSyn::TSynPasSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("Object Pascal"), false, reserved) {
    AsmAttri = AddAttribute("AsmAttri", TTokenKind::Other, RGB(128, 0, 0));
    CharAttri = AddAttribute("CharAttri");
    DirectiveAttri = AddAttribute("DirectiveAttri", TTokenKind::Comment, RGB(0, 128, 128));
    FloatAttri = AddAttribute("FloatAttri");
    HexAttri = AddAttribute("HexAttri");
    FKeywords.Add(directives, wDirective);
    FKeywords.Add(propertyDirectives, wPropertyDirective);
    FKeywords.Add("asm", wAsm);
    FKeywords.Add("end", wEnd);
    FKeywords.Add("property", wProperty);
}

TSynRange TSynPasSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    TSynRange comment = State & commentMask;
    bool inAsm = State & asmBit;
    bool property = false;     // a property declaration on this line
    bool propertyName = false; // the next word is the property's name
    bool afterDot = false;     // Obj.Name: names after a dot are never keywords
    // A comment of the given kind whose opening lies before P + Skip: false when it runs on.
    auto commentFrom = [&](int Skip, TSynRange Kind) {
        // Brace and directive comments both end at "}" and the paren form at "*)"; only the
        // directive kind gets its own attribute.
        const bool closed =
            scan.EmitUntil(Skip, Kind == pcParen ? "*)" : "}", Kind == pcDirective ? aDirective : aComment);
        // The kind is remembered only while the comment runs on, so a closed comment leaves pcNone
        // for the returned state.
        comment = closed ? pcNone : Kind;
        return closed;
    };

    // If the carried comment does not close on this line, the loop is skipped and the line ends
    // still inside it.
    if (comment == pcNone || commentFrom(0, comment))
        while (scan.More()) {
            if (scan.SkipBlanks()) continue;
            const char c = scan.At();
            const char n = scan.At(1);
            if (c == '{') {
                // The search for "}" starts after the opening brace; "{$" marks a compiler
                // directive.
                if (!commentFrom(1, n == '$' ? pcDirective : pcBrace)) break;
                continue;
            }
            if (c == '(' && n == '*') {
                if (!commentFrom(2, pcParen)) break;
                continue;
            }
            if (c == '/' && n == '/') {
                scan.EmitRest(aComment);
                break;
            }
            if (inAsm) {
                // Everything up to "end" is assembler; only comments stand out.
                if (IsWordStart(c)) {
                    const int end = scan.WordEnd();
                    // Only "end" leaves asm mode; it is then shown as a keyword, and the returned
                    // state no longer has asmBit.
                    inAsm = scan.Lookup(FKeywords, end) != wEnd;
                    scan.Emit(end, inAsm ? aAsm : aKey);
                    continue;
                }
                // Non-word assembler text runs up to the next blank, word, brace or the start of a
                // // or (* comment, so comments inside asm are still found by the branches above.
                int end = scan.P + 1;
                while (end < To && !IsSpace(S[end]) && !IsWordStart(S[end]) && S[end] != '{' &&
                       !((S[end] == '/' || S[end] == '(') && end + 1 < To &&
                         S[end + 1] == (S[end] == '/' ? '/' : '*')))
                    ++end;
                scan.Emit(end, aAsm);
                continue;
            }
            if (c == '\'') {
                scan.EmitDoubled('\'', aString);
                afterDot = false;
                continue;
            }
            if (c == '#') {
                // Character code: #13, #$0D.
                int q = scan.P + 1;
                if (q < To && S[q] == '$')
                    for (++q; q < To && IsHex(S[q]);)
                        ++q;
                else
                    while (q < To && IsDigit(S[q]))
                        ++q;
                // A "#" followed by no digits is emitted alone as a symbol; "#13" and "#$0D"
                // become character tokens.
                scan.Emit(q, q > scan.P + 1 ? aChar : aSymbol);
                continue;
            }
            if (c == '$' && IsHex(n)) {
                int q = scan.P + 1;
                while (q < To && IsHex(S[q]))
                    ++q;
                scan.Emit(q, aHex);
                continue;
            }
            if (IsDigit(c)) {
                const int end = scan.NumberEnd();
                bool isFloat = false;
                // A dot or an exponent letter anywhere in the number makes it a float, e.g. "1.5"
                // or "2E3".
                for (int i = scan.P; i < end; ++i)
                    isFloat = isFloat || S[i] == '.' || S[i] == 'e' || S[i] == 'E';
                scan.Emit(end, isFloat ? aFloat : aNumber);
                continue;
            }
            if (IsWordStart(c) || (c == '&' && IsWordStart(n))) {
                // &Name escapes a reserved word.
                const int end = SkipWord(S, c == '&' ? scan.P + 1 : scan.P, To);
                // An escaped &name, a name after a dot, and the name right after "property" are
                // never keywords. In "property Read: Integer read FRead", "Read" stays a name and
                // the later "read" is a keyword.
                int kind = (c == '&' || afterDot || propertyName) ? 0 : scan.Lookup(FKeywords, end);
                // On a line with no "property", the property directives are ordinary names, e.g. a
                // variable called index.
                if (kind == wPropertyDirective && !property) kind = 0;
                propertyName = kind == wProperty;
                property = property || kind == wProperty;
                // "asm" opens assembler mode, and the words that follow are handled by the inAsm
                // branch.
                inAsm = kind == wAsm;
                scan.Emit(end, kind ? aKey : aIdentifier);
                afterDot = false;
                continue;
            }
            // A dot that is followed by another dot does not mark the next word as a member.
            afterDot = c == '.' && n != '.';
            scan.EmitChar(aSymbol);
        }
    // The open comment kind and the asm flag are packed together for the next line.
    return comment | (inAsm ? asmBit : 0);
}
