#pragma once
// Regular expressions in Perl syntax (PCRE2, UTF mode, compiled to machine code where the system
// allows) on UTF-8 text that stays where it is. "^" and "$" work per line, and a line ends at CR LF,
// a lone CR or a lone LF alike; "." stops at line breaks unless the pattern says "(?s)". The case
// option and whole words (delimited by anything but the ASCII letters and digits, as in the plain
// search) combine with the pattern.
//
// A compiled matcher may be used by several threads at once: each thread keeps its own scratch.

#include "ui/Exceptions.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

// A pattern or a replacement text that cannot be used, or a match that the engine gave up. The
// message is German and, for a bad text, names the position (1-based, in characters).
class ERegexError : public Exception {
    using Exception::Exception;
};

class TRegexMatcher {
public:
    // Raises ERegexError "Fehler im regulären Ausdruck an Stelle N: <reason>".
    TRegexMatcher(const QString& Pattern, bool CaseSensitive, bool WholeWords);
    ~TRegexMatcher();
    TRegexMatcher(const TRegexMatcher&) = delete;
    TRegexMatcher& operator=(const TRegexMatcher&) = delete;

    int GroupCount() const;
    // The number of the group of that name; -1 when there is none (or the name is not unique).
    int GroupNumber(QByteArrayView Name) const;
    // Whether the pattern may take in a CR or an LF. When it cannot, it finds the same in a text
    // whatever line-break style the text has (lines end alike for "^", "$" and ".").
    bool MayMatchLineBreak() const { return FMayMatchLineBreak; }
    // Whether the pattern finds the same in the bytes of a code page 1252 file as in its text (see
    // PatternFindsAsciiOnly).
    bool FindsAsciiOnly() const { return FAsciiOnly; }
    // How many characters before a match's start the pattern may look at (look-behinds, \b, "^").
    int LookBehind() const { return FLookBehind; }

    // Searches the part [From, To) of Text, the whole text: what lies before From is seen by
    // look-behinds, "^" and whole words, and the character at To by "$" and whole words. Groups gets
    // start and end of the match and of each group (byte offsets in Text, -1 for a group that took no
    // part). An empty match at a line break between CR and LF is never given.
    //
    // FindFirst: the match that starts first; with NotEmptyAtFrom an empty match at From does not
    // count (the one just found, when searching on).
    bool FindFirst(QByteArrayView Text, qint64 From, qint64 To, bool NotEmptyAtFrom,
                   std::vector<qint64>& Groups) const;
    // FindLast: the match that starts last; with NotEmptyAtTo an empty match at To does not count.
    bool FindLast(QByteArrayView Text, qint64 From, qint64 To, bool NotEmptyAtTo,
                  std::vector<qint64>& Groups) const;

private:
    struct TCode;
    // One attempt: the leftmost match starting at Start or later that lies within [0, To); false when
    // there is none.
    bool exec(QByteArrayView Text, qint64 Start, qint64 To, bool NotEmptyAtStart,
              std::vector<qint64>& Groups) const;
    // Whether a match found by exec is one to give: not an empty one between CR and LF, and (where the
    // pattern could not be wrapped) with word delimiters around it.
    bool acceptable(QByteArrayView Text, qint64 To, qint64 Start, qint64 End) const;

    std::unique_ptr<TCode> FCode;
    bool FMayMatchLineBreak = true;
    int FLookBehind = 1;
    bool FAsciiOnly = false;
    bool FWholeWords = false;
    bool FWrapped = false; // the word delimiters are part of the compiled pattern
};

// A pattern that finds Text itself: the characters that mean something in a pattern are quoted, line
// breaks and tabs written as \r, \n and \t.
QString QuotePattern(const QString& Text);
// Whether a pattern in Perl syntax (as UTF-8) may take in a CR or an LF; errs on the side of yes.
bool PatternMayMatchLineBreak(QByteArrayView Pattern);
// Whether a pattern, in a text of code page 1252 characters, matches ASCII characters only and looks at
// nothing beyond them (in UTF-8, \d may still match other digits): ASCII literals,
// classes of ASCII characters, digits, anchors, groups and repetitions, but no ".", "\w", "\s",
// "\b" or negated class, which would see letters such as "ä". Such a pattern finds the same in the
// bytes of a code page 1252 file as in its text. Errs on the side of no.
bool PatternFindsAsciiOnly(QByteArrayView Pattern);
