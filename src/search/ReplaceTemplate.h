#pragma once
// The text that replaces an occurrence. For a plain search it is the replacement text as it is. For a
// regular expression it is a template:
//   $0, $&        the whole match
//   $1 … $99      a group (two digits only when that group exists: "$10" with one group is $1 and 0)
//   ${name}, ${12} a group by name or number
//   $$            a dollar sign
//   \r \n \t      CR, LF, tab, and \b or \\ a backslash, as in the plain search's edits
//   \u \l         the next character in upper or lower case
//   \U … \E, \L … \E  everything up to \E (or the end) in upper or lower case
// Any other backslash or dollar sign stays as typed.

#include "search/SearchPattern.h"

#include <QByteArray>
#include <QString>
#include <vector>

class TReplaceTemplate {
public:
    // Raises ERegexError "Fehler im Ersetzungstext an Stelle N: …" for a group that does not exist.
    TReplaceTemplate(const QString& Text, const TSearchPattern& Pattern);

    // The same text for every occurrence (no group, no case conversion).
    bool IsConstant() const { return FConstant; }
    const QByteArray& ConstantText() const { return FText; }

    // Appends the replacement for Match, an occurrence in Text, to Out (UTF-8).
    void Append(QByteArrayView Text, const TSearchPattern::TMatch& Match, QByteArray& Out) const;
    QByteArray Expand(QByteArrayView Text, const TSearchPattern::TMatch& Match) const;

private:
    enum TKind { tkText, tkGroup, tkUpper, tkLower, tkEnd, tkUpperNext, tkLowerNext };
    struct TPiece {
        TKind Kind;
        qsizetype Offset = 0; // tkText: where its bytes are in FText
        qsizetype Length = 0;
        int Group = 0;
    };
    std::vector<TPiece> FPieces;
    QByteArray FText;
    bool FConstant = true;
    bool FCaseConversion = false;
};
