/*
 * Runs the default highlighter over text outside embedded blocks, and each scheme's highlighter
 * over the text between its start and end matches, all into one token list. rebuild lays out a
 * single attribute list with each highlighter's attributes at its own base. run shifts
 * AttributeBase by that base around every nested Tokenize call. The end-of-line state packs the
 * open scheme, the nested state and the default state, so each highlighter resumes where it
 * stopped. Regular expressions run on TLine's UTF-16 copy of the line, after a literal prefix
 * search wherever a prefix is known.
 */
#include "view/highlighters/SynMultiSyn.h"

#include <cstring>

using namespace SynChars;

namespace {
// Layout: the outer state sits at bit 0, the inner state at innerShift, and the open scheme plus
// one at schemeShift. Each sub-state is cut with innerMask before packing.
constexpr TSynRange innerMask = StateLimit - 1;
constexpr int innerShift = 14;
constexpr int schemeShift = 28;
// Scheme numbers plus one run from 1 to 15, so 0 in the top field means no scheme is open.
constexpr int maxSchemes = 15;
} // namespace

// One line as the regular expression engine sees it: UTF-16, made on first need, with the map
// between byte offsets and UTF-16 positions. Invalid UTF-8 bytes become one U+FFFD each, so the map
// stays exact whatever the bytes are.
class TSynMultiSyn::TLine {
public:
    TLine(const char* S, int To) : FS(S), FTo(To) {}

    const QString& Text() {
        if (!FReady) decode();
        return FText;
    }
    int UnitOf(int Byte) {
        Text();
        return FAscii ? Byte : FUnitOfByte[std::size_t(Byte)];
    }
    int ByteOf(int Unit) {
        Text();
        return FAscii ? Unit : FByteOfUnit[std::size_t(Unit)];
    }

private:
    void decode() {
        FReady = true;
        FAscii = true;
        for (int i = 0; i < FTo; ++i)
            if (std::uint8_t(FS[i]) >= 0x80) {
                FAscii = false;
                break;
            }
        if (FAscii) {
            FText = QString::fromLatin1(FS, FTo);
            return;
        }
        FText.reserve(FTo);
        FUnitOfByte.assign(std::size_t(FTo) + 1, 0);
        FByteOfUnit.clear();
        int i = 0;
        while (i < FTo) {
            const std::uint8_t b = std::uint8_t(FS[i]);
            int length = 1;
            char32_t code = 0xFFFD;
            if (b < 0x80) {
                code = b;
            } else {
                // The sequence length comes from the lead byte. A stray continuation byte, or any
                // byte from 0xF8 up, gives 0 and becomes one U+FFFD.
                const int need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
                if (need && i + need <= FTo) {
                    // Keeps the lead byte's payload bits: 5 bits for need 2, 4 for need 3 and 3
                    // for need 4.
                    char32_t c = b & (0x7F >> need);
                    bool ok = true;
                    for (int k = 1; k < need && ok; ++k) {
                        const std::uint8_t f = std::uint8_t(FS[i + k]);
                        ok = (f & 0xC0) == 0x80;
                        c = (c << 6) | (f & 0x3F);
                    }
                    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
                    // Rejects overlong forms, values above U+10FFFF and surrogates. A rejected
                    // sequence yields U+FFFD for its lead byte only, and the bytes after it are
                    // decoded on their own. Example: C3 A9 gives 0xE9, which is at least 0x80, so
                    // two bytes become one unit.
                    if (ok && c >= least[need] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF)) {
                        code = c;
                        length = need;
                    }
                }
            }
            for (int k = 0; k < length; ++k)
                FUnitOfByte[std::size_t(i + k)] = int(FText.size());
            const int units = code > 0xFFFF ? 2 : 1;
            // A character above U+FFFF takes two UTF-16 units, and both map back to the sequence
            // start. A match edge inside the pair therefore lands on the whole character.
            for (int k = 0; k < units; ++k)
                FByteOfUnit.push_back(i);
            if (units == 2) {
                FText.append(QChar::highSurrogate(code));
                FText.append(QChar::lowSurrogate(code));
            } else {
                FText.append(QChar(char16_t(code)));
            }
            i += length;
        }
        FUnitOfByte[std::size_t(FTo)] = int(FText.size());
        FByteOfUnit.push_back(FTo);
    }

    const char* FS;
    int FTo;
    bool FReady = false;
    bool FAscii = true;
    QString FText;
    std::vector<int> FUnitOfByte;
    std::vector<int> FByteOfUnit;
};

TSynMultiSyn::TSynMultiSyn(QString Name) : TSynCustomHighlighter(std::move(Name), QStringLiteral("Multi")) {}

TSynMultiSyn::~TSynMultiSyn() = default;

