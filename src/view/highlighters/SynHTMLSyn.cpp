#include "view/highlighters/SynHighlighters.h"

#include <cstring>

using namespace SynChars;

namespace {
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

// End of a character entity starting at P ("&amp;", "&#160;", "&#xA0;"), or -1.
int entityEnd(const char* S, int P, int To) {
    int q = P + 1;
    if (q < To && S[q] == '#') {
        ++q;
        const bool hex = q < To && (S[q] == 'x' || S[q] == 'X');
        if (hex) ++q;
        const int digits = q;
        while (q < To && (hex ? IsHex(S[q]) : IsDigit(S[q])))
            ++q;
        if (q == digits) return -1;
    } else {
        const int name = q;
        while (q < To && (IsAlpha(S[q]) || IsDigit(S[q])) && q - name < 32)
            ++q;
        if (q == name) return -1;
    }
    return (q < To && S[q] == ';') ? q + 1 : -1;
}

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
    TSynRange st = State < hsValueSq + 1 ? State : hsText;
    // A quoted value up to its closing quote or the end of the range; P is after the opening quote.
    auto quoted = [&](int Start, int From, char Quote, TSynRange Open) {
        const void* hit = From < To ? std::memchr(S + From, Quote, std::size_t(To - From)) : nullptr;
        if (!hit) {
            T.Add(Start, To - Start, aValue);
            st = Open;
            return To;
        }
        const int end = int(static_cast<const char*>(hit) - S) + 1;
        T.Add(Start, end - Start, aValue);
        st = hsTag;
        return end;
    };
    auto comment = [&](int Start, int From) {
        const int end = Find(S, From, To, "-->");
        if (end < 0) {
            T.Add(Start, To - Start, aComment);
            st = hsComment;
            return To;
        }
        T.Add(Start, end + 3 - Start, aComment);
        st = hsText;
        return end + 3;
    };

    while (P < To) {
        switch (st) {
        case hsComment:
            P = comment(P, P);
            break;
        case hsValueDq:
            P = quoted(P, P, '"', hsValueDq);
            break;
        case hsValueSq:
            P = quoted(P, P, '\'', hsValueSq);
            break;
        case hsText: {
            int q = P;
            while (q < To && S[q] != '<' && S[q] != '&')
                ++q;
            T.Add(P, q - P, aText);
            P = q;
            if (P >= To) break;
            if (S[P] == '&') {
                const int end = entityEnd(S, P, To);
                T.Add(P, end > 0 ? end - P : 1, end > 0 ? aAnd : aText);
                P = end > 0 ? end : P + 1;
                break;
            }
            if (StartsWith(S, P, To, "<!--")) {
                P = comment(P, P + 4);
                break;
            }
            const char next = P + 1 < To ? S[P + 1] : '\0';
            if (next == '/') {
                T.Add(P, 1, aSymbol);
                T.Add(P + 1, 1, aSymbol);
                P += 2;
                st = hsTagOpen;
            } else if (IsAlpha(next) || next == '!' || next == '?') {
                T.Add(P, 1, aSymbol);
                P += 1;
                st = hsTagOpen;
            } else {
                // A lone "<" in running text.
                T.Add(P, 1, aText);
                ++P;
            }
            break;
        }
        case hsTagOpen: {
            int q = P;
            while (q < To && isNameChar(S[q]))
                ++q;
            if (q > P) T.Add(P, q - P, FTags.Contains(S + P, q - P) ? aKey : aUndefKey);
            P = q;
            st = hsTag;
            break;
        }
        case hsTag:
        case hsEquals: {
            const char c = S[P];
            if (IsSpace(c)) {
                P = SkipSpace(S, P, To);
            } else if (c == '>') {
                T.Add(P++, 1, aSymbol);
                st = hsText;
            } else if (c == '/' && P + 1 < To && S[P + 1] == '>') {
                T.Add(P, 1, aSymbol);
                T.Add(P + 1, 1, aSymbol);
                P += 2;
                st = hsText;
            } else if (c == '"' || c == '\'') {
                P = quoted(P, P + 1, c, c == '"' ? hsValueDq : hsValueSq);
            } else if (c == '=') {
                T.Add(P++, 1, aSymbol);
                st = hsEquals;
            } else if (c == '<') {
                // Broken markup: a new tag starts before this one closed.
                st = hsText;
            } else if (st == hsEquals) {
                int q = P;
                while (q < To && !IsSpace(S[q]) && S[q] != '>')
                    ++q;
                T.Add(P, q - P, aValue);
                P = q;
                st = hsTag;
            } else if (c == '/') {
                T.Add(P++, 1, aSymbol);
            } else {
                int q = P;
                while (q < To && !IsSpace(S[q]) && S[q] != '=' && S[q] != '>' && S[q] != '/' && S[q] != '"' &&
                       S[q] != '\'' && S[q] != '<')
                    ++q;
                T.Add(P, q - P, aIdentifier);
                P = q;
            }
            break;
        }
        default:
            st = hsText;
        }
    }
    return st;
}
