#pragma once
// The combined highlighter: a default highlighter for the text outside any embedded block and a list
// of schemes, each a start and an end regular expression with the highlighter for the text between.
// Per line: while no scheme is open the schemes are tried in list order, and the first whose start
// expression matches anywhere in the rest of the line opens there (a later scheme is not tried even
// when its start lies earlier); while a scheme is open its end expression is searched in the rest
// of the line, and a block without end continues on the next lines. The matched start and end texts
// are drawn in the scheme's MarkerAttri.

#include "view/highlighters/SynHighlighter.h"

#include <QByteArray>
#include <QRegularExpression>

class TScheme {
public:
    QString SchemeName;
    QString StartExpr;
    QString EndExpr;
    bool CaseSensitive = false;
    TSynCustomHighlighter* Highlighter = nullptr; // not owned; none leaves the block plain
    TSynHighlighterAttributes MarkerAttri{QStringLiteral("MarkerAttri"), TTokenKind::Other};

private:
    friend class TSynMultiSyn;
    QRegularExpression FStart, FEnd;
    // Literal text every match begins with (lower case when letter case is ignored): lines without it
    // never reach the regular expression engine. An expression that is nothing but such text is
    // matched without the engine at all.
    QByteArray FStartPrefix, FEndPrefix;
    bool FStartLiteral = false, FEndLiteral = false;
    int FAttributeBase = 0;
    int FMarkerIndex = 0;
};

class TSynMultiSyn : public TSynCustomHighlighter {
public:
    explicit TSynMultiSyn(QString Name);
    ~TSynMultiSyn() override;

    TSynCustomHighlighter* DefaultHighlighter() const { return FDefaultHighlighter; }
    void SetDefaultHighlighter(TSynCustomHighlighter* Highlighter);
    QString DefaultLanguageName;

    // Appends a scheme (expressions as the regular expression engine reads them).
    TScheme* AddScheme(const QString& SchemeName, const QString& StartExpr, const QString& EndExpr,
                       TSynCustomHighlighter* Highlighter, TColor MarkerForeground,
                       bool CaseSensitive = false);
    int SchemeCount() const { return int(FSchemes.size()); }
    TScheme* Scheme(int Index) const { return FSchemes[std::size_t(Index)].get(); }

    TSynRange Tokenize(const char* Line, int From, int To, TSynRange State,
                       TSynTokens& Tokens) const override;

    // The state packs the open scheme, the state of its highlighter and that of the default one.
    static TSynRange PackState(int OpenScheme, TSynRange Inner, TSynRange Outer);
    static int OpenScheme(TSynRange State) { return int(State >> 28) - 1; } // -1: none

    // The literal text that every match of a regular expression begins with ("" when unknown);
    // Whole tells whether the expression is that text and nothing more.
    static QByteArray LiteralPrefix(const QString& Expression, bool CaseSensitive, bool* Whole = nullptr);

private:
    struct TMatch {
        int Start = 0;
        int End = 0;
    };
    class TLine;
    void rebuild();

    TSynCustomHighlighter* FDefaultHighlighter = nullptr;
    int FDefaultBase = 0;
    std::vector<std::unique_ptr<TScheme>> FSchemes;
};
