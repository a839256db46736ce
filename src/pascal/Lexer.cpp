/*
 * Turns UTF-16 source text into tokens: identifiers and case-insensitive keywords, decimal, $hex,
 * %binary and &octal integers, floats, strings joined from quoted parts and #codes, and symbols.
 * Run repeats SkipSpaceAndComments followed by one token. Advance tracks line and column as it
 * goes, and an End token is always appended. The first error is the only one recorded, and Run
 * stops there. Directives inside comments yield non-error hints. Token text is a view into the
 * source, or into literal storage the lexer keeps for strings.
 */
#include "pascal/Lexer.h"

#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <cmath>
#include <string>
#include <vector>

namespace vx::pascal {

namespace {

struct KeywordEntry {
    std::u16string_view text;
    Tok kind;
};

// The spellings are lowercase because KeywordKind folds the word to lowercase before comparing.
constexpr KeywordEntry kKeywords[] = {
    {u"and", Tok::KwAnd},
    {u"array", Tok::KwArray},
    {u"as", Tok::KwAs},
    {u"begin", Tok::KwBegin},
    {u"case", Tok::KwCase},
    {u"class", Tok::KwClass},
    {u"const", Tok::KwConst},
    {u"constructor", Tok::KwConstructor},
    {u"destructor", Tok::KwDestructor},
    {u"div", Tok::KwDiv},
    {u"do", Tok::KwDo},
    {u"downto", Tok::KwDownto},
    {u"else", Tok::KwElse},
    {u"end", Tok::KwEnd},
    {u"except", Tok::KwExcept},
    {u"file", Tok::KwFile},
    {u"finalization", Tok::KwFinalization},
    {u"finally", Tok::KwFinally},
    {u"for", Tok::KwFor},
    {u"function", Tok::KwFunction},
    {u"goto", Tok::KwGoto},
    {u"if", Tok::KwIf},
    {u"implementation", Tok::KwImplementation},
    {u"in", Tok::KwIn},
    {u"inherited", Tok::KwInherited},
    {u"initialization", Tok::KwInitialization},
    {u"interface", Tok::KwInterface},
    {u"is", Tok::KwIs},
    {u"label", Tok::KwLabel},
    {u"mod", Tok::KwMod},
    {u"nil", Tok::KwNil},
    {u"not", Tok::KwNot},
    {u"object", Tok::KwObject},
    {u"of", Tok::KwOf},
    {u"or", Tok::KwOr},
    {u"packed", Tok::KwPacked},
    {u"procedure", Tok::KwProcedure},
    {u"program", Tok::KwProgram},
    {u"property", Tok::KwProperty},
    {u"raise", Tok::KwRaise},
    {u"record", Tok::KwRecord},
    {u"repeat", Tok::KwRepeat},
    {u"set", Tok::KwSet},
    {u"shl", Tok::KwShl},
    {u"shr", Tok::KwShr},
    {u"then", Tok::KwThen},
    {u"to", Tok::KwTo},
    {u"try", Tok::KwTry},
    {u"type", Tok::KwType},
    {u"unit", Tok::KwUnit},
    {u"until", Tok::KwUntil},
    {u"uses", Tok::KwUses},
    {u"var", Tok::KwVar},
    {u"while", Tok::KwWhile},
    {u"with", Tok::KwWith},
    {u"xor", Tok::KwXor},
};

struct SymbolEntry {
    std::u16string_view text;
    Tok kind;
};

// Two-character symbols first, so that "<=" wins over "<". (. and .) are the old spelling of [ ].
constexpr SymbolEntry kSymbols[] = {
    {u"<>", Tok::NotEq},   {u"<=", Tok::LessEq},   {u">=", Tok::GreaterEq}, {u":=", Tok::Assign},
    {u"..", Tok::DotDot},  {u".)", Tok::RBracket}, {u"(.", Tok::LBracket},  {u"+", Tok::Plus},
    {u"-", Tok::Minus},    {u"*", Tok::Star},      {u"/", Tok::Slash},      {u"=", Tok::Eq},
    {u"<", Tok::Less},     {u">", Tok::Greater},   {u":", Tok::Colon},      {u";", Tok::Semi},
    {u",", Tok::Comma},    {u".", Tok::Dot},       {u"(", Tok::LParen},     {u")", Tok::RParen},
    {u"[", Tok::LBracket}, {u"]", Tok::RBracket},  {u"^", Tok::Caret},      {u"@", Tok::At},
};

// "implementation" has 14 characters; this bound sizes both the group table and the folding
// buffer.
constexpr size_t kLongestKeyword = 14;

// The keyword an identifier spells (in any case), or Tok::Ident; the keywords are grouped by length.
Tok KeywordKind(std::u16string_view word) {
    // Groups the keywords by length once, on the first call; index k holds the keywords of k
    // characters.
    static const std::vector<const KeywordEntry*>* byLength = [] {
        auto* groups = new std::vector<const KeywordEntry*>[kLongestKeyword + 1];
        for (const auto& e : kKeywords)
            groups[e.text.size()].push_back(&e);
        return groups;
    }();
    // Longer words cannot be keywords, and this check also keeps folded from overflowing.
    if (word.size() > kLongestKeyword) return Tok::Ident;
    char16_t folded[kLongestKeyword];
    for (size_t k = 0; k < word.size(); ++k) {
        char16_t c = word[k];
        // Only ASCII A–Z is folded. Other letters are compared as they are, so they never match a
        // keyword.
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        folded[k] = c;
    }
    std::u16string_view f(folded, word.size());
    for (const KeywordEntry* e : byLength[word.size()])
        if (e->text == f) return e->kind;
    return Tok::Ident;
}

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
// Expects a character that IsHexDigit accepts; any other input gives a meaningless value.
int HexValue(char16_t c) {
    if (IsDigit(c)) return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return c - u'A' + 10;
}

std::u16string CharDisplay(char16_t c) {
    // Control characters, C1 codes and surrogates are shown as #$ plus four hex digits; for
    // example, 0x07 becomes "#$0007".
    if (c < 32 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xD800 && c < 0xE000)) {
        static const char hex[] = "0123456789ABCDEF";
        std::u16string s = u"#$";
        for (int shift = 12; shift >= 0; shift -= 4)
            s.push_back(static_cast<char16_t>(hex[(c >> shift) & 15]));
        return s;
    }
    return std::u16string(1, c);
}

} // namespace

