// Syntax tree of a script, built by the parser and consumed by the compiler. Nodes live in an arena
// (AstArena) and point to each other with plain pointers.
#pragma once

#include "pascal/Lexer.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace vx::pascal {

struct TypeExpr;

enum class ExprKind : uint8_t {
    IntLit,
    FloatLit,
    StrLit,
    Nil,
    Ident,
    Member,   // a.text
    Index,    // a[args]
    Call,     // a(args); also a bare call written with empty parentheses
    AddrOf,   // @a
    Unary,    // op a
    Binary,   // a op b
    SetCons,  // [args]; an element may be a Range
    Range,    // a..b inside a set constructor or a case label
    InitList, // (args) or (name: value; ...) in typed constants and initialised variables
    Deref,    // a^ (only to report it as unsupported)
};

struct Expr {
    ExprKind kind;
    Tok op = Tok::End;
    int32_t depth = 1;  // height of the tree below, bounded by the parser; a chain counts once
    bool chain = false; // Binary: a is the previous link of a chain a op b op c of one precedence
    SrcPos pos;
    int64_t ival = 0;
    double fval = 0;
    std::u16string text;
    Expr* a = nullptr;
    Expr* b = nullptr;
    std::vector<Expr*> args;
    std::vector<std::u16string> names; // InitList: field names of a record constant
};

enum class ParamMode : uint8_t { Value, Const, Var, Out };

struct ParamDecl {
    ParamMode mode = ParamMode::Value;
    std::vector<std::u16string> names;
    std::vector<SrcPos> positions;
    TypeExpr* type = nullptr;
    Expr* defaultValue = nullptr;
};

struct SigDecl {
    bool isFunction = false;
    std::vector<ParamDecl> params;
    TypeExpr* result = nullptr;
};

enum class TypeExprKind : uint8_t {
    Named,
    Subrange,
    Enum,
    Set,
    StaticArray,
    DynArray,
    ConstArray, // array of const
    Record,
    Proc,
    Unsupported, // class, pointer, file, ...: reported by the compiler
};

struct EnumItem {
    std::u16string name;
    SrcPos pos;
    Expr* value = nullptr;
};

struct FieldDecl {
    std::vector<std::u16string> names;
    std::vector<SrcPos> positions;
    TypeExpr* type = nullptr;
};

struct TypeExpr {
    TypeExprKind kind;
    SrcPos pos;
    std::u16string name; // Named; Unsupported: what it is
    Expr* lo = nullptr;
    Expr* hi = nullptr;
    std::vector<EnumItem> items;
    TypeExpr* elem = nullptr;
    std::vector<TypeExpr*> indexes;
    std::vector<FieldDecl> fields;
    SigDecl* sig = nullptr;
    bool ofObject = false;
};

enum class StmtKind : uint8_t {
    Empty,
    Assign,
    Call,
    Compound,
    If,
    Case,
    For,
    While,
    Repeat,
    TryExcept,
    TryFinally,
    Raise,
    With,
};

struct Stmt;

struct CaseBranch {
    std::vector<Expr*> labels;
    Stmt* body = nullptr;
};

struct ExceptHandler {
    std::u16string varName; // empty: "on EClass do"
    SrcPos varPos;
    std::u16string typeName;
    SrcPos typePos;
    Stmt* body = nullptr;
};

struct Stmt {
    StmtKind kind;
    SrcPos pos;
    SrcPos endPos; // position of the closing keyword, where there is one
    Expr* a = nullptr;
    Expr* b = nullptr;
    Expr* c = nullptr;
    Stmt* s1 = nullptr;
    Stmt* s2 = nullptr;
    bool downto = false;
    bool hasElse = false;
    std::vector<Stmt*> list;
    std::vector<Stmt*> list2;
    std::vector<CaseBranch> branches;
    std::vector<ExceptHandler> handlers;
    std::vector<Expr*> exprs;
};

enum class DeclKind : uint8_t { Const, Type, Var, Routine };

struct Decl;

struct RoutineDecl {
    std::u16string name;
    SrcPos pos;
    SigDecl sig;
    bool forward = false;
    bool overload = false;
    std::vector<Decl*> locals;
    Stmt* body = nullptr;
};

struct Decl {
    DeclKind kind;
    SrcPos pos;
    std::u16string name;               // Const, Type
    std::vector<std::u16string> names; // Var
    std::vector<SrcPos> positions;     // Var
    TypeExpr* type = nullptr;
    Expr* value = nullptr; // Const value, Var initial value
    RoutineDecl* routine = nullptr;
};

struct ProgramAst {
    std::vector<Decl*> decls;
    Stmt* main = nullptr;
};

// Owns objects of the listed types; New<T>() makes one that lives as long as the pool. Objects are made
// in blocks of many, so a large script costs few allocations.
template <class... Ts> class Pool {
public:
    template <class T> T* New() {
        Blocks<T>& b = std::get<Blocks<T>>(items_);
        if (b.used == kBlockSize) {
            b.blocks.push_back(std::make_unique<T[]>(kBlockSize));
            b.used = 0;
        }
        return &b.blocks.back()[b.used++];
    }

private:
    static constexpr size_t kBlockSize = 128;
    template <class T> struct Blocks {
        std::vector<std::unique_ptr<T[]>> blocks;
        size_t used = kBlockSize;
    };
    std::tuple<Blocks<Ts>...> items_;
};

// Owns every node of one parse.
using AstArena = Pool<Expr, Stmt, TypeExpr, Decl, RoutineDecl, SigDecl>;

// The first error of a parse or compile; warnings and hints collected so far stay valid.
struct CompileError {
    SrcPos pos;
    std::u16string text;
};

} // namespace vx::pascal
