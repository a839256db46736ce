/*
 * Highlights CSS, carrying state from line to line in one integer. The bits hold what is expected
 * next (a selector, a property or a value), whether a comment is open, whether a block at-rule
 * such as @media still waits for its "{", and how deep such rule blocks are nested. Tokenize
 * unpacks the state, walks the line, and lets braces and semicolons switch the mode. Each token is
 * classified by the current mode, and the state is packed again at the end. The parenthesis count
 * and the prelude flag are kept per line only, so they start at zero on every line.
 */
#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
// Attribute indices, in the same order the constructor adds the attributes.
enum { aAtRule, aComment, aKey, aNumber, aSelector, aString, aSymbol, aUndefProperty, aValue };

// State bits: what is expected, an open comment, an at-rule whose block holds rules (@media), and
// how deep such blocks are nested.
enum : TSynRange { msSelector = 0, msProperty = 1, msValue = 2, modeMask = 3 };
// Layout: bits 0 and 1 hold the mode, bit 2 the comment, bit 3 the pending at-rule and bits 4 to 6
// the depth, so depth stops at 7. For example, value mode inside a comment at depth 2 packs to 2 |
// 4 | 32 = 38.
constexpr TSynRange commentBit = 4;
constexpr TSynRange pendingBit = 8;
constexpr int depthShift = 4;
constexpr TSynRange depthMask = 7;

