/*
 * Tokenizes one line of VBScript with a TScanner. Nothing is carried between lines, so the
 * incoming range is ignored and 0 is always returned. Comments start with an apostrophe or the
 * word Rem, strings use doubled quotes, and "#" and "&" introduce date and radix literals.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

using namespace SynChars;

namespace {
using namespace SynCode;

const char* const keywords =
    "and as boolean byref byte byval call case class const currency date debug default dim do double each "
    "else elseif empty end endif enum eqv erase error event execute executeglobal exit explicit false for "
    "function get global goto if imp implements in integer is let like long loop lset me mod new next not "
    "nothing null on option optional or paramarray preserve private property public raiseevent randomize "
    "redim rem resume rset select set shared single static step stop sub then to true type typeof until "
    "variant wend while with xor";
} // namespace

TSynVBScriptSyn::TSynVBScriptSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("VBScript"), false, keywords) {}

TSynRange TSynVBScriptSyn::Tokenize(const char* S, int P, int To, TSynRange, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    while (scan.More()) {
        if (scan.SkipBlanks()) continue;
        const char c = scan.At();
        const char n = scan.At(1);
        if (c == '\'') {
            scan.EmitRest(aComment);
            break;
        }
        if (c == '"') {
            scan.EmitDoubled('"', aString);
            continue;
        }
        if (c == '#') {
            // Date literal #1/2/2024#.
            const int close = Find(S, scan.P + 1, To, "#");
            // Only a closing "#" at least one character later makes a date; otherwise "#" falls
            // through and becomes a symbol.
            if (close > scan.P + 1) {
                scan.Emit(close + 1, aNumber);
                continue;
            }
        }
        if (c == '&' && (n == 'h' || n == 'H' || n == 'o' || n == 'O')) {
            // Hex digits are accepted for both &H and &O, and a trailing "&" becomes part of the
            // number.
            int q = scan.P + 2;
            while (q < To && IsHex(S[q]))
                ++q;
            scan.Emit(q < To && S[q] == '&' ? q + 1 : q, aNumber);
            continue;
        }
        if (IsDigit(c) || (c == '.' && IsDigit(n))) {
            scan.EmitNumber(aNumber);
            continue;
        }
        if (IsWordStart(c)) {
            const int end = scan.WordEnd();
            // Rem counts only as a whole word of three letters, matched regardless of case, so
            // "Remove" stays an identifier.
            if (end - scan.P == 3 && scan.Is("rem", true)) {
                scan.EmitRest(aComment);
                break;
            }
            scan.Emit(end, scan.Lookup(FKeywords, end) ? aKey : aIdentifier);
            continue;
        }
        scan.EmitChar(aSymbol);
    }
    return 0;
}
