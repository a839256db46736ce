#pragma once
// One tokenizer per language. The public attribute pointers carry the property names that the
// configuration and scripts know (CommentAttri, KeyAttri, ...); each constructor sets the language's
// own defaults.

#include "view/highlighters/SynHighlighter.h"

using TAttr = TSynHighlighterAttributes*;

// What every tokenizer declares: its constructor, with the component name it gets by default, and
// Tokenize.
#define VX_TOKENIZER(Class, DefaultName)                                                                     \
public:                                                                                                      \
    explicit Class(QString Name = QStringLiteral(DefaultName));                                              \
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State, TSynTokens& Tokens)              \
        const override;

// The attributes that the programming languages share, numbered first in each of them.
namespace SynCode {
inline constexpr int aComment = 0, aIdentifier = 1, aKey = 2, aNumber = 3, aString = 4, aSymbol = 5,
                     aFirstOwn = 6;
}

class TSynCodeHighlighter : public TSynCustomHighlighter {
public:
    TAttr CommentAttri, IdentifierAttri, KeyAttri, NumberAttri, StringAttri, SymbolAttri;
    // The language's reserved words (completion offers them).
    const TKeywordTable& Keywords() const { return FKeywords; }

protected:
    // Keywords: the language's reserved words, looked up with the value 1.
    TSynCodeHighlighter(QString Name, QString LanguageName, bool CaseSensitive, const char* Keywords);
    TKeywordTable FKeywords;
};

class TSynHTMLSyn : public TSynCustomHighlighter {
    VX_TOKENIZER(TSynHTMLSyn, "SynHTML")
    TAttr AndAttri, CommentAttri, IdentifierAttri, KeyAttri, SymbolAttri, TextAttri, UndefKeyAttri,
        ValueAttri;

private:
    TKeywordTable FTags{false};
};

class TSynCssSyn : public TSynCustomHighlighter {
    VX_TOKENIZER(TSynCssSyn, "SynCss")
    TAttr AtRuleAttri, CommentAttri, KeyAttri, NumberAttri, SelectorAttri, StringAttri, SymbolAttri,
        UndefPropertyAttri, ValueAttri;
    // The property names it knows (completion offers them).
    const TKeywordTable& Properties() const { return FProperties; }

private:
    TKeywordTable FProperties{false};
    TKeywordTable FBlockRules{false};
};

class TSynJScriptSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynJScriptSyn, "SynJs")
    TAttr EventAttri, NonReservedKeyAttri;
};

class TSynVBScriptSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynVBScriptSyn, "SynVbs")
};

class TSynPHPSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynPHPSyn, "SynPhp")
    TAttr VariableAttri;
};

class TSynPasSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynPasSyn, "SynPas")
    TAttr AsmAttri, CharAttri, DirectiveAttri, FloatAttri, HexAttri;
};

class TSynIniSyn : public TSynCustomHighlighter {
    VX_TOKENIZER(TSynIniSyn, "SynIni")
    TAttr CommentAttri, KeyAttri, NumberAttri, SectionAttri, StringAttri, SymbolAttri, TextAttri;
};

class TSynJavaSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynJavaSyn, "SynJava")
    TAttr AnnotationAttri, DocumentAttri;
};

class TSynXMLSyn : public TSynCustomHighlighter {
    VX_TOKENIZER(TSynXMLSyn, "SynXml")
    TAttr AttributeAttri, AttributeValueAttri, CDATAAttri, CommentAttri, DocTypeAttri, ElementAttri,
        EntityRefAttri, NamespaceAttributeAttri, NamespaceAttributeValueAttri, ProcessingInstructionAttri,
        SymbolAttri, TextAttri;
    // Braces inside attribute values ("{...}", attribute value templates) as symbols of their own.
    bool WantBracesParsed = true;
};

class TSynBatSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynBatSyn, "SynBat")
    TAttr LabelAttri, VariableAttri;
};

class TSynUNIXShellScriptSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynUNIXShellScriptSyn, "SynSh")
    TAttr SecondKeyAttri, VarAttri;
};

class TSynAsmSyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynAsmSyn, "SynAsm")
    TAttr DirectiveAttri, RegisterAttri;
};

class TSynDfmSyn : public TSynCustomHighlighter {
    VX_TOKENIZER(TSynDfmSyn, "SynDfm")
    TAttr IdentifierAttri, KeyAttri, NumberAttri, StringAttri, SymbolAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynTeXSyn : public TSynCustomHighlighter {
    VX_TOKENIZER(TSynTeXSyn, "SynTex")
    TAttr BraceAttri, BracketAttri, CommentAttri, ControlSequenceAttri, MathmodeAttri, TextAttri;
};

class TSynRubySyn : public TSynCodeHighlighter {
    VX_TOKENIZER(TSynRubySyn, "SynRuby")
    TAttr AtomAttri, VariableAttri;
};
