#pragma once
// The document as the editor object for scripts sees it: one text with a caret and a selection, in
// character offsets where every line break counts as the two characters CR LF. The window's editor
// control and the headless runner's plain buffer both offer it, so the script properties behave the
// same in both.

#include <QString>

class TSynEdit;

class TScriptDocument {
public:
    virtual ~TScriptDocument() = default;

    virtual QString Text() const = 0; // lines joined by CR LF
    virtual int TextLength() const = 0;
    virtual QString TextRange(int Start, int Length) const = 0;
    virtual int LinesCount() const = 0;
    virtual QString Lines(int Line) const = 0; // 0-based, without its line break

    virtual int SelStart() const = 0;
    virtual int SelLength() const = 0;
    virtual QString SelText() const = 0;
    virtual void SetSelStart(int Offset) = 0;         // caret there, nothing selected
    virtual void SetSelLength(int Length) = 0;        // select from the selection start
    virtual void SetSelText(const QString& Text) = 0; // one undo step; caret after the text
    virtual int CaretLine() const = 0;                // 0-based
    virtual int CaretCol() const = 0;                 // 0-based, in offsets within the line

    // One undo group with repaints held, around a script procedure run from a menu entry.
    virtual void BeginScriptChange() {}
    virtual void EndScriptChange() {}
};

// The main window's editor control.
class TSynEditDocument : public TScriptDocument {
public:
    explicit TSynEditDocument(TSynEdit* Editor) : FEditor(Editor) {}
    TSynEdit* Editor() const { return FEditor; }

    QString Text() const override;
    int TextLength() const override;
    QString TextRange(int Start, int Length) const override;
    int LinesCount() const override;
    QString Lines(int Line) const override;
    int SelStart() const override;
    int SelLength() const override;
    QString SelText() const override;
    void SetSelStart(int Offset) override;
    void SetSelLength(int Length) override;
    void SetSelText(const QString& Text) override;
    int CaretLine() const override;
    int CaretCol() const override;
    void BeginScriptChange() override;
    void EndScriptChange() override;

private:
    TSynEdit* FEditor;
};

// A plain text buffer with the same offset rules, for the headless runner. Line breaks of any style
// become CR LF when text comes in.
class TTextDocument : public TScriptDocument {
public:
    explicit TTextDocument(const QString& Text = QString());

    QString Text() const override { return FText; }
    int TextLength() const override { return int(FText.size()); }
    QString TextRange(int Start, int Length) const override;
    int LinesCount() const override;
    QString Lines(int Line) const override;
    int SelStart() const override { return qMin(FAnchor, FCaret); }
    int SelLength() const override { return qAbs(FCaret - FAnchor); }
    QString SelText() const override { return FText.mid(SelStart(), SelLength()); }
    void SetSelStart(int Offset) override;
    void SetSelLength(int Length) override;
    void SetSelText(const QString& Text) override;
    int CaretLine() const override;
    int CaretCol() const override;

private:
    int clamp(int Offset) const;
    int lineStart(int Offset) const;
    QString FText;
    int FAnchor = 0;
    int FCaret = 0;
};
