// Typing at the end of a large file: what one keystroke costs the editor control, with and without
// highlighting, against the same keystrokes in a small file. Every change the control makes reaches
// its listeners (and the control's own accessibility reports); a cost that grows with the position
// of the change shows here as the difference to the small file.

#include "TypingBench.h"

#include "Samples.h"

#include "support/BenchReport.h"
#include "ui/SynEdit.h"
#include "view/Completion.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <vector>

using vxbench::Print;

namespace {
constexpr qsizetype largeBytes = 10 << 20;
constexpr int keystrokes = 200;

void press(TSynEdit& Editor, Qt::Key Key, const QString& Text = QString()) {
    QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(&Editor, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(&Editor, &up);
}

// Milliseconds per keystroke: typing Word (a line break for "\r"), then deleting it again with
// Backspace, at the end of the text; with Paint, a repaint of the window after every key.
double perKeystroke(TSynEdit& Editor, bool Paint, const QString& Word) {
    Editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QApplication::processEvents();
    const QString& word = Word;
    QElapsedTimer clock;
    clock.start();
    int keys = 0;
    while (keys < keystrokes) {
        for (QChar c : word) {
            if (c == QLatin1Char('\r'))
                press(Editor, Qt::Key_Return, QStringLiteral("\r"));
            else
                press(Editor, Qt::Key(c.toUpper().unicode()), QString(c));
            if (Paint) Editor.viewport()->repaint();
            ++keys;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            press(Editor, Qt::Key_Backspace);
            if (Paint) Editor.viewport()->repaint();
            ++keys;
        }
    }
    return double(clock.nsecsElapsed()) / 1e6 / keys;
}
} // namespace

void TypingAtTheEnd() {
    const THighlighterSet set;
    const QByteArray large = LargeSample(QStringLiteral("SynHtmlMulti"), largeBytes);
    const QByteArray small = LargeSample(QStringLiteral("SynHtmlMulti"), 4 << 10);
    Print("\nTippen am Ende einer HTML-Datei von %.1f MB (ms je Tastendruck, %d Tasten, bester von 3)\n",
          double(large.size()) / 1e6, keystrokes);
    Print("  %-34s %10s %10s\n", "", "10 MB", "4 KB");

    TSynEdit editor;
    editor.resize(800, 600);
    editor.show();
    TSynLexerAdapter lexer;
    lexer.SetHighlighter(set.SynHtmlMulti);
    lexer.SetBaseLook(editor.font(), editor.color(), editor.paper());
    // Completion as in the window: the list opens by itself after three characters of a word.
    TCompletion completion(&editor, &lexer);
    struct TCase {
        const char* Name;
        bool Highlight, Paint, Complete;
    };
    double completing = 0;
    for (const TCase& c : {TCase{"nur Tasten", false, false, false},
                           TCase{"Tasten und Neuzeichnen", false, true, false},
                           TCase{"Tasten, Neuzeichnen, Hervorhebung", true, true, false},
                           TCase{"dazu Vervollständigung, Faltung", true, true, true}}) {
        double figures[2];
        int i = 0;
        completion.Automatic = c.Complete;
        lexer.SetFolding(c.Complete);
        editor.SetFoldMarginVisible(c.Complete);
        for (const QByteArray* text : {&large, &small}) {
            editor.setLexer(nullptr);
            editor.Document().LoadUtf8(*text);
            if (c.Highlight) editor.setLexer(&lexer);
            double best = 1e9;
            for (int run = 0; run < 3; ++run)
                // With completion a word of the text: its list opens after three characters, and
                // Enter (not chosen) closes it and breaks the line.
                best = std::min(best, perKeystroke(editor, c.Paint,
                                                   c.Complete ? QStringLiteral("summ d\r") : QStringLiteral("abc d\r")));
            figures[i++] = best;
        }
        Print("  %-34s %10.3f %10.3f\n", c.Name, figures[0], figures[1]);
        if (c.Complete) completing = figures[0];
    }
    vxbench::GoalAtMost("Tippen mit Vervollständigung am Ende von 10 MB, je Taste mit Neuzeichnen", completing, 5,
                        3, " ms");
}