void TSynMultiSyn::SetDefaultHighlighter(TSynCustomHighlighter* Highlighter) {
    FDefaultHighlighter = Highlighter;
    rebuild();
}

TScheme* TSynMultiSyn::AddScheme(const QString& SchemeName, const QString& StartExpr, const QString& EndExpr,
                                 TSynCustomHighlighter* Highlighter, TColor MarkerForeground,
                                 bool CaseSensitive) {
    // At most 15 schemes are allowed, the most the state's scheme field counts. Past that, nullptr
    // is returned and nothing changes.
    if (int(FSchemes.size()) >= maxSchemes) return nullptr;
    auto scheme = std::make_unique<TScheme>();
    scheme->SchemeName = SchemeName;
    scheme->StartExpr = StartExpr;
    scheme->EndExpr = EndExpr;
    scheme->CaseSensitive = CaseSensitive;
    scheme->Highlighter = Highlighter;
    scheme->MarkerAttri.Foreground = MarkerForeground;
    const QRegularExpression::PatternOptions options =
        CaseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption;
    scheme->FStart = QRegularExpression(StartExpr, options);
    scheme->FEnd = QRegularExpression(EndExpr, options);
    scheme->FStart.optimize();
    scheme->FEnd.optimize();
    scheme->FStartPrefix = LiteralPrefix(StartExpr, CaseSensitive, &scheme->FStartLiteral);
    scheme->FEndPrefix = LiteralPrefix(EndExpr, CaseSensitive, &scheme->FEndLiteral);
    FSchemes.push_back(std::move(scheme));
    // Attribute bases and marker indexes depend on the scheme list, so they are laid out again.
    rebuild();
    return FSchemes.back().get();
}

// The attribute list: the default highlighter's attributes, those of every other highlighter used
// (each once), then one marker per scheme.
void TSynMultiSyn::rebuild() {
    ClearAttributeList();
    std::vector<std::pair<TSynCustomHighlighter*, int>> bases;
    auto baseOf = [&](TSynCustomHighlighter* Highlighter) {
        if (!Highlighter) return 0;
        for (const auto& [h, base] : bases)
            if (h == Highlighter) return base;
        const int base = AttributeCount();
        for (int i = 0; i < Highlighter->AttributeCount(); ++i)
            ListAttribute(Highlighter->Attribute(i));
        bases.emplace_back(Highlighter, base);
        return base;
    };
    // Example: a default highlighter with 8 attributes gets base 0. Two schemes sharing one
    // highlighter with 5 attributes both get base 8, and their markers take indexes 13 and 14.
    FDefaultBase = baseOf(FDefaultHighlighter);
    for (auto& scheme : FSchemes)
        scheme->FAttributeBase = baseOf(scheme->Highlighter);
    for (auto& scheme : FSchemes) {
        scheme->FMarkerIndex = AttributeCount();
        ListAttribute(&scheme->MarkerAttri);
    }
}

// Example: scheme 2 open with inner 5 and outer 3 gives (3 << 28) | (5 << 14) | 3, and OpenScheme
// reads back 3 - 1 = 2.
TSynRange TSynMultiSyn::PackState(int OpenScheme, TSynRange Inner, TSynRange Outer) {
    return (TSynRange(OpenScheme + 1) << schemeShift) | ((Inner & innerMask) << innerShift) |
           (Outer & innerMask);
}

QByteArray TSynMultiSyn::LiteralPrefix(const QString& Expression, bool CaseSensitive, bool* Whole) {
    if (Whole) *Whole = false;
    // Alternatives or inline options could let a match begin elsewhere.
    if (Expression.contains(QLatin1Char('|')) || Expression.startsWith(QLatin1String("(?")))
        return QByteArray();
    QByteArray prefix;
    const int n = int(Expression.size());
    int i = 0;
    while (i < n) {
        const QChar c = Expression[i];
        char literal = 0;
        int next = i + 1;
        if (c == QLatin1Char('\\')) {
            if (next >= n) break;
            const QChar e = Expression[next];
            // An escaped punctuation character stands for itself; \d, \w, \b and the like do not.
            if (e.unicode() >= 0x80 || e.isLetterOrNumber()) break;
            literal = char(e.unicode());
            next = i + 2;
        } else if (c.unicode() >= 0x80 || QStringLiteral(".[](){}|*+?^$").contains(c)) {
            break;
        } else {
            literal = char(c.unicode());
        }
        // A quantifier after this character makes it optional or repeats it.
        if (next < n && QStringLiteral("*?{").contains(Expression[next])) break;
        prefix += CaseSensitive ? literal : Lower(literal);
        // A '+' keeps the character, since it occurs at least once, but ends the prefix with Whole
        // false. Examples: "<\?php" gives "<?php" as a whole match, "<script[^>]*>" gives
        // "<script", and "ab*" gives "a".
        if (next < n && Expression[next] == QLatin1Char('+')) break;
        i = next;
    }
    if (Whole) *Whole = i >= n && !prefix.isEmpty();
    return prefix;
}

