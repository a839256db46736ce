// Splits script text into tokens. Identifiers and keywords are case-insensitive; comments { },
// (* *) and //; compiler directives {$...} are skipped and reported as hints.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vx::pascal {

struct SrcPos {
    int32_t line = 0;
    int32_t col = 0;
};

enum class Tok : uint8_t {
    End,
    Ident,
    Int,
    Float,
    Str, // string literal, possibly one character
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    NotEq,
    Less,
    Greater,
    LessEq,
    GreaterEq,
    Assign,
    Colon,
    Semi,
    Comma,
    Dot,
    DotDot,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Caret,
    At,
    // keywords
    KwAnd,
    KwArray,
    KwAs,
    KwBegin,
    KwCase,
    KwClass,
    KwConst,
    KwConstructor,
    KwDestructor,
    KwDiv,
    KwDo,
    KwDownto,
    KwElse,
    KwEnd,
    KwExcept,
    KwFile,
    KwFinalization,
    KwFinally,
    KwFor,
    KwFunction,
    KwGoto,
    KwIf,
    KwImplementation,
    KwIn,
    KwInherited,
    KwInitialization,
    KwInterface,
    KwIs,
    KwLabel,
    KwMod,
    KwNil,
    KwNot,
    KwObject,
    KwOf,
    KwOr,
    KwPacked,
    KwProcedure,
    KwProgram,
    KwProperty,
    KwRaise,
    KwRecord,
    KwRepeat,
    KwSet,
    KwShl,
    KwShr,
    KwThen,
    KwTo,
    KwTry,
    KwType,
    KwUnit,
    KwUntil,
    KwUses,
    KwVar,
    KwWhile,
    KwWith,
    KwXor,
};

struct Token {
    Tok kind = Tok::End;
    SrcPos pos;
    // identifier as written, literal contents, or the symbol: a view of the script text or of the
    // lexer's own strings, so the lexer and the text must outlive the tokens
    std::u16string_view text;
    int64_t intValue = 0;
    double floatValue = 0;
};

struct LexDiag {
    bool error; // else: a hint
    SrcPos pos;
    std::u16string text;
};

// Tokenizes the whole text. On a lexical error the token list ends there with Tok::End and the
// error is the last diagnostic.
class Lexer {
public:
    explicit Lexer(std::u16string_view text);
    std::vector<Token> Run();
    const std::vector<LexDiag>& Diagnostics() const { return diags_; }

    static std::u16string_view KeywordText(Tok kind);
    static std::u16string_view TokenText(Tok kind); // symbols and keywords as written

private:
    bool SkipSpaceAndComments();
    bool LexNumber(Token& t);
    bool LexString(Token& t);
    void Error(SrcPos pos, std::u16string text);
    char16_t Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : 0; }
    void Advance();
    SrcPos Here() const { return {line_, col_}; }

    std::u16string_view text_;
    size_t pos_ = 0;
    int32_t line_ = 1;
    int32_t col_ = 1;
    bool failed_ = false;
    std::vector<LexDiag> diags_;
    std::deque<std::u16string>
        literals_; // string literals with their quotes resolved (a deque keeps them in place)
};

bool IsIdentStart(char16_t c);
bool IsIdentChar(char16_t c);

} // namespace vx::pascal
