#pragma once
// What a search looks for, whichever way it is written: a plain search text (TTextMatcher) or a
// regular expression (TRegexMatcher), each with the case and whole-word options. The search manager
// and the search in files use this one interface and switch by the option alone.
//
// Positions are byte offsets in UTF-8 text that stays where it is. A pattern may be shared by
// several threads.

#include "search/RegexMatcher.h"
#include "search/SearchEngine.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

struct TPatternSpec {
    // Plain: the search text itself (no escape sequences). Regular expression: the pattern as typed.
    QString Text;
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool RegularExpression = false;
    bool operator==(const TPatternSpec&) const = default;
};

class TSearchPattern {
public:
    // One occurrence: start and end of the whole match, then of each group of a regular expression
    // (-1 for a group that took no part).
    struct TMatch {
        std::vector<qint64> Groups;
        bool Found() const { return !Groups.empty() && Groups[0] >= 0; }
        qint64 Start() const { return Groups[0]; }
        qint64 End() const { return Groups[1]; }
    };

    // Raises ERegexError for a regular expression that cannot be used.
    explicit TSearchPattern(const TPatternSpec& Spec);

    const TPatternSpec& Spec() const { return FSpec; }
    bool IsEmpty() const { return FSpec.Text.isEmpty(); }
    bool IsRegularExpression() const { return FSpec.RegularExpression; }
    // Groups of a regular expression (0 for a plain text), and the number of a named group (-1: none).
    int GroupCount() const;
    int GroupNumber(QByteArrayView Name) const;
    // Whether an occurrence may hold a CR or an LF. When not, a text finds the same whatever its line
    // breaks are.
    bool MayMatchLineBreak() const { return FMayMatchLineBreak; }
    // Whether an occurrence in a code page 1252 text is made of ASCII characters only, takes in no
    // line break and depends on nothing beyond ASCII: a plain text of ASCII characters, or a regular
    // expression of ASCII literals and classes (no ".", "\w", "\b" …). Such a pattern finds the same
    // at the same bytes in code page 1252 as in UTF-8, so a file can be searched before its encoding
    // is known. (Searching the bytes, a UTF-8 character such as the dotless i may match an ASCII
    // letter ignoring case, and PCRE2 may read code page 1252 bytes as such a character; in code
    // page 1252 an occurrence that holds a byte of 0x80 or above therefore does not count.)
    bool FindsAsciiOnly() const { return FAsciiOnly; }
    // How many characters before From a search may look at: a part of a longer text given with that
    // many characters before it finds what the whole text would.
    int LookBehind() const { return FRegex ? FRegex->LookBehind() : 1; }

    // Searches the part [From, To) of Text, the whole text; whole words and the assertions of a
    // regular expression see what lies around it. FindFirst: the occurrence that starts first;
    // FindLast: the one that starts last (for a plain text: the last one that ends within the part).
    // NotEmpty...: an empty occurrence right at From (at To) does not count, so that searching on
    // from an empty occurrence moves on.
    bool FindFirst(QByteArrayView Text, qint64 From, qint64 To, TMatch& Out,
                   bool NotEmptyAtFrom = false) const;
    bool FindLast(QByteArrayView Text, qint64 From, qint64 To, TMatch& Out, bool NotEmptyAtTo = false) const;

    // Every occurrence in [From, To), first to last, as replacing all of them takes them: none
    // overlaps the one before, and after an empty one the next may not be empty at the same place.
    // Visit answers whether to go on.
    void ForEachMatch(QByteArrayView Text, qint64 From, qint64 To,
                      const std::function<bool(const TMatch&)>& Visit) const;

private:
    TPatternSpec FSpec;
    TTextMatcher FPlain;
    std::unique_ptr<TRegexMatcher> FRegex;
    bool FMayMatchLineBreak = false;
    bool FAsciiOnly = false;
};