bool IsIdentStart(char16_t c) {
    // Allows ASCII letters and underscore, Latin-1 letters from 0xC0 except 0xD7 and 0xF7 up to
    // 0x2000, 0x3040 up to the surrogates, and 0xF900 to 0xFDFF.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0x2000) || (c >= 0x3040 && c < 0xD800) ||
           (c >= 0xF900 && c < 0xFE00);
}

bool IsIdentChar(char16_t c) {
    return IsIdentStart(c) || IsDigit(c);
}

std::u16string_view Lexer::KeywordText(Tok kind) {
    for (const auto& e : kKeywords)
        if (e.kind == kind) return e.text;
    // Returns an empty view when kind is not a keyword.
    return {};
}

std::u16string_view Lexer::TokenText(Tok kind) {
    // The brackets are answered first because the table lists "(." and ".)" earlier under the same
    // kinds.
    if (kind == Tok::LBracket) return u"[";
    if (kind == Tok::RBracket) return u"]";
    for (const auto& e : kSymbols)
        if (e.kind == kind) return e.text;
    return KeywordText(kind);
}

Lexer::Lexer(std::u16string_view text) : text_(text) {}

void Lexer::Advance() {
    char16_t c = text_[pos_++];
    // CR followed by LF moves neither line nor column, and the LF then counts the line, so CRLF is
    // one line break. A lone CR counts as a break too.
    if (c == u'\n' || (c == u'\r' && Peek() != u'\n')) {
        ++line_;
        col_ = 1;
    } else if (c != u'\r') {
        ++col_;
    }
}

void Lexer::Error(SrcPos pos, std::u16string text) {
    // Only the first error is kept; later calls do nothing.
    if (failed_) return;
    failed_ = true;
    diags_.push_back({true, pos, std::move(text)});
}

