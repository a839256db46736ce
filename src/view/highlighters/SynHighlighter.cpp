/*
 * Holds the base highlighter's attribute bookkeeping, the byte-level text helpers and the keyword
 * table. AddAttribute keeps ownership in one list and a pointer in the numbered list whose index
 * is the attribute number that tokenizers write. The keyword table is an open-addressing hash
 * table: word bytes live in one pool string, each slot holds offset, length and value, and length
 * 0 marks an empty slot. The table size is a power of two that doubles before it gets more than
 * half full. A case-insensitive table stores its words lowercased and lowers the searched text
 * when hashing and comparing.
 */
#include "view/highlighters/SynHighlighter.h"

#include "view/highlighters/SynHighlighters.h"

#include <cstring>

TSynCustomHighlighter::TSynCustomHighlighter(QString Name, QString LanguageName)
    : FName(std::move(Name)), FLanguageName(std::move(LanguageName)) {}

TSynCustomHighlighter::~TSynCustomHighlighter() = default;

TSynHighlighterAttributes* TSynCustomHighlighter::AddAttribute(const char* Name, TTokenKind Kind,
                                                               TColor Foreground, TFontStyles Style) {
    // The unique_ptr keeps each attribute at a fixed address, so the returned pointer stays valid
    // while the lists grow.
    auto attribute = std::make_unique<TSynHighlighterAttributes>(QString::fromLatin1(Name), Kind);
    attribute->Foreground = Foreground;
    attribute->Style = Style;
    FAttributeList.push_back(attribute.get());
    FOwnAttributes.push_back(std::move(attribute));
    return FAttributeList.back();
}

TSynHighlighterAttributes* TSynCustomHighlighter::AttributeByName(QStringView Name) const {
    // Linear search with an exact, case-sensitive name comparison; the first match wins and
    // nullptr means none.
    for (TSynHighlighterAttributes* a : FAttributeList)
        if (a->Name == Name) return a;
    return nullptr;
}

// ---- characters ----

namespace SynChars {
bool StartsWith(const char* S, int P, int To, const char* Text, bool NoCase) {
    // Fails as soon as Text would run past To; an empty Text always matches. NoCase lowers only
    // ASCII A-Z.
    for (; *Text; ++Text, ++P) {
        if (P >= To) return false;
        if (NoCase ? Lower(S[P]) != Lower(*Text) : S[P] != *Text) return false;
    }
    return true;
}

int Find(const char* S, int P, int To, const char* Text) {
    const std::size_t n = std::strlen(Text);
    if (n == 0) return P;
    // memchr scans only as far as a full match could still fit; e.g. S "a-->", P 0, To 4, Text
    // "-->": n is 3, so it scans 2 bytes, finds '-' at 1, memcmp matches, and the result is 1.
    while (P + int(n) <= To) {
        const void* hit = std::memchr(S + P, Text[0], std::size_t(To - P - int(n) + 1));
        if (!hit) return -1;
        P = int(static_cast<const char*>(hit) - S);
        if (std::memcmp(S + P, Text, n) == 0) return P;
        ++P;
    }
    return -1;
}
} // namespace SynChars

// ---- keyword table ----

std::uint32_t TKeywordTable::hash(const char* S, int Length) const {
    std::uint32_t h = 2166136261u;
    for (int i = 0; i < Length; ++i) {
        // Lowering here gives "END" and "end" the same hash in a case-insensitive table.
        const char c = FCaseSensitive ? S[i] : SynChars::Lower(S[i]);
        h = (h ^ std::uint8_t(c)) * 16777619u;
    }
    return h;
}

bool TKeywordTable::equal(const TEntry& E, const char* S, int Length) const {
    if (E.Length != Length) return false;
    const char* w = FPool.data() + E.Offset;
    if (FCaseSensitive) return std::memcmp(w, S, std::size_t(Length)) == 0;
    // Only S is lowered because the pool already holds lowered words.
    for (int i = 0; i < Length; ++i)
        if (w[i] != SynChars::Lower(S[i])) return false;
    return true;
}

