#pragma once
// Syntax colouring for the printer, read from the editor itself: whatever lexer shows the document
// (the view's highlighters reach the control through one), its style of every character and the
// colour and font of each style. So the page looks like the screen without a second tokenizer run.

#include "printing/PageRenderer.h"
#include "printing/uPrintManager.h"

#include <QPointer>
#include <array>
#include <optional>

class QsciScintilla;

class TEditorStyleSource : public TPrintTokenSource {
public:
    explicit TEditorStyleSource(QsciScintilla* Editor);

    // Styles the whole text (a lexer may do it in slices: asked again until it is done) and takes
    // the look of every style from the lexer.
    void Reset() override;
    // Runs of the editor's next line; Line is its text as the renderer holds it.
    std::vector<TPrintRun> NextLine(const QString& Line) override;

private:
    QPointer<QsciScintilla> FEditor;
    int FLine = 0;
    // The look of each style; empty for the styles that print as plain text.
    std::array<std::optional<TPrintRun>, 256> FStyles;
};

// A source for the editor's current lexer; null when the editor shows no syntax.
std::shared_ptr<TPrintTokenSource> EditorStyleSource(QsciScintilla* Editor);

// The print look of the editor view: its font (which follows the view's font steps, with a
// highlighter or without), its tab width and its styles. A view that is gone gives the job's defaults.
TPrintLook EditorPrintLook(QsciScintilla* Editor);