// Returns false only for an unterminated comment. At the end of the text it returns true, and Run
// then stops.
bool Lexer::SkipSpaceAndComments() {
    for (;;) {
        char16_t c = Peek();
        if (pos_ >= text_.size()) return true;
        // 0xFEFF, the byte order mark, is skipped like whitespace.
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF || c == u'\f' || c == u'\v') {
            Advance();
            continue;
        }
        if (c == u'/' && Peek(1) == u'/') {
            // A line comment stops before the line break, which the next pass consumes as
            // whitespace.
            while (pos_ < text_.size() && Peek() != u'\n' && Peek() != u'\r')
                Advance();
            continue;
        }
        // Comments do not nest: the first closing brace, or the first "*)", ends the comment.
        bool brace = c == u'{';
        bool parenStar = c == u'(' && Peek(1) == u'*';
        if (!brace && !parenStar) return true;
        SrcPos start = Here();
        Advance();
        if (parenStar) Advance();
        size_t bodyStart = pos_;
        bool closed = false;
        size_t bodyEnd = pos_;
        while (pos_ < text_.size()) {
            if (brace && Peek() == u'}') {
                bodyEnd = pos_;
                Advance();
                closed = true;
                break;
            }
            if (!brace && Peek() == u'*' && Peek(1) == u')') {
                bodyEnd = pos_;
                Advance();
                Advance();
                closed = true;
                break;
            }
            Advance();
        }
        if (!closed) {
            Error(start, std::u16string(msg::kUnterminatedComment));
            return false;
        }
        // A body starting with $ is a directive that is reported and otherwise ignored. The name
        // is the $ plus the identifier characters after it; for example, "{$R+}" gives "$R".
        if (bodyEnd > bodyStart && text_[bodyStart] == u'$') {
            std::u16string_view body = text_.substr(bodyStart, bodyEnd - bodyStart);
            size_t n = 1;
            while (n < body.size() && IsIdentChar(body[n]))
                ++n;
            diags_.push_back({false, start, Fmt(msg::kDirectiveIgnored, {body.substr(0, n)})});
        }
    }
}

