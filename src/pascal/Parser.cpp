/*
 * A recursive-descent parser that turns the lexer's token vector into AST nodes allocated in an
 * AstArena: a whole script through ParseProgram, or one of three host texts (a routine heading, a
 * property, a declaration section). Each Parse function starts at the current token and leaves the
 * position on the first token it did not use, so callers check what follows with Is, Accept or
 * Expect. Every error throws a CompileError through Fail, and the first error ends the parse.
 * Non-fatal notes are appended to the caller's hints vector. Nesting is bounded twice: DepthGuard
 * counts recursive calls against kMaxDepth, and each Expr stores a depth built from its operands
 * that is checked against the same limit.
 */
#include "pascal/Parser.h"

#include "pascal/Messages.h"
#include "pascal/Text.h"

#include <algorithm>

namespace vx::pascal {

Parser::Parser(std::vector<Token> tokens, AstArena& arena, std::vector<LexDiag>& hints)
    : toks_(std::move(tokens)), arena_(arena), hints_(hints) {
    // Makes sure the last token is Tok::End, so loops that stop at Tok::End always end and
    // Describe can report the end of the file; an empty vector becomes a single End token.
    if (toks_.empty() || toks_.back().kind != Tok::End) toks_.push_back(Token{});
}

Parser::DepthGuard::DepthGuard(Parser& parser, SrcPos pos) : p(parser) {
    // Each guarded Parse function raises depth_ on entry, and once the count passes kMaxDepth the
    // parse fails at the position where the too-deep construct starts.
    if (++p.depth_ > kMaxDepth) p.Fail(pos, std::u16string(msg::kNestingTooDeep));
}

bool Parser::IsIdentText(std::u16string_view word) const {
    // Words such as forward, overload, out, on, read and default have no Tok of their own, so they
    // arrive as identifiers and are matched here without regard to case through SameIdent.
    return Cur().kind == Tok::Ident && SameIdent(Cur().text, word);
}

bool Parser::Accept(Tok k) {
    if (Cur().kind != k) return false;
    Next();
    return true;
}

void Parser::Fail(SrcPos pos, std::u16string text) {
    // No error recovery exists: the throw unwinds the whole parse, so code after a Fail call in
    // the same path is never reached.
    throw CompileError{pos, std::move(text)};
}

std::u16string Parser::Describe(const Token& t) const {
    if (t.kind == Tok::End) return std::u16string(msg::kEndOfFile);
    // A string literal is quoted and cut to its first 40 characters so that a long literal does
    // not swamp the message; other tokens are quoted in full.
    if (t.kind == Tok::Str) return u"'" + std::u16string(t.text.substr(0, 40)) + u"'";
    return u"'" + std::u16string(t.text) + u"'";
}

void Parser::FailExpected(std::u16string_view what) {
    Fail(Cur().pos, Fmt(msg::kExpectedFound, {what, Describe(Cur())}));
}

namespace {
// An expected identifier reads as the word kIdentifier; any other kind shows its symbol or keyword
// text in quotes, which becomes %1 of kExpectedFound.
std::u16string TokDisplay(Tok k) {
    if (k == Tok::Ident) return std::u16string(msg::kIdentifier);
    return u"'" + std::u16string(Lexer::TokenText(k)) + u"'";
}
} // namespace

const Token& Parser::Expect(Tok k) {
    if (Cur().kind != k) FailExpected(TokDisplay(k));
    // The reference stays valid after Next because toks_ is only changed in the constructor.
    const Token& t = Cur();
    Next();
    return t;
}

std::u16string Parser::ExpectIdent() {
    if (Cur().kind != Tok::Ident) FailExpected(msg::kIdentifier);
    std::u16string name(Cur().text);
    Next();
    return name;
}

Stmt* Parser::NewStmt(StmtKind kind) {
    Stmt* s = arena_.New<Stmt>();
    s->kind = kind;
    // The position comes from the current token, so callers create the statement before consuming
    // its keyword to make it point at the statement's first token.
    s->pos = Cur().pos;
    return s;
}

Expr* Parser::NewExpr(ExprKind kind, SrcPos pos) {
    Expr* e = arena_.New<Expr>();
    e->kind = kind;
    e->pos = pos;
    return e;
}

Expr* Parser::Binary(Tok op, SrcPos pos, Expr* a, Expr* b) {
    Expr* e = NewExpr(ExprKind::Binary, pos);
    e->op = op;
    e->a = a;
    e->b = b;
    // The node is one deeper than its deeper operand: operands of depth 0 and 2 give depth 3.
    e->depth = std::max(a->depth, b->depth) + 1;
    if (e->depth > kMaxDepth) Fail(pos, std::u16string(msg::kNestingTooDeep));
    return e;
}

// ---------------------------------------------------------------- program and declarations

ProgramAst Parser::ParseProgram() {
    ProgramAst result;
    ProgramAst* prog = &result;
    // A unit is rejected outright, while the program heading is optional.
    if (Is(Tok::KwUnit)) Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Eine Unit"}));
    if (Accept(Tok::KwProgram)) {
        ExpectIdent();
        // The names in parentheses are skipped token by token and kept nowhere; the loop also
        // stops at End, so a missing ')' is then reported by Expect.
        if (Is(Tok::LParen)) { // program Name(Input, Output);
            Next();
            while (!Is(Tok::RParen) && !Is(Tok::End))
                Next();
            Expect(Tok::RParen);
        }
        Expect(Tok::Semi);
    }
    if (Is(Tok::KwUses)) {
        // The hint points at the uses keyword; the unit names are read only to be skipped.
        hints_.push_back({false, Cur().pos, std::u16string(msg::kUsesIgnored)});
        Next();
        ExpectIdent();
        while (Accept(Tok::Comma))
            ExpectIdent();
        Expect(Tok::Semi);
    }
    ParseDeclSection(prog->decls, false);
    if (!Is(Tok::KwBegin)) FailExpected(u"'begin'");
    prog->main = ParseCompound();
    Expect(Tok::Dot);
    // Tokens after the final 'end.' are never parsed; they yield one hint, not an error.
    if (!Is(Tok::End)) hints_.push_back({false, Cur().pos, std::u16string(msg::kTextAfterEnd)});
    return result;
}

void Parser::ParseDeclSection(std::vector<Decl*>& out, bool inRoutine) {
    for (;;) {
        switch (Cur().kind) {
        case Tok::KwConst:
            Next();
            ParseConstSection(out);
            break;
        case Tok::KwType:
            Next();
            ParseTypeSection(out);
            break;
        case Tok::KwVar:
            Next();
            ParseVarSection(out);
            break;
        case Tok::KwProcedure:
        case Tok::KwFunction: {
            // ParseRoutine is reached here only when inRoutine is false, so a routine inside a
            // routine fails before its heading is read.
            if (inRoutine) Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Eine verschachtelte Routine"}));
            Decl* d = arena_.New<Decl>();
            d->kind = DeclKind::Routine;
            d->pos = Cur().pos;
            d->routine = ParseRoutine(inRoutine);
            out.push_back(d);
            break;
        }
        case Tok::KwConstructor:
        case Tok::KwDestructor:
        case Tok::KwClass:
            // Fail throws, so these cases never fall through into the next label.
            Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Die Deklaration von Klassen und Methoden"}));
        case Tok::KwLabel:
            Fail(Cur().pos, Fmt(msg::kNotSupported, {u"'label'"}));
        case Tok::KwUses:
            // A uses clause after declarations is reported as a missing 'begin'.
            Fail(Cur().pos, Fmt(msg::kExpectedFound, {u"'begin'", Describe(Cur())}));
        default:
            // Any other token ends the declaration part; the caller decides whether it is allowed
            // there.
            return;
        }
    }
}

// A const, type or var section: declarations that each start with a name and end with ';'.
template <class F> void Parser::ParseSection(std::vector<Decl*>& out, DeclKind kind, F parseRest) {
    // A section keyword needs at least one declaration; the loop runs while the next token is an
    // identifier, so the next keyword or 'begin' ends the section.
    if (!Is(Tok::Ident)) FailExpected(msg::kIdentifier);
    while (Is(Tok::Ident)) {
        Decl* d = arena_.New<Decl>();
        d->kind = kind;
        d->pos = Cur().pos;
        parseRest(d);
        Expect(Tok::Semi);
        out.push_back(d);
    }
}

void Parser::ParseConstSection(std::vector<Decl*>& out) {
    ParseSection(out, DeclKind::Const, [&](Decl* d) {
        d->name = ExpectIdent();
        // A typed constant takes its type and then a value that may be an initialisation list; an
        // untyped one takes a plain expression.
        if (Accept(Tok::Colon)) {
            d->type = ParseType();
            Expect(Tok::Eq);
            d->value = ParseInitValue();
        } else {
            Expect(Tok::Eq);
            d->value = ParseExpr();
        }
    });
}

void Parser::ParseTypeSection(std::vector<Decl*>& out) {
    ParseSection(out, DeclKind::Type, [&](Decl* d) {
        d->name = ExpectIdent();
        Expect(Tok::Eq);
        if (Is(Tok::KwClass) || Is(Tok::KwInterface) || Is(Tok::KwObject))
            Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Die Deklaration von Klassen"}));
        d->type = ParseType();
    });
}

void Parser::ParseVarSection(std::vector<Decl*>& out) {
    ParseSection(out, DeclKind::Var, [&](Decl* d) {
        // positions runs parallel to names, one entry per name, so each variable keeps its own
        // source position.
        d->positions.push_back(Cur().pos);
        d->names.push_back(ExpectIdent());
        while (Accept(Tok::Comma)) {
            d->positions.push_back(Cur().pos);
            d->names.push_back(ExpectIdent());
        }
        Expect(Tok::Colon);
        d->type = ParseType();
        // An initial value is accepted after any name list here; nothing in the parser checks how
        // many names precede it.
        if (Accept(Tok::Eq)) d->value = ParseInitValue();
    });
}

RoutineDecl* Parser::ParseRoutine(bool inRoutine) {
    bool isFunction = Is(Tok::KwFunction);
    Next();
    auto* r = arena_.New<RoutineDecl>();
    // The routine's position is its name, not its procedure or function keyword.
    r->pos = Cur().pos;
    r->name = ExpectIdent();
    // A qualified name such as Name.Method is rejected as a method implementation.
    if (Is(Tok::Dot)) Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Die Deklaration von Methoden"}));
    ParseHeadingRest(r, isFunction);
    Expect(Tok::Semi);
    // directives
    for (;;) {
        // Directives may come in any order and may repeat; each needs its own ';'. Calling
        // conventions and inline are consumed and dropped.
        if (IsIdentText(u"forward")) {
            Next();
            r->forward = true;
            Expect(Tok::Semi);
        } else if (IsIdentText(u"overload")) {
            Next();
            r->overload = true;
            Expect(Tok::Semi);
        } else if (IsIdentText(u"register") || IsIdentText(u"stdcall") || IsIdentText(u"cdecl") ||
                   IsIdentText(u"inline")) {
            Next();
            Expect(Tok::Semi);
        } else if (IsIdentText(u"external")) {
            Fail(Cur().pos, Fmt(msg::kNotSupported, {u"'external'"}));
        } else {
            break;
        }
    }
    // A forward declaration ends after its directives, with no local declarations and no body
    // parsed.
    if (r->forward) return r;
    // Local declarations are read with inRoutine true, which makes ParseDeclSection refuse a
    // nested routine.
    ParseDeclSection(r->locals, true);
    (void)inRoutine;
    if (!Is(Tok::KwBegin)) FailExpected(u"'begin'");
    r->body = ParseCompound();
    // A routine body ends with ';', unlike the main block, which ends with '.'.
    Expect(Tok::Semi);
    return r;
}

void Parser::ParseHeadingRest(RoutineDecl* r, bool isFunction) {
    r->sig.isFunction = isFunction;
    // The parameter list is optional, so "procedure P;" and "procedure P();" both give no
    // parameters.
    if (Accept(Tok::LParen)) ParseParams(r->sig.params, Tok::RParen);
    if (isFunction) {
        Expect(Tok::Colon);
        r->sig.result = ParseParamType();
    }
}

void Parser::ParseParams(std::vector<ParamDecl>& out, Tok close) {
    if (Accept(close)) return;
    for (;;) {
        ParamDecl p;
        if (Accept(Tok::KwConst))
            p.mode = ParamMode::Const;
        else if (Accept(Tok::KwVar))
            p.mode = ParamMode::Var;
        else if (IsIdentText(u"out") && Ahead(1).kind == Tok::Ident) {
            Next();
            p.mode = ParamMode::Out;
        }
        p.positions.push_back(Cur().pos);
        p.names.push_back(ExpectIdent());
        while (Accept(Tok::Comma)) {
            p.positions.push_back(Cur().pos);
            p.names.push_back(ExpectIdent());
        }
        // Builds the same text that Expect(Tok::Colon) would produce.
        if (!Is(Tok::Colon)) Fail(Cur().pos, Fmt(msg::kExpectedFound, {u"':'", Describe(Cur())}));
        Next();
        p.type = ParseParamType();
        // The default value is parsed as any expression; this parser does not check that it is
        // constant.
        if (Accept(Tok::Eq)) p.defaultValue = ParseExpr();
        out.push_back(std::move(p));
        // ';' starts the next group of parameters; anything else must be the closing token, ')'
        // for routines or ']' for property indexes.
        if (Accept(Tok::Semi)) continue;
        Expect(close);
        return;
    }
}

// Parameter and result types are limited to a type name or "array of ...", so records,
// enumerations and subranges cannot be written inline here.
TypeExpr* Parser::ParseParamType() {
    if (Is(Tok::KwArray)) {
        SrcPos pos = Cur().pos;
        Next();
        Expect(Tok::KwOf);
        auto* t = arena_.New<TypeExpr>();
        t->pos = pos;
        // "array of const" gives a ConstArray with no element type.
        if (Accept(Tok::KwConst)) {
            t->kind = TypeExprKind::ConstArray;
            return t;
        }
        t->kind = TypeExprKind::DynArray; // an open array: the compiler tells the two apart by context
        // Only this path names the DynArray node "open"; ParseArrayType sets no name on its
        // DynArray nodes.
        t->name = u"open";
        t->elem = ParseParamType();
        return t;
    }
    auto* t = arena_.New<TypeExpr>();
    t->kind = TypeExprKind::Named;
    t->pos = Cur().pos;
    t->name = ExpectIdent();
    return t;
}

SigDecl* Parser::ParseProcTypeSig(bool isFunction) {
    auto* sig = arena_.New<SigDecl>();
    sig->isFunction = isFunction;
    if (Accept(Tok::LParen)) ParseParams(sig->params, Tok::RParen);
    if (isFunction) {
        Expect(Tok::Colon);
        sig->result = ParseParamType();
    }
    return sig;
}

TypeExpr* Parser::ParseType() {
    // The guard also limits types nested through recursion, such as "set of" or "array of" inside
    // one another.
    DepthGuard guard(*this, Cur().pos);
    SrcPos pos = Cur().pos;
    auto* t = arena_.New<TypeExpr>();
    t->pos = pos;
    // 'packed' is accepted before any type and has no effect.
    Accept(Tok::KwPacked);
    switch (Cur().kind) {
    // An enumeration lists names, each with an optional explicit value, as in "(a, b = 5, c)".
    case Tok::LParen: {
        Next();
        t->kind = TypeExprKind::Enum;
        for (;;) {
            EnumItem item;
            item.pos = Cur().pos;
            item.name = ExpectIdent();
            if (Accept(Tok::Eq)) item.value = ParseExpr();
            t->items.push_back(std::move(item));
            if (Accept(Tok::Comma)) continue;
            Expect(Tok::RParen);
            break;
        }
        return t;
    }
    case Tok::KwSet:
        Next();
        Expect(Tok::KwOf);
        t->kind = TypeExprKind::Set;
        t->elem = ParseType();
        return t;
    case Tok::KwArray:
        return ParseArrayType(pos);
    case Tok::KwRecord:
        return ParseRecordType(pos);
    case Tok::KwProcedure:
    case Tok::KwFunction: {
        bool isFunction = Is(Tok::KwFunction);
        Next();
        t->kind = TypeExprKind::Proc;
        t->sig = ParseProcTypeSig(isFunction);
        // The signature is read first, and only then is a following "of object" rejected.
        if (Is(Tok::KwOf) && Ahead(1).kind == Tok::KwObject)
            Fail(Cur().pos, Fmt(msg::kNotSupported, {u"'of object'"}));
        return t;
    }
    case Tok::Caret:
        Fail(pos, Fmt(msg::kNotSupported, {u"Ein Zeigertyp"}));
    case Tok::KwFile:
        Fail(pos, Fmt(msg::kNotSupported, {u"Ein Dateityp"}));
    case Tok::KwClass:
    case Tok::KwObject:
    case Tok::KwInterface:
        Fail(pos, Fmt(msg::kNotSupported, {u"Die Deklaration von Klassen"}));
    default:
        break;
    }
    // a named type, string[N], or a subrange lo..hi
    if (Is(Tok::Ident) && Ahead(1).kind != Tok::DotDot && Ahead(1).kind != Tok::LParen) {
        t->kind = TypeExprKind::Named;
        t->name = ExpectIdent();
        // In string[N] the length is parsed and discarded, and the type stays the plain name
        // string.
        if (SameIdent(t->name, u"string") && Accept(Tok::LBracket)) { // short string: a plain string here
            ParseExpr();
            Expect(Tok::RBracket);
        } else if (Is(Tok::Dot)) {
            Fail(Cur().pos, Fmt(msg::kExpectedFound, {u"';'", Describe(Cur())}));
        }
        // A plain type name returns here; only a name followed by '..' becomes the low bound of a
        // subrange.
        if (!Is(Tok::DotDot)) return t;
        Expr* lo = NewExpr(ExprKind::Ident, pos);
        lo->text = t->name;
        t->kind = TypeExprKind::Subrange;
        t->lo = lo;
    } else {
        t->kind = TypeExprKind::Subrange;
        // Bounds are simple expressions, so relational operators are not taken in and "0..N-1" has
        // the bounds 0 and N-1.
        t->lo = ParseSimple();
    }
    Expect(Tok::DotDot);
    t->hi = ParseSimple();
    return t;
}

TypeExpr* Parser::ParseArrayType(SrcPos pos) {
    Next(); // array
    auto* t = arena_.New<TypeExpr>();
    t->pos = pos;
    if (Accept(Tok::LBracket)) {
        // Each index is a full type and several are separated by commas: "array[1..3, Boolean] of
        // X" has two indexes.
        t->kind = TypeExprKind::StaticArray;
        do
            t->indexes.push_back(ParseType());
        while (Accept(Tok::Comma));
        Expect(Tok::RBracket);
        Expect(Tok::KwOf);
        t->elem = ParseType();
        return t;
    }
    Expect(Tok::KwOf);
    if (Is(Tok::KwConst)) {
        Next();
        t->kind = TypeExprKind::ConstArray;
        return t;
    }
    t->kind = TypeExprKind::DynArray;
    t->elem = ParseType();
    return t;
}

TypeExpr* Parser::ParseRecordType(SrcPos pos) {
    Next(); // record
    auto* t = arena_.New<TypeExpr>();
    t->pos = pos;
    t->kind = TypeExprKind::Record;
    // The ';' after the last field is optional: without it the loop breaks and 'end' must follow.
    // "record end" gives a record with no fields.
    while (!Is(Tok::KwEnd)) {
        if (Is(Tok::KwCase)) Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Ein varianter Record-Teil"}));
        if (Is(Tok::KwProcedure) || Is(Tok::KwFunction) || Is(Tok::KwProperty) || Is(Tok::KwConstructor))
            Fail(Cur().pos, Fmt(msg::kNotSupported, {u"Eine Methode in einem Record"}));
        FieldDecl f;
        f.positions.push_back(Cur().pos);
        f.names.push_back(ExpectIdent());
        while (Accept(Tok::Comma)) {
            f.positions.push_back(Cur().pos);
            f.names.push_back(ExpectIdent());
        }
        Expect(Tok::Colon);
        f.type = ParseType();
        t->fields.push_back(std::move(f));
        if (!Accept(Tok::Semi)) break;
    }
    Expect(Tok::KwEnd);
    return t;
}

// ---------------------------------------------------------------- statements

Stmt* Parser::ParseCompound() {
    Stmt* s = NewStmt(StmtKind::Compound);
    Expect(Tok::KwBegin);
    ParseStatementList(s->list);
    // endPos records the 'end' token before Expect consumes it.
    s->endPos = Cur().pos;
    Expect(Tok::KwEnd);
    return s;
}

void Parser::ParseStatementList(std::vector<Stmt*>& out) {
    for (;;) {
        Stmt* s = ParseStatement();
        // Empty statements are dropped, so "begin ; ; end" gives an empty list.
        if (s->kind != StmtKind::Empty) out.push_back(s);
        if (Accept(Tok::Semi)) continue;
        // a missing ';' between two statements reads best as exactly that
        switch (Cur().kind) {
        case Tok::KwEnd:
        case Tok::KwUntil:
        case Tok::KwExcept:
        case Tok::KwFinally:
        case Tok::End:
            return;
        case Tok::KwElse:
            return;
        default:
            FailExpected(u"';'");
        }
    }
}

Stmt* Parser::ParseStatement() {
    DepthGuard guard(*this, Cur().pos);
    // The node is created before the switch, so it carries the first token's position, and the
    // empty cases can return it as it is.
    Stmt* s = NewStmt(StmtKind::Empty);
    switch (Cur().kind) {
    // Tokens that can follow a statement produce an Empty statement, which is what allows "begin
    // end" and stray ';' tokens.
    case Tok::Semi:
    case Tok::KwEnd:
    case Tok::KwUntil:
    case Tok::KwExcept:
    case Tok::KwFinally:
    case Tok::KwElse:
    case Tok::End:
        s->kind = StmtKind::Empty;
        return s;
    case Tok::KwBegin:
        return ParseCompound();
    case Tok::KwIf:
        return ParseIf();
    case Tok::KwCase:
        return ParseCase();
    case Tok::KwFor:
        return ParseFor();
    case Tok::KwWhile:
        Next();
        s->kind = StmtKind::While;
        s->a = ParseExpr();
        Expect(Tok::KwDo);
        s->s1 = ParseStatement();
        return s;
    case Tok::KwRepeat:
        Next();
        s->kind = StmtKind::Repeat;
        ParseStatementList(s->list);
        s->endPos = Cur().pos;
        Expect(Tok::KwUntil);
        s->a = ParseExpr();
        return s;
    case Tok::KwTry:
        return ParseTry();
    case Tok::KwRaise:
        Next();
        s->kind = StmtKind::Raise;
        // raise without an expression is recognised by the token that ends the statement.
        if (!Is(Tok::Semi) && !Is(Tok::KwEnd) && !Is(Tok::KwElse) && !Is(Tok::KwUntil) &&
            !Is(Tok::KwExcept) && !Is(Tok::KwFinally) && !Is(Tok::End))
            s->a = ParseExpr();
        return s;
    case Tok::KwWith:
        Next();
        s->kind = StmtKind::With;
        s->exprs.push_back(ParseExpr());
        while (Accept(Tok::Comma))
            s->exprs.push_back(ParseExpr());
        Expect(Tok::KwDo);
        s->s1 = ParseStatement();
        return s;
    case Tok::KwGoto:
        Fail(s->pos, Fmt(msg::kNotSupported, {u"'goto'"}));
    case Tok::KwInherited:
        Fail(s->pos, Fmt(msg::kNotSupported, {u"'inherited'"}));
    case Tok::Ident:
    case Tok::LParen:
        break;
    default:
        FailExpected(msg::kStatement);
    }
    // Any other statement starts with a designator: ':=' after it makes an assignment, and
    // otherwise the designator itself is the call, including a bare procedure name without
    // parentheses.
    Expr* target = ParseFactor();
    if (Is(Tok::Assign)) {
        Next();
        s->kind = StmtKind::Assign;
        s->a = target;
        s->b = ParseExpr();
        return s;
    }
    // The ':=' hint is given only for a bare identifier; "a[1] = 2" goes on as a call statement.
    if (Is(Tok::Eq) && target->kind == ExprKind::Ident) // a classic slip: '=' for ':='
        FailExpected(u"':='");
    s->kind = StmtKind::Call;
    s->a = target;
    return s;
}

Stmt* Parser::ParseIf() {
    Stmt* s = NewStmt(StmtKind::If);
    Next();
    s->a = ParseExpr();
    Expect(Tok::KwThen);
    s->s1 = ParseStatement();
    // The check comes before Accept(else) because ParseStatement stops at ';', and the caller
    // would otherwise see an 'else' with no if.
    if (Is(Tok::Semi) && Ahead(1).kind == Tok::KwElse)
        Fail(Cur().pos, std::u16string(msg::kSemicolonBeforeElse));
    if (Accept(Tok::KwElse)) s->s2 = ParseStatement();
    return s;
}

Stmt* Parser::ParseCase() {
    Stmt* s = NewStmt(StmtKind::Case);
    Next();
    s->a = ParseExpr();
    Expect(Tok::KwOf);
    // Labels are values or ranges separated by commas; the last branch's ';' is optional.
    while (!Is(Tok::KwElse) && !Is(Tok::KwEnd)) {
        CaseBranch br;
        do
            br.labels.push_back(ParseElement());
        while (Accept(Tok::Comma));
        Expect(Tok::Colon);
        br.body = ParseStatement();
        s->branches.push_back(br);
        if (!Accept(Tok::Semi)) break;
    }
    // The else part of a case is a statement list kept in s->list, apart from the labelled
    // branches.
    if (Accept(Tok::KwElse)) {
        s->hasElse = true;
        ParseStatementList(s->list);
    }
    s->endPos = Cur().pos;
    Expect(Tok::KwEnd);
    return s;
}

Stmt* Parser::ParseFor() {
    Stmt* s = NewStmt(StmtKind::For);
    Next();
    // The loop variable must be a plain identifier; its node gets that identifier's position.
    Expr* var = NewExpr(ExprKind::Ident, Cur().pos);
    var->text = ExpectIdent();
    s->a = var;
    if (Is(Tok::KwIn)) Fail(Cur().pos, Fmt(msg::kNotSupported, {u"'for ... in'"}));
    Expect(Tok::Assign);
    s->b = ParseExpr();
    if (Accept(Tok::KwDownto))
        s->downto = true;
    else
        Expect(Tok::KwTo);
    s->c = ParseExpr();
    Expect(Tok::KwDo);
    s->s1 = ParseStatement();
    return s;
}

Stmt* Parser::ParseTry() {
    // The kind is set once finally or except is seen. list holds the try part, and list2 holds the
    // finally part, the except block or the else part after on-handlers.
    Stmt* s = NewStmt(StmtKind::Empty);
    Next();
    ParseStatementList(s->list);
    if (Accept(Tok::KwFinally)) {
        s->kind = StmtKind::TryFinally;
        ParseStatementList(s->list2);
        s->endPos = Cur().pos;
        Expect(Tok::KwEnd);
        return s;
    }
    if (!Is(Tok::KwExcept)) FailExpected(u"'except' oder 'finally'");
    Next();
    s->kind = StmtKind::TryExcept;
    // With on-handlers, list2 is filled only by an else part; without them, list2 is the whole
    // except block.
    if (IsIdentText(u"on")) {
        while (IsIdentText(u"on")) {
            Next();
            ExceptHandler h;
            // A colon after the first identifier means "on E: T do", so the name becomes the
            // variable and Next skips the colon; "on T do" has no variable.
            if (Ahead(1).kind == Tok::Colon) {
                h.varPos = Cur().pos;
                h.varName = ExpectIdent();
                Next();
            }
            h.typePos = Cur().pos;
            h.typeName = ExpectIdent();
            Expect(Tok::KwDo);
            h.body = ParseStatement();
            s->handlers.push_back(std::move(h));
            // Handlers are separated by ';' and the last may omit it.
            if (!Accept(Tok::Semi)) break;
        }
        if (Accept(Tok::KwElse)) {
            s->hasElse = true;
            ParseStatementList(s->list2);
        }
    } else {
        ParseStatementList(s->list2); // a bare handler catches everything
    }
    s->endPos = Cur().pos;
    Expect(Tok::KwEnd);
    return s;
}

// ---------------------------------------------------------------- expressions

namespace {
// Binding strength of a binary operator: relational 1, additive 2, multiplicative 3; 0 for others.
int Precedence(Tok k) {
    switch (k) {
    case Tok::Eq:
    case Tok::NotEq:
    case Tok::Less:
    case Tok::Greater:
    case Tok::LessEq:
    case Tok::GreaterEq:
    case Tok::KwIn:
    case Tok::KwIs:
        return 1;
    case Tok::Plus:
    case Tok::Minus:
    // or and xor bind like + and -, so "x = 1 or y = 2" parses as (x = (1 or y)) = 2, and
    // parentheses are needed around comparisons.
    case Tok::KwOr:
    case Tok::KwXor:
        return 2;
    case Tok::Star:
    case Tok::Slash:
    case Tok::KwDiv:
    case Tok::KwMod:
    case Tok::KwAnd:
    case Tok::KwShl:
    case Tok::KwShr:
    case Tok::KwAs:
        return 3;
    default:
        return 0;
    }
}
} // namespace

Expr* Parser::ParseExpr() {
    DepthGuard guard(*this, Cur().pos);
    // A full expression starts at level 1, the relational operators.
    return ParseBinary(1);
}

Expr* Parser::ParseSimple() {
    // A simple expression starts at level 2, so it never consumes a relational operator; subrange
    // bounds rely on this.
    return ParseBinary(2);
}

// a op b op c ... is a chain, not nesting: the compiler walks its links in a loop, so only the
// operands' own depth counts against the limit.
Expr* Parser::ParseBinary(int level) {
    // Level 4 is a single factor. Each level parses operands one level higher and then loops over
    // its own operators, so "a - b - c" groups as (a - b) - c.
    if (level > 3) return ParseFactor();
    Expr* e = ParseBinary(level + 1);
    bool first = true;
    while (Precedence(Cur().kind) == level) {
        Tok k = Cur().kind;
        SrcPos pos = Cur().pos;
        Next();
        Expr* b = ParseBinary(level + 1);
        // Only the first operator at a level builds an ordinary Binary node; any later ones become
        // chain links.
        if (first) {
            e = Binary(k, pos, e, b);
            first = false;
            continue;
        }
        Expr* link = NewExpr(ExprKind::Binary, pos);
        link->op = k;
        link->a = e;
        link->b = b;
        link->chain = true;
        // A link does not add a level over e. In a + b + c + d with depth-0 operands, the first
        // node has depth 1, and the links for c and d have max(1, 0 + 1) = 1, so a long chain
        // stays at depth 1.
        link->depth = std::max(e->depth, b->depth + 1);
        if (link->depth > kMaxDepth) Fail(pos, std::u16string(msg::kNestingTooDeep));
        e = link;
    }
    return e;
}

Expr* Parser::ParseFactor() {
    DepthGuard guard(*this, Cur().pos);
    const Token& t = Cur();
    SrcPos pos = t.pos;
    Expr* e = nullptr;
    switch (t.kind) {
    case Tok::Int:
    case Tok::Float:
        e = NewExpr(t.kind == Tok::Int ? ExprKind::IntLit : ExprKind::FloatLit, pos);
        // Both values are copied whatever the kind, and the field unused for that kind keeps the
        // token's default.
        e->ival = t.intValue;
        e->fval = t.floatValue;
        e->text = t.text;
        Next();
        return e;
    case Tok::Str:
        e = NewExpr(ExprKind::StrLit, pos);
        e->text = t.text;
        Next();
        // A string literal may take designator parts, as in 'abc'[1].
        return ParseDesignatorRest(e);
    case Tok::KwNil:
        Next();
        return NewExpr(ExprKind::Nil, pos);
    case Tok::KwNot:
    case Tok::Minus:
    case Tok::Plus:
    case Tok::At: {
        Tok op = t.kind;
        Next();
        // A prefix operator applies to one factor only, so "-a * b" is (-a) * b and "not a = b" is
        // (not a) = b.
        Expr* operand = ParseFactor();
        e = NewExpr(op == Tok::At ? ExprKind::AddrOf : ExprKind::Unary, pos);
        e->op = op;
        e->a = operand;
        e->depth = operand->depth + 1;
        if (e->depth > kMaxDepth) Fail(pos, std::u16string(msg::kNestingTooDeep));
        return e;
    }
    case Tok::LParen: {
        Next();
        Expr* inner = ParseExpr();
        Expect(Tok::RParen);
        // Parentheses add no depth of their own; the guards in ParseExpr and ParseFactor count the
        // recursion instead.
        return ParseDesignatorRest(inner);
    }
    case Tok::LBracket: {
        Next();
        e = NewExpr(ExprKind::SetCons, pos);
        // "[]" is an empty set; each element is a value or a range.
        if (!Is(Tok::RBracket)) {
            do {
                Expr* el = ParseElement();
                e->depth = std::max(e->depth, el->depth + 1);
                e->args.push_back(el);
            } while (Accept(Tok::Comma));
        }
        if (e->depth > kMaxDepth) Fail(pos, std::u16string(msg::kNestingTooDeep));
        Expect(Tok::RBracket);
        return e;
    }
    case Tok::Ident:
        e = NewExpr(ExprKind::Ident, pos);
        e->text = t.text;
        Next();
        return ParseDesignatorRest(e);
    case Tok::KwInherited:
        Fail(pos, Fmt(msg::kNotSupported, {u"'inherited'"}));
    default:
        // Fail and FailExpected throw, so every path through this switch either returns or leaves
        // by exception.
        FailExpected(msg::kExpression);
    }
}

// An element of a set constructor or a case label: a value or a range lo..hi.
Expr* Parser::ParseElement() {
    SrcPos p = Cur().pos;
    // Both bounds are full expressions, so "1..N+1" is one range.
    Expr* lo = ParseExpr();
    if (!Accept(Tok::DotDot)) return lo;
    Expr* r = NewExpr(ExprKind::Range, p);
    r->a = lo;
    r->b = ParseExpr();
    r->depth = std::max(r->a->depth, r->b->depth) + 1;
    return r;
}

Expr* Parser::ParseDesignatorRest(Expr* e) {
    for (;;) {
        SrcPos pos = Cur().pos;
        Expr* n = nullptr;
        // A dot is taken as member access only when an identifier follows; otherwise it is left to
        // the caller, such as the Expect(Tok::Dot) after the main block.
        if (Is(Tok::Dot) && Ahead(1).kind == Tok::Ident) {
            Next();
            // A member node's position is its name, not the dot.
            n = NewExpr(ExprKind::Member, Cur().pos);
            n->text = Cur().text;
            n->a = e;
            Next();
        } else if (Is(Tok::LBracket)) {
            Next();
            n = NewExpr(ExprKind::Index, pos);
            n->a = e;
            do
                n->args.push_back(ParseExpr());
            while (Accept(Tok::Comma));
            Expect(Tok::RBracket);
        } else if (Is(Tok::LParen)) {
            Next();
            n = NewExpr(ExprKind::Call, pos);
            n->a = e;
            if (!Is(Tok::RParen)) {
                do
                    n->args.push_back(ParseExpr());
                while (Accept(Tok::Comma));
            }
            Expect(Tok::RParen);
        } else if (Is(Tok::Caret)) {
            Fail(pos, Fmt(msg::kNotSupported, {u"Die Dereferenzierung von Zeigern"}));
        } else {
            return e;
        }
        // A new node is one deeper than its base and its deepest argument: for a[i](x) with
        // depth-0 parts, the Index node has depth 1 and the Call node depth 2.
        int d = e->depth;
        for (Expr* a : n->args)
            d = std::max(d, a->depth);
        n->depth = d + 1;
        if (n->depth > kMaxDepth) Fail(pos, std::u16string(msg::kNestingTooDeep));
        e = n;
    }
}

// A typed constant's value: an expression, or a parenthesised list of values (arrays), or
// (Name: value; ...) for records. A one-element list is an ordinary parenthesised expression.
Expr* Parser::ParseInitValue() {
    DepthGuard guard(*this, Cur().pos);
    // Only a value starting with '(' can be a list, so everything else is a plain expression.
    if (!Is(Tok::LParen)) return ParseExpr();
    SrcPos pos = Cur().pos;
    // decide between (expr) and a list by scanning to the matching parenthesis
    size_t depth = 0, k = pos_;
    bool list = false;
    // pos_ is the index of the '('. Brackets are counted, and at depth 1 a ',' or ';', or a ':'
    // right after a first identifier, marks a list: "(1, 2)" and "(X: 1; Y: 2)" are lists, "(1 +
    // 2)" is not.
    for (; k < toks_.size(); ++k) {
        Tok kind = toks_[k].kind;
        if (kind == Tok::LParen || kind == Tok::LBracket) {
            ++depth;
        } else if (kind == Tok::RParen || kind == Tok::RBracket) {
            if (--depth == 0) break;
        } else if (depth == 1 &&
                   (kind == Tok::Comma || kind == Tok::Semi ||
                    (kind == Tok::Colon && k == pos_ + 2 && toks_[pos_ + 1].kind == Tok::Ident))) {
            list = true;
            break;
        } else if (kind == Tok::End) {
            break;
        }
    }
    bool followedByOperator = false;
    // When no list was found and the closing ')' is followed by anything but ';', ',' or ')', the
    // '(' opens a larger expression such as "(1 + 2) * 3", which ParseExpr reads whole.
    if (!list && k < toks_.size() && toks_[k].kind == Tok::RParen && k + 1 < toks_.size()) {
        Tok after = toks_[k + 1].kind;
        followedByOperator = after != Tok::Semi && after != Tok::Comma && after != Tok::RParen;
    }
    if (!list && followedByOperator) return ParseExpr();
    Next(); // (
    Expr* e = NewExpr(ExprKind::InitList, pos);
    // Whether the list holds record fields is decided by its first item alone.
    bool record = Is(Tok::Ident) && Ahead(1).kind == Tok::Colon;
    if (!Is(Tok::RParen)) {
        for (;;) {
            if (record) {
                e->names.push_back(ExpectIdent());
                Expect(Tok::Colon);
            }
            // Items recurse, so arrays of arrays or of records nest: "((1, 2), (3, 4))".
            Expr* item = ParseInitValue();
            e->depth = std::max(e->depth, item->depth + 1);
            e->args.push_back(item);
            if (record ? Accept(Tok::Semi) : Accept(Tok::Comma)) {
                // A record list may end with ';' before ')', as in "(X: 1; Y: 2;)".
                if (record && Is(Tok::RParen)) break;
                continue;
            }
            break;
        }
    }
    Expect(Tok::RParen);
    // A one-item list that is not a record is unwrapped, so "(5)" gives the expression 5, while
    // "((1, 2))" keeps its outer list because its item is itself a list.
    if (!record && e->args.size() == 1 && e->args[0]->kind != ExprKind::InitList) return e->args[0];
    return e;
}

// ---------------------------------------------------------------- host declaration texts

RoutineDecl* Parser::ParseHeadingText(bool* isConstructor) {
    *isConstructor = false;
    // The text must hold exactly one heading. A constructor is read with no result, like a
    // procedure, and only *isConstructor tells it apart.
    bool isFunction = false;
    if (Is(Tok::KwFunction)) {
        isFunction = true;
    } else if (Is(Tok::KwConstructor)) {
        *isConstructor = true;
    } else if (!Is(Tok::KwProcedure)) {
        FailExpected(u"'procedure', 'function' oder 'constructor'");
    }
    Next();
    auto* r = arena_.New<RoutineDecl>();
    r->pos = Cur().pos;
    r->name = ExpectIdent();
    ParseHeadingRest(r, isFunction);
    // The trailing ';' and the listed method directives are optional and dropped; any other
    // leftover token fails with end of file expected.
    Accept(Tok::Semi);
    while (IsIdentText(u"overload") || IsIdentText(u"virtual") || IsIdentText(u"override") ||
           IsIdentText(u"abstract") || IsIdentText(u"reintroduce")) {
        Next();
        Accept(Tok::Semi);
    }
    if (!Is(Tok::End)) FailExpected(msg::kEndOfFile);
    return r;
}

PropertyDeclAst Parser::ParsePropertyText() {
    PropertyDeclAst p;
    Expect(Tok::KwProperty);
    p.pos = Cur().pos;
    p.name = ExpectIdent();
    // Index parameters in brackets use the same parameter grammar, with ']' as the closing token.
    if (Accept(Tok::LBracket)) ParseParams(p.indexes, Tok::RBracket);
    Expect(Tok::Colon);
    p.type = ParseParamType();
    // "read X write Y" parts are accepted for readability; the bindings decide what exists
    while (IsIdentText(u"read") || IsIdentText(u"write")) {
        Next();
        // The name after each read or write is consumed and not kept.
        ExpectIdent();
    }
    Accept(Tok::Semi);
    if (IsIdentText(u"default")) {
        Next();
        // The 'default' directive only sets isDefault.
        p.isDefault = true;
        Accept(Tok::Semi);
    }
    if (!Is(Tok::End)) FailExpected(msg::kEndOfFile);
    return p;
}

std::vector<Decl*> Parser::ParseDeclarationText() {
    std::vector<Decl*> out;
    // Declarations are read with inRoutine false, so routines are allowed, and the text must end
    // right after them.
    ParseDeclSection(out, false);
    if (!Is(Tok::End)) FailExpected(msg::kEndOfFile);
    return out;
}

} // namespace vx::pascal