// The known property names. A declaration name found neither here nor after a vendor prefix is
// shown as undefined.
const char* const properties =
    "accent-color align-content align-items align-self alignment-baseline all animation "
    "animation-composition "
    "animation-delay animation-direction animation-duration animation-fill-mode animation-iteration-count "
    "animation-name animation-play-state animation-timing-function appearance aspect-ratio azimuth "
    "backdrop-filter backface-visibility background background-attachment background-blend-mode "
    "background-clip background-color background-image background-origin background-position "
    "background-position-x background-position-y background-repeat background-size baseline-shift "
    "block-size border border-block border-block-color border-block-end border-block-end-color "
    "border-block-end-style border-block-end-width border-block-start border-block-start-color "
    "border-block-start-style border-block-start-width border-block-style border-block-width border-bottom "
    "border-bottom-color border-bottom-left-radius border-bottom-right-radius border-bottom-style "
    "border-bottom-width border-collapse border-color border-end-end-radius border-end-start-radius "
    "border-image border-image-outset border-image-repeat border-image-slice border-image-source "
    "border-image-width border-inline border-inline-color border-inline-end border-inline-end-color "
    "border-inline-end-style border-inline-end-width border-inline-start border-inline-start-color "
    "border-inline-start-style border-inline-start-width border-inline-style border-inline-width border-left "
    "border-left-color border-left-style border-left-width border-radius border-right border-right-color "
    "border-right-style border-right-width border-spacing border-start-end-radius border-start-start-radius "
    "border-style border-top border-top-color border-top-left-radius border-top-right-radius "
    "border-top-style border-top-width border-width bottom box-decoration-break box-shadow box-sizing "
    "break-after break-before break-inside caption-side caret-color clear clip clip-path clip-rule color "
    "color-interpolation color-scheme column-count column-fill column-gap column-rule column-rule-color "
    "column-rule-style column-rule-width column-span column-width columns contain contain-intrinsic-size "
    "container container-name container-type content content-visibility counter-increment counter-reset "
    "counter-set cue cue-after cue-before cursor direction display dominant-baseline elevation empty-cells "
    "fill fill-opacity fill-rule filter flex flex-basis flex-direction flex-flow flex-grow flex-shrink "
    "flex-wrap float flood-color flood-opacity font font-display font-family font-feature-settings "
    "font-kerning font-language-override font-optical-sizing font-palette font-size font-size-adjust "
    "font-stretch font-style font-synthesis font-variant font-variant-alternates font-variant-caps "
    "font-variant-east-asian font-variant-ligatures font-variant-numeric font-variant-position "
    "font-variation-settings font-weight forced-color-adjust gap grid grid-area grid-auto-columns "
    "grid-auto-flow grid-auto-rows grid-column grid-column-end grid-column-gap grid-column-start grid-gap "
    "grid-row grid-row-end grid-row-gap grid-row-start grid-template grid-template-areas "
    "grid-template-columns grid-template-rows hanging-punctuation height hyphenate-character hyphens "
    "image-orientation image-rendering ime-mode inline-size inset inset-block inset-block-end "
    "inset-block-start inset-inline inset-inline-end inset-inline-start isolation justify-content "
    "justify-items justify-self layout-grid layout-grid-char layout-grid-line layout-grid-mode "
    "layout-grid-type left letter-spacing lighting-color line-break line-clamp line-height list-style "
    "list-style-image list-style-position list-style-type margin margin-block margin-block-end "
    "margin-block-start margin-bottom margin-inline margin-inline-end margin-inline-start margin-left "
    "margin-right margin-top marker marker-end marker-mid marker-offset marker-start marks mask "
    "mask-border mask-clip mask-composite mask-image mask-mode mask-origin mask-position mask-repeat "
    "mask-size mask-type math-depth math-style max-block-size max-height max-inline-size max-width "
    "min-block-size min-height min-inline-size min-width mix-blend-mode object-fit object-position offset "
    "offset-anchor offset-distance offset-path offset-position offset-rotate opacity order orphans outline "
    "outline-color outline-offset outline-style outline-width overflow overflow-anchor overflow-block "
    "overflow-clip-margin overflow-inline overflow-wrap overflow-x overflow-y overscroll-behavior "
    "overscroll-behavior-block overscroll-behavior-inline overscroll-behavior-x overscroll-behavior-y "
    "padding padding-block padding-block-end padding-block-start padding-bottom padding-inline "
    "padding-inline-end padding-inline-start padding-left padding-right padding-top page page-break-after "
    "page-break-before page-break-inside paint-order pause pause-after pause-before perspective "
    "perspective-origin pitch pitch-range place-content place-items place-self play-during pointer-events "
    "position print-color-adjust quotes r resize richness right rotate row-gap ruby-align ruby-overhang "
    "ruby-position rx ry scale scroll-behavior scroll-margin scroll-margin-block scroll-margin-bottom "
    "scroll-margin-inline scroll-margin-left scroll-margin-right scroll-margin-top scroll-padding "
    "scroll-padding-block scroll-padding-bottom scroll-padding-inline scroll-padding-left "
    "scroll-padding-right scroll-padding-top scroll-snap-align scroll-snap-stop scroll-snap-type "
    "scrollbar-3dlight-color scrollbar-arrow-color scrollbar-base-color scrollbar-color "
    "scrollbar-darkshadow-color scrollbar-face-color scrollbar-gutter scrollbar-highlight-color "
    "scrollbar-shadow-color scrollbar-track-color scrollbar-width shape-image-threshold shape-margin "
    "shape-outside shape-rendering size speak speak-header speak-numeral speak-punctuation speech-rate "
    "src stop-color stop-opacity stress stroke stroke-dasharray stroke-dashoffset stroke-linecap "
    "stroke-linejoin stroke-miterlimit stroke-opacity stroke-width tab-size table-layout text-align "
    "text-align-last text-anchor text-combine-upright text-decoration text-decoration-color "
    "text-decoration-line text-decoration-skip-ink text-decoration-style text-decoration-thickness "
    "text-emphasis text-emphasis-color text-emphasis-position text-emphasis-style text-indent "
    "text-justify text-orientation text-overflow text-rendering text-shadow text-size-adjust "
    "text-transform text-underline-offset text-underline-position text-wrap top touch-action transform "
    "transform-box transform-origin transform-style transition transition-behavior transition-delay "
    "transition-duration transition-property transition-timing-function translate unicode-bidi "
    "unicode-range user-select vector-effect vertical-align visibility voice-family volume white-space "
    "widows width will-change word-break word-spacing word-wrap writing-mode x y z-index zoom";

