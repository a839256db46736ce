#pragma once
// Which words of a document are natural language, and the language a page declares. Text of HTML
// and XML pages, the alt and title values of their tags, comments of every syntax, strings when
// asked for, plain text whole. Entities (&auml;, &#228;) read as their characters. No widgets: the
// spell checker's worker runs this on a copy of the text.

#include "view/highlighters/SynHighlighter.h"

#include <QByteArrayView>
#include <QString>
#include <vector>

struct TSpellWord {
    int Start;    // byte offset in the line
    int Length;   // bytes, entities included
    QString Text; // as checked: entities read as their characters
};

class TSpellScanner {
public:
    // Highlighter nullptr: plain text, every line natural language. Strings: string literals of
    // code count as natural language, too.
    TSpellScanner(const TSynCustomHighlighter* Highlighter, bool Strings);

    // The words of one line (UTF-8, Length bytes, no line break); State is the highlighter's state at
    // the line's start and becomes the one at its end.
    void ScanLine(const char* Line, int Length, TSynRange& State, std::vector<TSpellWord>& Words);

private:
    enum TRole : unsigned char { rCode, rText, rName, rValue, rString };
    void addRun(const char* Line, int From, int To, std::vector<TSpellWord>& Words) const;

    const TSynCustomHighlighter* FHighlighter;
    std::vector<TRole> FRoles; // by attribute index
    TSynTokens FTokens;
    QByteArray FAttributeName; // the attribute whose value comes next, lower case
};

// The text with its entities read as their characters, and for every character of the result the
// byte offset in Text where it starts (one more entry: Text's length).
QString DecodeEntities(QByteArrayView Text, std::vector<int>* Offsets = nullptr);

// The language of <html lang="…"> (or xml:lang) in the first part of a page, lower case ("de-at");
// empty when the page names none.
QString PageLanguage(QByteArrayView Head);

// Folders with Hunspell dictionaries: $DICPATH (separated by colons) when set, else the system's.
QStringList DictionaryFolders();
// The dictionary for a language ("de", "de-ch", "en"): its file name without ending ("de_DE"), the
// region's when there is one, else the language's usual one; empty when none is installed.
QString DictionaryFor(const QString& Language, const QStringList& Folders);
