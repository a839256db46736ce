#include "view/highlighters/SynHighlighters.h"

using namespace SynChars;

namespace {
enum {
    aAttribute,
    aAttributeValue,
    aCDATA,
    aComment,
    aDocType,
    aElement,
    aEntityRef,
    aNamespaceAttribute,
    aNamespaceAttributeValue,
    aProcessingInstruction,
    aSymbol,
    aText
};

enum : TSynRange {
    xsText,
    xsTag,    // inside a start or end tag, after the name
    xsEquals, // after "=", the value follows
    xsValueDq,
    xsValueSq,
    xsComment,
    xsCData,
    xsPI,      // <? ... ?>
    xsDocType, // <!DOCTYPE ... >
    xsSubset,  // the [ ... ] part of a document type declaration
    xsTagOpen, // after "<" or "</"
    stateMask = 15,
};
constexpr TSynRange namespaceBit = 16; // the value being read belongs to an xmlns attribute

bool isNameChar(char C) {
    return IsWord(C) || C == '-' || C == '.' || C == ':';
}

int entityEnd(const char* S, int P, int To) {
    int q = P + 1;
    if (q < To && S[q] == '#') ++q;
    const int start = q;
    while (q < To && (IsWord(S[q]) || S[q] == '-' || S[q] == '.'))
        ++q;
    return (q > start && q < To && S[q] == ';') ? q + 1 : -1;
}
} // namespace

TSynXMLSyn::TSynXMLSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("XML")) {
    AttributeAttri = AddAttribute("AttributeAttri", TTokenKind::Other, RGB(255, 0, 0));
    AttributeValueAttri = AddAttribute("AttributeValueAttri", TTokenKind::String, RGB(0, 0, 255), fsBold);
    CDATAAttri = AddAttribute("CDATAAttri", TTokenKind::String, RGB(0, 128, 0), fsItalic);
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(128, 128, 128), fsItalic);
    DocTypeAttri = AddAttribute("DocTypeAttri", TTokenKind::Other, RGB(0, 0, 255), fsItalic);
    ElementAttri = AddAttribute("ElementAttri", TTokenKind::Other, RGB(128, 0, 0), fsBold);
    EntityRefAttri = AddAttribute("EntityRefAttri", TTokenKind::Other, RGB(0, 0, 255), fsBold);
    NamespaceAttributeAttri = AddAttribute("NamespaceAttributeAttri", TTokenKind::Other, RGB(255, 0, 0));
    NamespaceAttributeValueAttri =
        AddAttribute("NamespaceAttributeValueAttri", TTokenKind::String, RGB(255, 0, 0), fsBold);
    ProcessingInstructionAttri =
        AddAttribute("ProcessingInstructionAttri", TTokenKind::Other, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri", TTokenKind::Other, RGB(0, 0, 255));
    TextAttri = AddAttribute("TextAttri");
}