// At-rules whose block holds further rules rather than declarations.
const char* const blockRules =
    "media supports document container layer scope starting-style keyframes -webkit-keyframes "
    "-moz-keyframes -o-keyframes -moz-document";

// Identifier characters are word characters and "-".
bool isIdentChar(char C) {
    return IsWord(C) || C == '-';
}
// An identifier may start with "-" only when a word-start character or a second "-" follows. That
// admits "--x" and "-webkit-x", while "-5" stays a number.
bool isIdentStart(const char* S, int P, int To) {
    if (IsWordStart(S[P])) return true;
    return S[P] == '-' && P + 1 < To && (IsWordStart(S[P + 1]) || S[P + 1] == '-');
}
int identEnd(const char* S, int P, int To) {
    // A backslash escape: the ++P in the condition steps over the backslash, and the loop step
    // then takes the escaped character. For example, "a\:b" runs to 4. A backslash in the last
    // position ends the identifier.
    while (P < To && (isIdentChar(S[P]) || (S[P] == '\\' && P + 1 < To && ++P)))
        ++P;
    return P;
}
// A number starts with a digit, with ".5", or with a sign before a digit or before ".digit", as in
// "-3" or "+.5".
bool numberStart(const char* S, int P, int To) {
    const char c = S[P];
    if (IsDigit(c)) return true;
    const char n = P + 1 < To ? S[P + 1] : '\0';
    if (c == '.') return IsDigit(n);
    if (c == '-' || c == '+') return IsDigit(n) || (n == '.' && P + 2 < To && IsDigit(S[P + 2]));
    return false;
}
// Digits and dots run together. An exponent counts only when a digit directly follows the e, so in
// "1em" the letters "em" are read as a unit. For example, "12px" ends at 4 and "50%" ends at 3.
int numberEnd(const char* S, int P, int To) {
    if (S[P] == '-' || S[P] == '+') ++P;
    while (P < To && (IsDigit(S[P]) || S[P] == '.'))
        ++P;
    if (P + 1 < To && (S[P] == 'e' || S[P] == 'E') && IsDigit(S[P + 1]))
        for (++P; P < To && IsDigit(S[P]);)
            ++P;
    // Unit or percent sign.
    if (P < To && S[P] == '%') return P + 1;
    while (P < To && IsAlpha(S[P]))
        ++P;
    return P;
}
// A backslash skips the next character. A trailing backslash that steps past To, like an unclosed
// quote, yields To.
int stringEnd(const char* S, int P, int To) {
    const char quote = S[P++];
    while (P < To && S[P] != quote)
        P += (S[P] == '\\') ? 2 : 1;
    return P < To ? P + 1 : To;
}
} // namespace

// The attributes are added in the order of the enum above.
TSynCssSyn::TSynCssSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("CSS")) {
    AtRuleAttri = AddAttribute("AtRuleAttri", TTokenKind::Other, RGB(128, 0, 128), fsBold);
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, RGB(0, 0, 128), fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(128, 0, 128));
    SelectorAttri = AddAttribute("SelectorAttri", TTokenKind::Other, RGB(128, 0, 0), fsBold);
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 128, 128));
    SymbolAttri = AddAttribute("SymbolAttri");
    UndefPropertyAttri = AddAttribute("UndefPropertyAttri", TTokenKind::Other, RGB(255, 0, 0));
    ValueAttri = AddAttribute("ValueAttri", TTokenKind::Other, RGB(0, 0, 255));
    // Properties are looked up to tell known names from undefined ones. Block rules decide whether
    // an at-rule's "{" opens nested rules.
    FProperties.Add(properties);
    FBlockRules.Add(blockRules);
}

