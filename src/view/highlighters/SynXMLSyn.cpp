/*
 * Tokenizes one line of XML with a small state machine. The low four bits of the range hold where
 * the line ended: text, inside a tag, an attribute value, a comment, CDATA, a processing
 * instruction or a document type. Bit 16 remembers that an unfinished value belongs to an xmlns
 * attribute. Each loop pass emits tokens for the current state and switches state at delimiters.
 * The until and value lambdas handle constructs that may stop at the line end.
 */
#include "view/highlighters/SynHighlighters.h"

#include "view/highlighters/Scanner.h"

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
// Kept above stateMask, so an open double-quoted xmlns value is stored as 3 | 16 = 19.
constexpr TSynRange namespaceBit = 16; // the value being read belongs to an xmlns attribute

bool isNameChar(char C) {
    return IsWord(C) || C == '-' || C == '.' || C == ':';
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
    TScanner scan(S, P, To, T);
    TSynRange st = State & stateMask;
    bool ns = State & namespaceBit;
    // A state beyond the known ones falls back to text.
    if (st > xsTagOpen) st = xsText;

    // A construct whose opening lies before P + Skip and that ends with Close; st is Open while it runs on.
    auto until = [&](int Skip, const char* Close, int Attribute, TSynRange Open) {
        // A closed construct returns to text; Open stays set when the closing mark is not on this
        // line.
        st = scan.EmitUntil(Skip, Close, Attribute) ? xsText : Open;
    };
    // An attribute value whose opening quote lies before P + Skip, to its closing quote.
    auto value = [&](int Skip, char Quote) {
        const int attribute = ns ? aNamespaceAttributeValue : aAttributeValue;
        int q = scan.P + Skip;
        while (q < To && S[q] != Quote) {
            // With WantBracesParsed, the value text before each "{" or "}" is emitted first, then
            // the brace as a symbol.
            if (WantBracesParsed && (S[q] == '{' || S[q] == '}')) {
                scan.Emit(q, attribute);
                scan.EmitChar(aSymbol);
            }
            ++q;
        }
        scan.Emit(q < To ? q + 1 : To, attribute);
        // A closed value returns to the tag; an unclosed one keeps its quote kind for the next
        // line.
        st = q < To ? xsTag : Quote == '"' ? xsValueDq : xsValueSq;
        // The namespace flag survives only while the value stays open.
        ns = ns && q >= To;
    };

    while (scan.More()) {
        const char c = scan.At();
        switch (st) {
        case xsComment:
            until(0, "-->", aComment, xsComment);
            break;
        case xsCData:
            until(0, "]]>", aCDATA, xsCData);
            break;
        case xsPI:
            until(0, "?>", aProcessingInstruction, xsPI);
            break;
        case xsValueDq:
        case xsValueSq:
            value(0, st == xsValueDq ? '"' : '\'');
            break;
        case xsDocType:
        case xsSubset: {
            // The declaration runs to ">" outside its [ ] part.
            int q = scan.P;
            // "[" enters the internal subset and "]" leaves it, so a ">" inside the subset does
            // not end the declaration.
            for (; q < To && !(S[q] == '>' && st == xsDocType); ++q)
                if (S[q] == '[' || S[q] == ']') st = S[q] == '[' ? xsSubset : xsDocType;
            scan.Emit(q < To ? q + 1 : To, aDocType);
            if (q < To) st = xsText;
            break;
        }
        case xsText: {
            if (scan.EmitMarkupText(aText, aEntityRef)) break;
            if (scan.Is("<!--")) {
                until(4, "-->", aComment, xsComment);
            } else if (scan.Is("<![CDATA[")) {
                until(9, "]]>", aCDATA, xsCData);
            } else if (scan.Is("<?")) {
                until(2, "?>", aProcessingInstruction, xsPI);
            } else if (scan.Is("<!")) {
                // Nothing is emitted yet: the next pass emits the declaration from its "<" in the
                // document type state.
                st = xsDocType;
            } else {
                scan.EmitTagStart(aSymbol);
                // The element name is read in the next pass.
                st = xsTagOpen;
            }
            break;
        }
        case xsTagOpen: {
            int q = scan.P;
            while (q < To && isNameChar(S[q]))
                ++q;
            scan.Emit(q, aElement);
            st = xsTag;
            break;
        }
        default: // inside a tag
            if (scan.SkipBlanks()) break;
            if (scan.EmitTagEnd(aSymbol)) {
                st = xsText;
                // A finished tag clears the namespace flag.
                ns = false;
            } else if (c == '=') {
                scan.EmitChar(aSymbol);
                // xsEquals is handled by this same default branch as xsTag.
                st = xsEquals;
            } else if (c == '"' || c == '\'') {
                value(1, c);
            } else if (c == '<') {
                // The "<" is not consumed, so the next pass reads it as a new tag in text.
                st = xsText; // broken markup
            } else if (isNameChar(c)) {
                int q = scan.P;
                while (q < To && isNameChar(S[q]))
                    ++q;
                // Only "xmlns" itself or an "xmlns:" prefix counts, so "xmlnsx" is an ordinary
                // attribute.
                ns = scan.Is("xmlns") && (q - scan.P == 5 || S[scan.P + 5] == ':');
                scan.Emit(q, ns ? aNamespaceAttribute : aAttribute);
                st = xsTag;
            } else {
                scan.EmitChar(aSymbol);
            }
        }
    }
    return st | (ns ? namespaceBit : 0);
}