TSynRange TSynMultiSyn::Tokenize(const char* S, int P, int To, TSynRange State, TSynTokens& T) const {
    int open = OpenScheme(State);
    // A state naming a scheme that does not exist is treated as no scheme open.
    if (open >= int(FSchemes.size())) open = -1;
    TSynRange inner = (State >> innerShift) & innerMask;
    TSynRange outer = State & innerMask;
    TLine line(S, To);
    // Nested bases are added to the caller's AttributeBase, which is restored after each run, so
    // an offset set by an outer caller survives.
    const int base = T.AttributeBase;

    // Where a regular expression matches first in [From, To): its literal prefix is looked for first,
    // and only a line that holds it goes to the engine.
    auto search = [&](const QRegularExpression& Expression, const QByteArray& Prefix, bool Literal,
                      bool CaseSensitive, int From, TMatch& Match) {
        if (!Expression.isValid()) return false;
        int at = From;
        if (!Prefix.isEmpty()) {
            const int n = int(Prefix.size());
            const char first = Prefix[0];
            // Only a letter needs the case-folding scan; any other first byte is found directly
            // with memchr, over the positions where the whole prefix still fits.
            const bool letter = IsAlpha(first) && first != '_';
            for (;;) {
                if (at + n > To) return false;
                if (letter && !CaseSensitive) {
                    while (at + n <= To && Lower(S[at]) != first)
                        ++at;
                } else {
                    const void* hit = std::memchr(S + at, first, std::size_t(To - at - n + 1));
                    at = hit ? int(static_cast<const char*>(hit) - S) : To;
                }
                if (at + n > To) return false;
                if (StartsWith(S, at, To, Prefix.constData(), !CaseSensitive)) break;
                ++at;
            }
            if (Literal) {
                Match.Start = at;
                Match.End = at + n;
                return true;
            }
        }
        // The engine starts at the prefix, where every match must begin. It gets the whole line
        // with an offset, so \b and look-behinds still see the earlier text.
        const QRegularExpressionMatch m = Expression.match(line.Text(), line.UnitOf(at));
        // A zero-length match is refused, because its end would equal its start and P would not
        // advance.
        if (!m.hasMatch() || m.capturedLength() == 0) return false;
        Match.Start = line.ByteOf(int(m.capturedStart()));
        Match.End = line.ByteOf(int(m.capturedEnd()));
        return true;
    };
    auto run = [&](TSynCustomHighlighter* Highlighter, int AttributeBase, int From, int Until, TSynRange St) {
        // A block with no highlighter, or an empty range, emits nothing and keeps its state.
        if (!Highlighter || From >= Until) return St;
        T.AttributeBase = base + AttributeBase;
        const TSynRange result = Highlighter->Tokenize(S, From, Until, St, T) & innerMask;
        T.AttributeBase = base;
        return result;
    };

    while (P < To) {
        TMatch m;
        if (open < 0) {
            int found = -1;
            for (int i = 0; i < int(FSchemes.size()) && found < 0; ++i) {
                const TScheme& scheme = *FSchemes[std::size_t(i)];
                if (search(scheme.FStart, scheme.FStartPrefix, scheme.FStartLiteral, scheme.CaseSensitive, P,
                           m))
                    found = i;
            }
            if (found < 0) {
                outer = run(FDefaultHighlighter, FDefaultBase, P, To, outer);
                break;
            }
            // The default highlighter stops just before the marker. Its state is held in outer
            // through the whole block, so it resumes after the end marker.
            outer = run(FDefaultHighlighter, FDefaultBase, P, m.Start, outer);
            T.Add(m.Start, m.End - m.Start, FSchemes[std::size_t(found)]->FMarkerIndex);
            P = m.End;
            open = found;
            // Each block's highlighter starts from state 0.
            inner = 0;
        } else {
            const TScheme& scheme = *FSchemes[std::size_t(open)];
            const bool closed =
                search(scheme.FEnd, scheme.FEndPrefix, scheme.FEndLiteral, scheme.CaseSensitive, P, m);
            inner = run(scheme.Highlighter, scheme.FAttributeBase, P, closed ? m.Start : To, inner);
            // Without an end on this line the block stays open, and the packed state takes it to
            // the next line.
            if (!closed) break;
            T.Add(m.Start, m.End - m.Start, scheme.FMarkerIndex);
            P = m.End;
            open = -1;
        }
    }
    // With no scheme open only the outer state is returned, so its scheme field is 0.
    return open < 0 ? (outer & innerMask) : PackState(open, inner, outer);
}