TSynRange TSynXMLSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    TSynRange st = State & stateMask;
    bool ns = State & namespaceBit;
    if (st > xsTagOpen) st = xsText;

    // A construct that ends with Close, drawn in Attribute from Start; st becomes Open while it runs on.
    auto until = [&](int Start, int From, const char* Close, int Attribute, TSynRange Open) {
        const int end = Find(S, From, To, Close);
        const int stop = end < 0 ? To : end + int(std::char_traits<char>::length(Close));
        T.Add(Start, stop - Start, Attribute);
        st = end < 0 ? Open : xsText;
        return stop;
    };
    // An attribute value from P (after any opening quote) to the closing quote.
    auto value = [&](int Start, int From, char Quote) {
        const int attribute = ns ? aNamespaceAttributeValue : aAttributeValue;
        int q = From;
        int run = Start;
        while (q < To && S[q] != Quote) {
            if (WantBracesParsed && (S[q] == '{' || S[q] == '}')) {
                T.Add(run, q - run, attribute);
                T.Add(q, 1, aSymbol);
                run = q + 1;
            }
            ++q;
        }
        const int stop = q < To ? q + 1 : To;
        T.Add(run, stop - run, attribute);
        if (q < To) {
            st = xsTag;
            ns = false;
        } else {
            st = Quote == '"' ? xsValueDq : xsValueSq;
        }
        return stop;
    };

    while (P < To) {
        switch (st) {
        case xsComment:
            P = until(P, P, "-->", aComment, xsComment);
            break;
        case xsCData:
            P = until(P, P, "]]>", aCDATA, xsCData);
            break;
        case xsPI:
            P = until(P, P, "?>", aProcessingInstruction, xsPI);
            break;
        case xsValueDq:
            P = value(P, P, '"');
            break;
        case xsValueSq:
            P = value(P, P, '\'');
            break;
        case xsDocType:
        case xsSubset: {
            // The declaration runs to ">" outside its [ ] part.
            int q = P;
            while (q < To) {
                if (S[q] == '[')
                    st = xsSubset;
                else if (S[q] == ']')
                    st = xsDocType;
                else if (S[q] == '>' && st == xsDocType)
                    break;
                ++q;
            }
            const int stop = q < To ? q + 1 : To;
            T.Add(P, stop - P, aDocType);
            P = stop;
            if (q < To) st = xsText;
            break;
        }
        case xsText: {
            int q = P;
            while (q < To && S[q] != '<' && S[q] != '&')
                ++q;
            T.Add(P, q - P, aText);
            P = q;
            if (P >= To) break;
            if (S[P] == '&') {
                const int end = entityEnd(S, P, To);
                T.Add(P, end > 0 ? end - P : 1, end > 0 ? aEntityRef : aText);
                P = end > 0 ? end : P + 1;
            } else if (StartsWith(S, P, To, "<!--")) {
                P = until(P, P + 4, "-->", aComment, xsComment);
            } else if (StartsWith(S, P, To, "<![CDATA[")) {
                P = until(P, P + 9, "]]>", aCDATA, xsCData);
            } else if (StartsWith(S, P, To, "<?")) {
                P = until(P, P + 2, "?>", aProcessingInstruction, xsPI);
            } else if (StartsWith(S, P, To, "<!")) {
                st = xsDocType;
            } else if (P + 1 < To && S[P + 1] == '/') {
                T.Add(P, 1, aSymbol);
                T.Add(P + 1, 1, aSymbol);
                P += 2;
                st = xsTagOpen;
            } else {
                T.Add(P++, 1, aSymbol);
                st = xsTagOpen;
            }
            break;
        }
        case xsTagOpen: {
            int q = P;
            while (q < To && isNameChar(S[q]))
                ++q;
            T.Add(P, q - P, aElement);
            P = q;
            st = xsTag;
            break;
        }
        case xsTag:
        case xsEquals: {
            const char c = S[P];
            if (IsSpace(c)) {
                P = SkipSpace(S, P, To);
            } else if (c == '>') {
                T.Add(P++, 1, aSymbol);
                st = xsText;
                ns = false;
            } else if (c == '/' && P + 1 < To && S[P + 1] == '>') {
                T.Add(P, 1, aSymbol);
                T.Add(P + 1, 1, aSymbol);
                P += 2;
                st = xsText;
                ns = false;
            } else if (c == '=') {
                T.Add(P++, 1, aSymbol);
                st = xsEquals;
            } else if (c == '"' || c == '\'') {
                P = value(P, P + 1, c);
            } else if (c == '<') {
                st = xsText; // broken markup
            } else if (isNameChar(c)) {
                int q = P;
                while (q < To && isNameChar(S[q]))
                    ++q;
                ns = StartsWith(S, P, To, "xmlns") && (q - P == 5 || S[P + 5] == ':');
                T.Add(P, q - P, ns ? aNamespaceAttribute : aAttribute);
                P = q;
                st = xsTag;
            } else {
                T.Add(P++, 1, aSymbol);
            }
            break;
        }
        default:
            st = xsText;
        }
    }
    return st | (ns ? namespaceBit : 0);
}