void TKeywordTable::grow() {
    std::vector<TEntry> old;
    old.swap(FSlots);
    // Starts at 64 slots and doubles, so the size stays a power of two and "& mask" replaces a
    // modulo.
    FSlots.assign(old.empty() ? 64 : old.size() * 2, TEntry());
    const std::size_t mask = FSlots.size() - 1;
    for (const TEntry& e : old) {
        if (e.Length == 0) continue;
        std::size_t i = hash(FPool.data() + e.Offset, e.Length) & mask;
        while (FSlots[i].Length != 0)
            i = (i + 1) & mask;
        FSlots[i] = e;
    }
}

void TKeywordTable::insert(const char* S, int Length, int Value) {
    // Length 0 marks an empty slot and lengths must fit the 16-bit field, so other sizes are
    // ignored.
    if (Length <= 0 || Length > 0xFFFF) return;
    // Keeps at most half the slots used, e.g. 64 slots take 32 words and the 33rd doubles the
    // table first; a free slot therefore always ends a probe.
    if (std::size_t(FCount + 1) * 2 > FSlots.size()) grow();
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = hash(S, Length) & mask;
    while (FSlots[i].Length != 0) {
        if (equal(FSlots[i], S, Length)) {
            // A duplicate word only gets its value replaced; the pool and count are unchanged.
            FSlots[i].Value = std::int16_t(Value); // a later list wins
            return;
        }
        i = (i + 1) & mask;
    }
    TEntry e;
    e.Offset = std::uint32_t(FPool.size());
    e.Length = std::uint16_t(Length);
    e.Value = std::int16_t(Value);
    for (int k = 0; k < Length; ++k)
        FPool.push_back(FCaseSensitive ? S[k] : SynChars::Lower(S[k]));
    FSlots[i] = e;
    ++FCount;
}

void TKeywordTable::Add(const char* Words, int Value) {
    const char* p = Words;
    // Blank runs separate words, and an empty or all-blank string adds nothing.
    while (*p) {
        while (*p && SynChars::IsSpace(*p))
            ++p;
        const char* start = p;
        while (*p && !SynChars::IsSpace(*p))
            ++p;
        if (p > start) insert(start, int(p - start), Value);
    }
}

std::vector<std::string> TKeywordTable::Words() const {
    std::vector<std::string> words;
    words.reserve(std::size_t(FCount));
    for (const TEntry& e : FSlots)
        if (e.Length != 0) words.emplace_back(FPool, e.Offset, e.Length);
    return words;
}

int TKeywordTable::Find(const char* S, int Length) const {
    // 0 doubles as "absent", so an empty table or empty word reports not found.
    if (FSlots.empty() || Length <= 0) return 0;
    const std::size_t mask = FSlots.size() - 1;
    std::size_t i = hash(S, Length) & mask;
    while (FSlots[i].Length != 0) {
        if (equal(FSlots[i], S, Length)) return FSlots[i].Value;
        i = (i + 1) & mask;
    }
    return 0;
}

// ---- the attributes that the programming languages share ----

TSynCodeHighlighter::TSynCodeHighlighter(QString Name, QString LanguageName, bool CaseSensitive,
                                         const char* Keywords)
    : TSynCustomHighlighter(std::move(Name), std::move(LanguageName)), FKeywords(CaseSensitive) {
    // The six attributes get numbers 0 to 5 in the order Comment, Identifier, Key, Number, String,
    // Symbol; these are the numbers derived tokenizers write.
    FKeywords.Add(Keywords);
    CommentAttri = AddAttribute("CommentAttri", TTokenKind::Comment, RGB(0, 128, 0), fsItalic);
    IdentifierAttri = AddAttribute("IdentifierAttri");
    KeyAttri = AddAttribute("KeyAttri", TTokenKind::Other, RGB(0, 0, 128), fsBold);
    NumberAttri = AddAttribute("NumberAttri", TTokenKind::Other, RGB(0, 0, 255));
    StringAttri = AddAttribute("StringAttri", TTokenKind::String, RGB(0, 0, 255));
    SymbolAttri = AddAttribute("SymbolAttri");
}
