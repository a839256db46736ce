/*
 * Tokenizes one JavaScript line, resuming from the state the previous line returned: an open block
 * comment, a template literal, or a single- or double-quoted string that ran past the end. Within
 * the line TScanner walks the characters while two flags track whether a '/' may open a regular
 * expression and whether the last token was a '.'. These flags tell division from regular
 * expressions and member names from keywords. One keyword table holds reserved words,
 * operator-like keywords, built-in names and event handler names under different values.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

using namespace SynChars;

namespace {
using namespace SynCode;
// These attributes follow the six shared ones, in the order the constructor adds them.
enum { aEvent = aFirstOwn, aNonReservedKey };

// Values returned to the next line. Each names what is still open at the line's end; jsNormal
// means nothing is.
enum : TSynRange { jsNormal, jsComment, jsTemplate, jsStringSq, jsStringDq };

// Values stored in FKeywords. A word not in the table looks up as 0, and these values index
// attributeOf in Tokenize.
enum { wKey = 1, wKeyOperator, wNonReserved, wEvent };

const char* const keywords =
    "abstract arguments async await boolean break byte case catch char class const continue debugger default "
    "delete do double else enum eval export extends false final finally float for function goto if "
    "implements import int interface let long native null package private protected public return short "
    "static super switch synchronized this throws transient true try undefined var volatile while with";
// Keywords after which an expression starts, so that a "/" begins a regular expression.
const char* const operatorKeywords =
    "case delete do else in instanceof new of return throw typeof void yield";
const char* const builtIns =
    "AggregateError Array ArrayBuffer Atomics BigInt BigInt64Array BigUint64Array Boolean DataView Date "
    "Error EvalError FinalizationRegistry Float32Array Float64Array Function Generator Infinity Int16Array "
    "Int32Array Int8Array Intl JSON Map Math NaN Number Object Promise Proxy RangeError ReferenceError "
    "Reflect RegExp Set SharedArrayBuffer String Symbol SyntaxError TypeError URIError Uint16Array "
    "Uint32Array Uint8Array Uint8ClampedArray WeakMap WeakRef WeakSet alert atob blur btoa clearInterval "
    "clearTimeout close confirm console decodeURI decodeURIComponent document encodeURI encodeURIComponent "
    "escape fetch focus frames globalThis history isFinite isNaN localStorage location navigator open "
    "opener parent parseFloat parseInt print prompt requestAnimationFrame screen self sessionStorage "
    "setInterval setTimeout status top unescape window XMLHttpRequest";
const char* const events =
    "onabort onafterprint onbeforeprint onbeforeunload onblur oncanplay oncanplaythrough onchange onclick "
    "oncontextmenu oncopy oncut ondblclick ondrag ondragend ondragenter ondragleave ondragover ondragstart "
    "ondrop ondurationchange onended onerror onfocus onfocusin onfocusout onhashchange oninput oninvalid "
    "onkeydown onkeypress onkeyup onload onloadeddata onloadedmetadata onloadstart onmessage onmousedown "
    "onmouseenter onmouseleave onmousemove onmouseout onmouseover onmouseup onoffline ononline onpagehide "
    "onpageshow onpaste onpause onplay onplaying onpopstate onpointerdown onpointermove onpointerup "
    "onprogress onratechange onreset onresize onscroll onsearch onseeked onseeking onselect onstalled "
    "onstorage onsubmit onsuspend ontimeupdate ontoggle ontouchend ontouchmove ontouchstart onunload "
    "onvolumechange onwaiting onwheel";

bool isJsWord(char C) {
    return IsWord(C) || C == '$';
}
} // namespace

TSynJScriptSyn::TSynJScriptSyn(QString Name)
    : TSynCodeHighlighter(std::move(Name), QStringLiteral("JavaScript"), true, keywords) {
    EventAttri = AddAttribute("EventAttri", TTokenKind::Other, RGB(128, 0, 128));
    NonReservedKeyAttri = AddAttribute("NonReservedKeyAttri", TTokenKind::Other, RGB(0, 128, 128));
    FKeywords.Add(operatorKeywords, wKeyOperator);
    FKeywords.Add(builtIns, wNonReserved);
    FKeywords.Add(events, wEvent);
}

TSynRange TSynJScriptSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TScanner scan(S, P, To, T);
    // Continue what the previous line left open.
    if (State == jsComment && !scan.EmitUntil(0, "*/", aComment)) return jsComment;
    if (State == jsTemplate || State == jsStringSq || State == jsStringDq) {
        const char quote = State == jsTemplate ? '`' : State == jsStringSq ? '\'' : '"';
        bool continued = false;
        // An unclosed template literal always carries on to the next line. A quoted string does so
        // only when the scanner reports it as continued; otherwise scanning goes on in the normal
        // state.
        if (!scan.EmitQuoted(0, quote, aString, &continued) && (State == jsTemplate || continued))
            return State;
    }

    bool regexAllowed = true; // at the start of an expression a "/" opens a regular expression
    bool afterDot = false;
    while (scan.More()) {
        if (scan.SkipBlanks()) continue;
        const char c = scan.At();
        bool open = false;
        if (scan.EmitCComment(aComment, open)) {
            if (open) return jsComment;
            continue;
        }
        if (c == '"' || c == '\'' || c == '`') {
            bool continued = false;
            if (!scan.EmitQuoted(1, c, aString, &continued) && (c == '`' || continued))
                return c == '`' ? jsTemplate : c == '\'' ? jsStringSq : jsStringDq;
            regexAllowed = afterDot = false;
            continue;
        }
        // This happens only where an expression may start. In "a = /x/" the '=' allows it; in "(a)
        // / b" the ')' does not, so that '/' becomes a symbol.
        if (c == '/' && regexAllowed && scan.EmitRegex(aString)) {
            regexAllowed = false;
            continue;
        }
        // A dot followed by a digit, as in ".5", also starts a number.
        if (IsDigit(c) || (c == '.' && IsDigit(scan.At(1)))) {
            scan.EmitNumber(aNumber);
            regexAllowed = afterDot = false;
            continue;
        }
        if (isJsWord(c)) {
            int end = scan.P + 1;
            while (end < To && isJsWord(S[end]))
                ++end;
            int kind = scan.Lookup(FKeywords, end);
            // After a dot only event names keep their colour. "obj.onclick" is an event, while
            // "obj.window" and "x.return" are plain identifiers.
            if (afterDot && kind != wEvent) kind = 0; // a member name, whatever it is called
            static constexpr int attributeOf[] = {aIdentifier, aKey, aKey, aNonReservedKey, aEvent};
            scan.Emit(end, attributeOf[kind]);
            // Only operator-like keywords such as typeof leave room for a regular expression; any
            // other word ends an expression.
            regexAllowed = kind == wKeyOperator;
            afterDot = false;
            continue;
        }
        // A '.' sets afterDot only when the next character is not also a '.'. Every symbol except
        // a closing bracket lets a following '/' open a regular expression.
        afterDot = c == '.' && scan.At(1) != '.';
        regexAllowed = !(c == ')' || c == ']' || c == '}');
        scan.EmitChar(aSymbol);
    }
    return jsNormal;
}