bool Lexer::LexNumber(Token& t) {
    size_t start = pos_;
    if (Peek() == u'$' || Peek() == u'%' || Peek() == u'&') {
        // $hex, %binary, &octal
        const int bits = Peek() == u'$' ? 4 : Peek() == u'%' ? 1 : 3;
        auto digit = [bits](char16_t c) {
            // A character outside the radix maps to -1; non-hex characters get 99 so that they
            // always fail.
            int v = IsHexDigit(c) ? HexValue(c) : 99;
            return v < (1 << bits) ? v : -1;
        };
        Advance();
        if (digit(Peek()) < 0) {
            Error(t.pos, Fmt(msg::kBadNumber, {std::u16string(text_.substr(start, 1))}));
            return false;
        }
        uint64_t v = 0;
        bool overflow = false;
        while (digit(Peek()) >= 0) {
            // Overflow is detected before the shift drops high bits. Digits are still consumed, so
            // the error names the whole literal.
            if (v > (UINT64_MAX >> bits)) overflow = true;
            v = (v << bits) | static_cast<uint64_t>(digit(Peek()));
            Advance();
        }
        t.text = text_.substr(start, pos_ - start);
        if (overflow) {
            Error(t.pos, Fmt(msg::kNumberTooLarge, {t.text}));
            return false;
        }
        t.kind = Tok::Int;
        t.intValue = static_cast<int64_t>(v); // $FFFFFFFFFFFFFFFF is -1, as usual for hex literals
        return true;
    }
    while (IsDigit(Peek()))
        Advance();
    bool isFloat = false;
    // A dot counts as a decimal point only when a digit follows, so "1..5" lexes as 1, "..", 5.
    if (Peek() == u'.' && IsDigit(Peek(1))) {
        isFloat = true;
        Advance();
        while (IsDigit(Peek()))
            Advance();
    }
    // An exponent needs a digit, optionally after a sign. Otherwise "1e" stops before the e, and
    // the e starts a new identifier.
    if ((Peek() == u'e' || Peek() == u'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
        isFloat = true;
        Advance();
        if (Peek() == u'+' || Peek() == u'-') Advance();
        while (IsDigit(Peek()))
            Advance();
    }
    t.text = text_.substr(start, pos_ - start);
    std::string ascii(t.text.begin(), t.text.end());
    if (isFloat) {
        t.kind = Tok::Float;
        t.floatValue = std::strtod(ascii.c_str(), nullptr);
        // A float too large for a double, such as 1e999, comes back as infinity and is reported as
        // too large.
        if (!std::isfinite(t.floatValue)) {
            Error(t.pos, Fmt(msg::kNumberTooLarge, {t.text}));
            return false;
        }
        return true;
    }
    uint64_t v = 0;
    for (char ch : ascii) {
        uint64_t d = static_cast<uint64_t>(ch - '0');
        // The decimal limit is INT64_MAX: 9223372036854775807 is accepted and 9223372036854775808
        // is not. A minus sign is always a separate token.
        if (v > (static_cast<uint64_t>(INT64_MAX) - d) / 10) {
            Error(t.pos, Fmt(msg::kNumberTooLarge, {t.text}));
            return false;
        }
        v = v * 10 + d;
    }
    t.kind = Tok::Int;
    t.intValue = static_cast<int64_t>(v);
    return true;
}

// Adjacent quoted parts and #codes join into one token; for example, 'a'#13'b' gives a, carriage
// return, b. A quoted part may not cross a line break, and '' inside one stands for a single
// quote.
bool Lexer::LexString(Token& t) {
    t.kind = Tok::Str;
    std::u16string& text = literals_.emplace_back();
    t.text = text;
    for (;;) {
        if (Peek() == u'\'') {
            SrcPos start = Here();
            Advance();
            for (;;) {
                if (pos_ >= text_.size() || Peek() == u'\n' || Peek() == u'\r') {
                    Error(start, std::u16string(msg::kUnterminatedString));
                    return false;
                }
                if (Peek() == u'\'') {
                    if (Peek(1) == u'\'') {
                        text.push_back(u'\'');
                        Advance();
                        Advance();
                        continue;
                    }
                    Advance();
                    break;
                }
                text.push_back(Peek());
                Advance();
            }
        } else if (Peek() == u'#') {
            SrcPos start = Here();
            Advance();
            uint64_t v = 0;
            bool any = false;
            if (Peek() == u'$') {
                Advance();
                while (IsHexDigit(Peek())) {
                    any = true;
                    // Accumulation stops above 0xFFFFF so the value stays bounded. Every digit is
                    // still consumed, and any value above 0xFFFF is reported.
                    if (v <= 0xFFFFF) v = (v << 4) | static_cast<uint64_t>(HexValue(Peek()));
                    Advance();
                }
            } else {
                while (IsDigit(Peek())) {
                    any = true;
                    if (v <= 0xFFFFF) v = v * 10 + static_cast<uint64_t>(Peek() - u'0');
                    Advance();
                }
            }
            if (!any) {
                Error(start, Fmt(msg::kBadNumber, {u"#"}));
                return false;
            }
            if (v > 0xFFFF) {
                Error(start, Fmt(msg::kCharCodeTooLarge, {IntText(static_cast<int64_t>(v))}));
                return false;
            }
            text.push_back(static_cast<char16_t>(v));
        } else {
            // Any other character ends the literal. The view is taken again here because the
            // string has grown since the earlier assignment.
            t.text = text;
            return true;
        }
    }
}

std::vector<Token> Lexer::Run() {
    std::vector<Token> out;
    // Reserving the vector is only a hint to avoid repeated growth; the token count may end up
    // higher or lower.
    out.reserve(text_.size() / 3 + 8); // scripts have a token for every four or five characters
    for (;;) {
        if (!SkipSpaceAndComments()) break;
        Token t;
        t.pos = Here();
        if (pos_ >= text_.size()) break;
        char16_t c = Peek();
        if (IsIdentStart(c)) {
            size_t start = pos_;
            while (IsIdentChar(Peek()))
                Advance();
            std::u16string_view word = text_.substr(start, pos_ - start);
            t.kind = KeywordKind(word);
            t.text = word;
            out.push_back(std::move(t));
            continue;
        }
        // A $, % or & prefix starts a number only when a digit valid for its radix follows.
        // Otherwise the character goes to the symbol table.
        if (IsDigit(c) || (c == u'$' && IsHexDigit(Peek(1))) ||
            (c == u'%' && (Peek(1) == u'0' || Peek(1) == u'1')) ||
            (c == u'&' && Peek(1) >= u'0' && Peek(1) <= u'7')) {
            if (!LexNumber(t)) break;
            out.push_back(std::move(t));
            continue;
        }
        if (c == u'\'' || c == u'#') {
            if (!LexString(t)) break;
            out.push_back(std::move(t));
            continue;
        }
        Tok kind = Tok::End;
        int len = 0;
        for (const auto& sym : kSymbols) {
            // The two-character entries come first in the table, so "<=" is matched before "<".
            if (sym.text[0] == c && (sym.text.size() == 1 || sym.text[1] == Peek(1))) {
                kind = sym.kind;
                len = static_cast<int>(sym.text.size());
                break;
            }
        }
        // A character that no symbol matches is reported in readable form, and lexing stops there.
        if (kind == Tok::End) Error(t.pos, Fmt(msg::kInvalidChar, {CharDisplay(c)}));
        if (kind == Tok::End) break;
        t.kind = kind;
        t.text = text_.substr(pos_, len);
        for (int k = 0; k < len; ++k)
            Advance();
        out.push_back(std::move(t));
    }
    // The End token is added even after an error, at the position where lexing stopped.
    Token end;
    end.kind = Tok::End;
    end.pos = Here();
    out.push_back(end);
    return out;
}

} // namespace vx::pascal
