// Typing at the end of a large file: what one keystroke costs the editor control, with and without
// highlighting, against the same keystrokes in a small file. Every change the control makes reaches
// its listeners (and the control's own accessibility reports); a cost that grows with the position
// of the change shows here as the difference to the small file.

#include "TypingBench.h"

#include "Samples.h"

#include "support/BenchReport.h"
#include "ui/SynEdit.h"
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

// Milliseconds per keystroke: typing a word and a line break, then deleting them again with
// Backspace, at the end of the text; with Paint, a repaint of the window after every key.
double perKeystroke(TSynEdit& Editor, bool Paint) {
    Editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QApplication::processEvents();
    const QString word = QStringLiteral("abc d\r");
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
    struct TCase {
        const char* Name;
        bool Highlight, Paint;
    };
    for (const TCase& c : {TCase{"nur Tasten", false, false}, TCase{"Tasten und Neuzeichnen", false, true},
                           TCase{"Tasten, Neuzeichnen, Hervorhebung", true, true}}) {
        double figures[2];
        int i = 0;
        for (const QByteArray* text : {&large, &small}) {
            editor.setLexer(nullptr);
            editor.Document().LoadUtf8(*text);
            if (c.Highlight) editor.setLexer(&lexer);
            double best = 1e9;
            for (int run = 0; run < 3; ++run)
                best = std::min(best, perKeystroke(editor, c.Paint));
            figures[i++] = best;
        }
        Print("  %-34s %10.3f %10.3f\n", c.Name, figures[0], figures[1]);
    }
}