TSynRange TSynCssSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TSynRange mode = State & modeMask;
    // Mode 3 is no valid mode, so it falls back to selector mode.
    if (mode > msValue) mode = msSelector;
    bool comment = State & commentBit;
    bool pending = State & pendingBit;
    TSynRange depth = (State >> depthShift) & depthMask;
    // These two start afresh on each line. Only the pending bit carries an unfinished at-rule over
    // to the next line.
    int parens = 0;       // inside "( )" of an at-rule prelude: media features
    bool prelude = false; // between an at-rule's name and its ";" or "{"

    while (P < To) {
        if (comment) {
            const int end = Find(S, P, To, "*/");
            const int stop = end < 0 ? To : end + 2;
            T.Add(P, stop - P, aComment);
            P = stop;
            comment = end < 0;
            continue;
        }
        const char c = S[P];
        if (IsSpace(c)) {
            P = SkipSpace(S, P, To);
            continue;
        }
        if (c == '/' && P + 1 < To && S[P + 1] == '*') {
            T.Add(P, 2, aComment);
            P += 2;
            comment = true;
            continue;
        }
        // Strings are handled alike in every mode.
        if (c == '"' || c == '\'') {
            const int end = stringEnd(S, P, To);
            T.Add(P, end - P, aString);
            P = end;
            continue;
        }
        // Braces and semicolons steer the mode in every mode alike.
        if (c == '{') {
            T.Add(P++, 1, aSymbol);
            // A "{" after a block at-rule goes one level deeper and stays in selector mode, so the
            // rules inside read as selectors. For example, "@media screen {" takes depth from 0 to
            // 1. Any other "{", as in "a {", opens declarations. The depth is capped at depthMask
            // so it fits its 3 bits.
            if (mode == msSelector && pending)
                depth = depth < depthMask ? depth + 1 : depth;
            else
                mode = msProperty;
            pending = prelude = false;
            parens = 0;
            continue;
        }
        if (c == '}') {
            T.Add(P++, 1, aSymbol);
            // Depth drops only when the "}" arrives in selector mode. In "@media x { a { color:
            // red } }", the first "}" comes in value mode and only returns to selector mode. The
            // second one then lowers depth from 1 to 0.
            if (mode == msSelector && depth > 0) --depth;
            mode = msSelector;
            continue;
        }
        if (c == ';') {
            T.Add(P++, 1, aSymbol);
            // ";" ends a value and also ends an at-rule without a block, as in "@import ...;",
            // which clears pending.
            if (mode == msValue) mode = msProperty;
            pending = prelude = false;
            continue;
        }

        if (mode == msSelector) {
            // The block-rule lookup skips the "@", so "@media" is checked as "media". Every
            // at-rule starts a prelude, but only block rules set pending.
            if (c == '@' && P + 1 < To && isIdentStart(S, P + 1, To)) {
                const int end = identEnd(S, P + 1, To);
                T.Add(P, end - P, aAtRule);
                if (FBlockRules.Contains(S + P + 1, end - P - 1)) pending = true;
                prelude = true;
                P = end;
            } else if ((pending || prelude) && (c == '(' || c == ')')) {
                // The parenthesis count never goes below zero.
                parens += c == '(' ? 1 : (parens > 0 ? -1 : 0);
                T.Add(P++, 1, aSymbol);
            } else if ((pending || prelude) && parens > 0 && c == ':') {
                T.Add(P++, 1, aSymbol);
            } else if (numberStart(S, P, To)) {
                const int end = numberEnd(S, P, To);
                T.Add(P, end - P, aNumber);
                P = end;
            } else if ((c == '.' || c == '#') && P + 1 < To && isIdentStart(S, P + 1, To)) {
                const int end = identEnd(S, P + 1, To);
                T.Add(P, end - P, aSelector);
                P = end;
            } else if (c == ':') {
                int q = P + 1;
                if (q < To && S[q] == ':') ++q;
                const int end = (q < To && isIdentStart(S, q, To)) ? identEnd(S, q, To) : q;
                T.Add(P, end - P, aSelector);
                P = end;
            } else if (isIdentStart(S, P, To)) {
                const int end = identEnd(S, P, To);
                // In an at-rule's prelude: media types and values, and features in parentheses.
                const bool inPrelude = pending || prelude;
                // In a prelude, words inside parentheses are features and read as keys, and the
                // words outside are values. For example, "screen" is a value and "min-width" is a
                // key.
                T.Add(P, end - P, inPrelude ? (parens > 0 ? aKey : aValue) : aSelector);
                P = end;
            } else {
                T.Add(P++, 1, aSymbol);
            }
        } else if (mode == msProperty) {
            if (isIdentStart(S, P, To)) {
                const int end = identEnd(S, P, To);
                const char* word = S + P;
                int length = end - P;
                // A custom property such as "--x" needs more than two characters to count as
                // known.
                bool known = length > 2 && word[0] == '-' && word[1] == '-'; // custom property
                if (!known && word[0] == '-') {
                    // Vendor prefixes: -webkit-transform is a transform.
                    int dash = 1;
                    while (dash < length && word[dash] != '-')
                        ++dash;
                    // For example, in "-webkit-transform" the second dash is at 7, so "transform"
                    // is looked up. The bound requires at least one character after that dash.
                    if (dash < length - 1) known = FProperties.Contains(word + dash + 1, length - dash - 1);
                }
                // If the prefix lookup fails, the whole word is tried as it stands.
                if (!known) known = FProperties.Contains(word, length);
                T.Add(P, length, known ? aKey : aUndefProperty);
                P = end;
            } else if (c == ':') {
                T.Add(P++, 1, aSymbol);
                mode = msValue;
            } else if ((c == '&' || c == '.' || c == '#') && P + 1 < To) {
                // A nested rule's selector.
                const int end = identEnd(S, P + 1, To);
                T.Add(P, end - P, aSelector);
                P = end;
            } else {
                T.Add(P++, 1, aSymbol);
            }
        } else {
            if (numberStart(S, P, To)) {
                const int end = numberEnd(S, P, To);
                T.Add(P, end - P, aNumber);
                P = end;
            } else if (c == '#' && P + 1 < To && IsWord(S[P + 1])) {
                const int end = SkipWord(S, P + 1, To);
                T.Add(P, end - P, aValue);
                P = end;
            } else if (c == '!' && StartsWith(S, SkipSpace(S, P + 1, To), To, "important", true)) {
                const int end = SkipSpace(S, P + 1, To) + 9;
                T.Add(P, end - P, aKey);
                P = end;
            } else if (isIdentStart(S, P, To)) {
                const int end = identEnd(S, P, To);
                T.Add(P, end - P, aValue);
                // For an unquoted url(...), the "(" is a symbol and the text up to ")" is a
                // string, or up to the line end when there is no ")". The ")" itself is then read
                // as a symbol. A quoted address is left to the string branch.
                if (end - P == 3 && StartsWith(S, P, To, "url", true) && end < To && S[end] == '(') {
                    // An unquoted address runs to the closing parenthesis.
                    T.Add(end, 1, aSymbol);
                    int q = SkipSpace(S, end + 1, To);
                    if (q < To && S[q] != '"' && S[q] != '\'') {
                        int close = q;
                        while (close < To && S[close] != ')')
                            ++close;
                        T.Add(q, close - q, aString);
                        q = close;
                    }
                    P = q;
                } else {
                    P = end;
                }
            } else {
                T.Add(P++, 1, aSymbol);
            }
        }
    }
    // The packed state goes to the next line. Parens and prelude are left out of it.
    return mode | (comment ? commentBit : 0) | (pending ? pendingBit : 0) | (depth << depthShift);
}
