/*
 * Hides either a plain matcher or a regular-expression matcher behind one search interface, chosen
 * by the spec's RegularExpression flag, and gives matches as byte offsets into the whole text. The
 * constructor also derives from the pattern whether a match may hold a line break and whether it
 * finds ASCII only. FindFirst and FindLast clear the result and delegate to the chosen matcher.
 * ForEachMatch repeats FindFirst to walk through the matches that do not overlap.
 */
#include "search/SearchPattern.h"

#include <algorithm>

namespace {
// The span of the plain matcher: the bytes of the part and the one just outside on either side.
TTextMatcher::TSpan spanOf(QByteArrayView Text, qint64 From, qint64 To) {
    // Before and After are -1 at the ends of the whole text, so the whole-word check treats those
    // ends as non-word.
    return {Text.data() + From, To - From, From > 0 ? static_cast<unsigned char>(Text[From - 1]) : -1,
            To < Text.size() ? static_cast<unsigned char>(Text[To]) : -1};
}
} // namespace

TSearchPattern::TSearchPattern(const TPatternSpec& Spec) : FSpec(Spec) {
    if (Spec.RegularExpression) {
        // An empty regular expression creates no matcher, and IsEmpty then makes every search
        // return false.
        if (!Spec.Text.isEmpty()) {
            FRegex = std::make_unique<TRegexMatcher>(Spec.Text, Spec.CaseSensitive, Spec.WholeWords);
            FMayMatchLineBreak = FRegex->MayMatchLineBreak();
            FAsciiOnly = FRegex->FindsAsciiOnly() && !FMayMatchLineBreak;
        }
        return;
    }
    FPlain = TTextMatcher(Spec.Text, Spec.CaseSensitive, Spec.WholeWords);
    // A plain text can match a line break exactly when it holds a CR or an LF.
    FMayMatchLineBreak = Spec.Text.contains(QLatin1Char('\r')) || Spec.Text.contains(QLatin1Char('\n'));
    FAsciiOnly =
        !Spec.Text.isEmpty() && !FMayMatchLineBreak &&
        std::all_of(Spec.Text.cbegin(), Spec.Text.cend(), [](QChar C) { return C.unicode() < 0x80; });
}

int TSearchPattern::GroupCount() const {
    return FRegex ? FRegex->GroupCount() : 0;
}

int TSearchPattern::GroupNumber(QByteArrayView Name) const {
    return FRegex ? FRegex->GroupNumber(Name) : -1;
}

bool TSearchPattern::FindFirst(QByteArrayView Text, qint64 From, qint64 To, TMatch& Out,
                               bool NotEmptyAtFrom) const {
    Out.Groups.clear();
    if (IsEmpty() || From > To) return false;
    if (FRegex) return FRegex->FindFirst(Text, From, To, NotEmptyAtFrom, Out.Groups);
    const TTextMatcher::TMatch hit = FPlain.FindFirst(spanOf(Text, From, To));
    if (!hit.Found()) return false;
    // The plain matcher gives offsets relative to the span, so From is added. A plain match has
    // only the pair for the whole match.
    Out.Groups = {From + hit.Start, From + hit.Start + hit.Length};
    return true;
}

bool TSearchPattern::FindLast(QByteArrayView Text, qint64 From, qint64 To, TMatch& Out,
                              bool NotEmptyAtTo) const {
    Out.Groups.clear();
    if (IsEmpty() || From > To) return false;
    if (FRegex) return FRegex->FindLast(Text, From, To, NotEmptyAtTo, Out.Groups);
    const TTextMatcher::TMatch hit = FPlain.FindLast(spanOf(Text, From, To));
    if (!hit.Found()) return false;
    Out.Groups = {From + hit.Start, From + hit.Start + hit.Length};
    return true;
}

void TSearchPattern::ForEachMatch(QByteArrayView Text, qint64 From, qint64 To,
                                  const std::function<bool(const TMatch&)>& Visit) const {
    TMatch match;
    bool notEmpty = false;
    // The condition pos <= To lets an empty match right at To be found.
    for (qint64 pos = From; pos <= To && FindFirst(Text, pos, To, match, notEmpty);) {
        if (!Visit(match)) return;
        // After an empty match the next search starts at the same position, and notEmpty stops it
        // from finding that empty match again. For example, an empty match at 5 leads to a search
        // from 5 that rejects an empty match at 5.
        notEmpty = match.End() == match.Start();
        pos = match.End();
    }
}
