#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/CLikeScan.h"

using namespace SynChars;

namespace {
enum { aComment, aEvent, aIdentifier, aKey, aNonReservedKey, aNumber, aString, aSymbol };

enum : TSynRange { jsNormal, jsComment, jsTemplate, jsStringSq, jsStringDq };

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
    : TSynCustomHighlighter(std::move(Name), QStringLiteral("JavaScript")) {
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    EventAttri = AddAttribute("EventAttri", TTokenKind::Other, RGB(128, 0, 128));
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, clNone, fsBold);
    NonReservedKeyAttri = AddAttribute("NonReservedKeyAttri", TTokenKind::Other, RGB(0, 128, 128));
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(128, 0, 128));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
    FWords.Add(keywords, wKey);
    FWords.Add(operatorKeywords, wKeyOperator);
    FWords.Add(builtIns, wNonReserved);
    FWords.Add(events, wEvent);
}

TSynRange TSynJScriptSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    // Continue what the previous line left open.
    switch (State) {
    case jsComment: {
        const int end = Find(S, P, To, "*/");
        T.Add(P, (end < 0 ? To : end + 2) - P, aComment);
        if (end < 0) return jsComment;
        P = end + 2;
        break;
    }
    case jsTemplate:
    case jsStringSq:
    case jsStringDq: {
        const char quote = State == jsTemplate ? '`' : State == jsStringSq ? '\'' : '"';
        const CLike::TScan s = CLike::QuotedEnd(S, P, To, quote);
        T.Add(P, s.End - P, aString);
        if (!s.Closed && (State == jsTemplate || s.Continued)) return State;
        P = s.End;
        break;
    }
    default:
        break;
    }

    bool regexAllowed = true; // at the start of an expression a "/" opens a regular expression
    bool afterDot = false;
    while (P < To) {
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        const char n = P + 1 < To ? S[P + 1] : '\0';
        if (c == '/' && n == '/') {
            T.Add(P, To - P, aComment);
            return jsNormal;
        }
        if (c == '/' && n == '*') {
            const int end = Find(S, P + 2, To, "*/");
            T.Add(P, (end < 0 ? To : end + 2) - P, aComment);
            if (end < 0) return jsComment;
            P = end + 2;
            continue;
        }
        if (c == '"' || c == '\'' || c == '`') {
            const CLike::TScan s = CLike::QuotedEnd(S, P + 1, To, c);
            T.Add(P, s.End - P, aString);
            if (!s.Closed && (c == '`' || s.Continued))
                return c == '`' ? jsTemplate : c == '\'' ? jsStringSq : jsStringDq;
            P = s.End;
            regexAllowed = false;
            afterDot = false;
            continue;
        }
        if (c == '/' && regexAllowed) {
            const int end = CLike::RegexEnd(S, P, To);
            if (end > 0) {
                T.Add(P, end - P, aString);
                P = end;
                regexAllowed = false;
                continue;
            }
        }
        if (IsDigit(c) || (c == '.' && IsDigit(n))) {
            const int end = CLike::NumberEnd(S, P, To);
            T.Add(P, end - P, aNumber);
            P = end;
            regexAllowed = false;
            afterDot = false;
            continue;
        }
        if (isJsWord(c)) {
            int end = P + 1;
            while (end < To && isJsWord(S[end]))
                ++end;
            int kind = FWords.Find(S + P, end - P);
            if (afterDot && kind != wEvent) kind = 0; // a member name, whatever it is called
            static constexpr int attributeOf[] = {aIdentifier, aKey, aKey, aNonReservedKey, aEvent};
            T.Add(P, end - P, attributeOf[kind]);
            regexAllowed = kind == wKeyOperator;
            afterDot = false;
            P = end;
            continue;
        }
        T.Add(P, 1, aSymbol);
        afterDot = c == '.' && !(n == '.');
        regexAllowed = !(c == ')' || c == ']' || c == '}');
        ++P;
    }
    return jsNormal;
}
