#pragma once
// One tokenizer per language. The public attribute pointers carry the property names that the
// configuration and scripts know (CommentAttri, KeyAttri, ...); each constructor sets the language's
// own defaults.

#include "view/highlighters/SynHighlighter.h"

using TAttr = TSynHighlighterAttributes*;

class TSynHTMLSyn : public TSynCustomHighlighter {
public:
    explicit TSynHTMLSyn(QString Name = QStringLiteral("SynHTML"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr AndAttri, CommentAttri, IdentifierAttri, KeyAttri, SymbolAttri, TextAttri, UndefKeyAttri,
        ValueAttri;

private:
    TKeywordTable FTags{false};
};

class TSynCssSyn : public TSynCustomHighlighter {
public:
    explicit TSynCssSyn(QString Name = QStringLiteral("SynCss"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr AtRuleAttri, CommentAttri, KeyAttri, NumberAttri, SelectorAttri, StringAttri, SymbolAttri,
        UndefPropertyAttri, ValueAttri;

private:
    TKeywordTable FProperties{false};
    TKeywordTable FBlockRules{false};
};

class TSynJScriptSyn : public TSynCustomHighlighter {
public:
    explicit TSynJScriptSyn(QString Name = QStringLiteral("SynJs"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, EventAttri, IdentifierAttri, KeyAttri, NonReservedKeyAttri, NumberAttri, StringAttri,
        SymbolAttri;

private:
    TKeywordTable FWords{true};
};

class TSynVBScriptSyn : public TSynCustomHighlighter {
public:
    explicit TSynVBScriptSyn(QString Name = QStringLiteral("SynVbs"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, IdentifierAttri, KeyAttri, NumberAttri, StringAttri, SymbolAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynPHPSyn : public TSynCustomHighlighter {
public:
    explicit TSynPHPSyn(QString Name = QStringLiteral("SynPhp"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, IdentifierAttri, KeyAttri, NumberAttri, StringAttri, SymbolAttri, VariableAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynPasSyn : public TSynCustomHighlighter {
public:
    explicit TSynPasSyn(QString Name = QStringLiteral("SynPas"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr AsmAttri, CharAttri, CommentAttri, DirectiveAttri, FloatAttri, HexAttri, IdentifierAttri, KeyAttri,
        NumberAttri, StringAttri, SymbolAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynIniSyn : public TSynCustomHighlighter {
public:
    explicit TSynIniSyn(QString Name = QStringLiteral("SynIni"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, KeyAttri, NumberAttri, SectionAttri, StringAttri, SymbolAttri, TextAttri;
};

class TSynJavaSyn : public TSynCustomHighlighter {
public:
    explicit TSynJavaSyn(QString Name = QStringLiteral("SynJava"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr AnnotationAttri, CommentAttri, DocumentAttri, IdentifierAttri, KeyAttri, NumberAttri, StringAttri,
        SymbolAttri;

private:
    TKeywordTable FKeywords{true};
};

class TSynXMLSyn : public TSynCustomHighlighter {
public:
    explicit TSynXMLSyn(QString Name = QStringLiteral("SynXml"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr AttributeAttri, AttributeValueAttri, CDATAAttri, CommentAttri, DocTypeAttri, ElementAttri,
        EntityRefAttri, NamespaceAttributeAttri, NamespaceAttributeValueAttri, ProcessingInstructionAttri,
        SymbolAttri, TextAttri;
    // Braces inside attribute values ("{...}", attribute value templates) as symbols of their own.
    bool WantBracesParsed = true;
};

class TSynBatSyn : public TSynCustomHighlighter {
public:
    explicit TSynBatSyn(QString Name = QStringLiteral("SynBat"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, IdentifierAttri, KeyAttri, LabelAttri, NumberAttri, StringAttri, SymbolAttri,
        VariableAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynUNIXShellScriptSyn : public TSynCustomHighlighter {
public:
    explicit TSynUNIXShellScriptSyn(QString Name = QStringLiteral("SynSh"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, IdentifierAttri, KeyAttri, NumberAttri, SecondKeyAttri, StringAttri, SymbolAttri,
        VarAttri;

private:
    TKeywordTable FKeywords{true};
};

class TSynAsmSyn : public TSynCustomHighlighter {
public:
    explicit TSynAsmSyn(QString Name = QStringLiteral("SynAsm"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr CommentAttri, DirectiveAttri, IdentifierAttri, KeyAttri, NumberAttri, RegisterAttri, StringAttri,
        SymbolAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynDfmSyn : public TSynCustomHighlighter {
public:
    explicit TSynDfmSyn(QString Name = QStringLiteral("SynDfm"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr IdentifierAttri, KeyAttri, NumberAttri, StringAttri, SymbolAttri;

private:
    TKeywordTable FKeywords{false};
};

class TSynTeXSyn : public TSynCustomHighlighter {
public:
    explicit TSynTeXSyn(QString Name = QStringLiteral("SynTex"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr BraceAttri, BracketAttri, CommentAttri, ControlSequenceAttri, MathmodeAttri, TextAttri;
};

class TSynRubySyn : public TSynCustomHighlighter {
public:
    explicit TSynRubySyn(QString Name = QStringLiteral("SynRuby"));
    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;
    TAttr AtomAttri, CommentAttri, IdentifierAttri, KeyAttri, NumberAttri, StringAttri, SymbolAttri,
        VariableAttri;

private:
    TKeywordTable FKeywords{true};
};
