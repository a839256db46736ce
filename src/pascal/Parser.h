// Recursive-descent parser: tokens -> syntax tree. Stops at the first error (throws CompileError);
// nesting is limited so that no input can exhaust the stack.
#pragma once

#include "pascal/Ast.h"

#include <vector>

namespace vx::pascal {

// A property declaration of a host class: "property Name[Index: Integer]: Type; default".
struct PropertyDeclAst {
    std::u16string name;
    SrcPos pos;
    std::vector<ParamDecl> indexes;
    TypeExpr* type = nullptr;
    bool isDefault = false;
};

class Parser {
public:
    // Keeps the token vector by value. The arena and the hint vector are held by reference, so
    // both must outlive the parser.
    Parser(std::vector<Token> tokens, AstArena& arena, std::vector<LexDiag>& hints);

    ProgramAst ParseProgram();
    // Host declaration texts.
    RoutineDecl* ParseHeadingText(bool* isConstructor); // procedure/function/constructor heading
    PropertyDeclAst ParsePropertyText();
    std::vector<Decl*> ParseDeclarationText(); // const/type sections

    // Nesting bound for the depth_ counter that DepthGuard maintains. It keeps deeply nested input
    // from exhausting the stack.
    static constexpr int kMaxDepth = 400;

private:
    const Token& Cur() const { return toks_[pos_]; }
    // Clamps the lookahead index to the last token, so peeking past the end yields the final
    // token. For example, with pos_ 8 and 10 tokens, Ahead(5) reads index 9. toks_ must not be
    // empty, or size() - 1 wraps around.
    const Token& Ahead(size_t n) const { return toks_[std::min(pos_ + n, toks_.size() - 1)]; }
    bool Is(Tok k) const { return Cur().kind == k; }
    bool IsIdentText(std::u16string_view word) const;
    // Never steps past the last token, so calling Next at the end leaves Cur() on the final token
    // instead of reading out of range.
    void Next() {
        if (pos_ + 1 < toks_.size()) ++pos_;
    }
    bool Accept(Tok k);
    const Token& Expect(Tok k);
    std::u16string ExpectIdent();
    [[noreturn]] void Fail(SrcPos pos, std::u16string text);
    [[noreturn]] void FailExpected(std::u16string_view what);
    std::u16string Describe(const Token& t) const;

    // Scope guard for one nesting level. Its destructor gives the level back on every exit,
    // including a thrown CompileError, so depth_ stays balanced across unwinding.
    struct DepthGuard {
        Parser& p;
        DepthGuard(Parser& parser, SrcPos pos);
        ~DepthGuard() { --p.depth_; }
    };

    void ParseDeclSection(std::vector<Decl*>& out, bool inRoutine);
    // Parses one section with the given DeclKind into out. The parseRest callable supplies the
    // part that differs per section kind.
    template <class F> void ParseSection(std::vector<Decl*>& out, DeclKind kind, F parseRest);
    void ParseConstSection(std::vector<Decl*>& out);
    void ParseTypeSection(std::vector<Decl*>& out);
    void ParseVarSection(std::vector<Decl*>& out);
    RoutineDecl* ParseRoutine(bool inRoutine);
    void ParseHeadingRest(RoutineDecl* r, bool isFunction);
    void ParseParams(std::vector<ParamDecl>& out, Tok close);
    TypeExpr* ParseType();
    TypeExpr* ParseParamType();
    TypeExpr* ParseArrayType(SrcPos pos);
    TypeExpr* ParseRecordType(SrcPos pos);
    SigDecl* ParseProcTypeSig(bool isFunction);

    Stmt* ParseStatement();
    Stmt* ParseCompound();
    void ParseStatementList(std::vector<Stmt*>& out);
    Stmt* ParseIf();
    Stmt* ParseCase();
    Stmt* ParseFor();
    Stmt* ParseTry();

    Expr* ParseExpr();
    Expr* ParseSimple();
    Expr* ParseBinary(int level);
    Expr* ParseFactor();
    Expr* ParseDesignatorRest(Expr* e);
    Expr* ParseElement();
    Expr* ParseInitValue();
    Expr* NewExpr(ExprKind kind, SrcPos pos);
    Stmt* NewStmt(StmtKind kind); // at the current token
    Expr* Binary(Tok op, SrcPos pos, Expr* a, Expr* b);

    std::vector<Token> toks_;
    size_t pos_ = 0;
    AstArena& arena_;
    std::vector<LexDiag>& hints_;
    // Current nesting count, compared against kMaxDepth.
    int depth_ = 0;
};

} // namespace vx::pascal
