#pragma once
// While the caret touches a bracket, that bracket and its partner show on an aqua background in the
// editor's text colour. The matching itself is MatchBracket; this class follows the caret and draws
// the result with two indicators of the editor control.

#include <QObject>
#include <QPointer>

class TSynEdit;
class TSynLexerAdapter;

class TBracketHighlighter : public QObject {
    Q_OBJECT
public:
    // Lexer: the adapter through which the editor shows its highlighter; brackets are highlighted
    // only while it is the editor's lexer.
    TBracketHighlighter(TSynEdit* Editor, TSynLexerAdapter* Lexer, QObject* Parent = nullptr);

    // Looks at the caret again; runs by itself on every caret move and edit.
    void Update();

    // Byte positions of the highlighted bracket and its partner, -1 where there is none.
    qint64 BracketPosition() const { return FShownBracket; }
    qint64 PartnerPosition() const { return FShownPartner; }

private:
    void show(qint64 Bracket, qint64 Partner);

    QPointer<TSynEdit> FEditor;
    QPointer<TSynLexerAdapter> FLexer;
    int FBoxIndicator = -1;
    int FTextIndicator = -1;
    qint64 FShownBracket = -1;
    qint64 FShownPartner = -1;
};
