#pragma once
// Every highlighter of the program, created, named and configured in one place, and the syntax
// registry: caption, highlighter and file endings of every entry of the syntax menu, in menu order.

#include "view/highlighters/SynHighlighters.h"
#include "view/highlighters/SynMultiSyn.h"

#include <QStringList>

struct TSyntaxEntry {
    QString Caption;                    // menu caption; "&&" stands for one "&"
    TSynCustomHighlighter* Highlighter; // nullptr for "keine Syntax"
    QStringList Endings;                // with their leading dot
};

class THighlighterSet {
public:
    THighlighterSet();
    ~THighlighterSet();
    THighlighterSet(const THighlighterSet&) = delete;
    THighlighterSet& operator=(const THighlighterSet&) = delete;

    // The syntax menu, first entry "keine Syntax".
    const std::vector<TSyntaxEntry>& Entries() const { return FEntries; }
    // Every highlighter, also those that serve only inside the combined ones, in creation order.
    const std::vector<TSynCustomHighlighter*>& Highlighters() const { return FHighlighters; }
    // By component name ("SynCss"); nullptr when there is none of that name.
    TSynCustomHighlighter* ByName(const QString& Name) const;

    TSynCssSyn* SynCss;
    TSynHTMLSyn* SynHTML;
    TSynJScriptSyn* SynJs;
    TSynVBScriptSyn* SynVbs;
    TSynPHPSyn* SynPhp;
    TSynMultiSyn* SynHtmlMulti;
    TSynPasSyn* SynPas;
    TSynIniSyn* SynIni;
    TSynJavaSyn* SynJava;
    TSynXMLSyn* SynXml;
    TSynBatSyn* SynBat;
    TSynUNIXShellScriptSyn* SynSh;
    TSynAsmSyn* SynAsm;
    TSynDfmSyn* SynDfm;
    TSynTeXSyn* SynTex;
    TSynRubySyn* SynRuby;
    TSynMultiSyn* SynHtmlErbMulti;
    TSynMultiSyn* SynJsErbMulti;

private:
    template <class T> T* create(T* Highlighter) {
        FOwned.emplace_back(Highlighter);
        FHighlighters.push_back(Highlighter);
        return Highlighter;
    }
    std::vector<std::unique_ptr<TSynCustomHighlighter>> FOwned;
    std::vector<TSynCustomHighlighter*> FHighlighters;
    std::vector<TSyntaxEntry> FEntries;
};
