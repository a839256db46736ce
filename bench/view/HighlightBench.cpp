// Highlighting figures: tokenizing throughput of every highlighter, and the time to open a 20 MB HTML
// file in the editor control and show its end, with and without highlighting, and what the fold
// levels add to colouring the whole text.
//
//   bench_view                    the figures
//   bench_view --open             only the opening times
//   bench_view --typing           only the cost of typing at the end of a large file
//   bench_view --long-line        only a file that is one long line
//   bench_view --screenshots DIR  a picture of the main window per syntax (run under an X server)

#include "LongLineBench.h"
#include "Samples.h"
#include "TypingBench.h"

#include "shell/frmMain.h"
#include "support/BenchReport.h"
#include "ui/SynEdit.h"
#include "view/BracketHighlight.h"
#include "view/SynLexerAdapter.h"
#include "view/highlighters/HighlighterSet.h"
#include "view/uViewManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <algorithm>

using vxbench::Print;

namespace {
constexpr qsizetype sampleBytes = 16 << 20;
constexpr qsizetype openBytes = 20 << 20;

// Line starts and lengths (without the line break) of a CR LF text.
std::vector<std::pair<int, int>> splitLines(const QByteArray& Text) {
    std::vector<std::pair<int, int>> lines;
    int start = 0;
    for (;;) {
        const int lf = int(Text.indexOf('\n', start));
        if (lf < 0) {
            lines.emplace_back(start, int(Text.size()) - start);
            return lines;
        }
        const int end = (lf > start && Text[lf - 1] == '\r') ? lf - 1 : lf;
        lines.emplace_back(start, end - start);
        start = lf + 1;
    }
}

double tokenizeSeconds(const TSynCustomHighlighter& H, const QByteArray& Text,
                       const std::vector<std::pair<int, int>>& Lines, std::size_t& Tokens) {
    TSynTokens tokens;
    tokens.Items.reserve(4096);
    TSynRange state = 0;
    Tokens = 0;
    QElapsedTimer clock;
    clock.start();
    for (const auto& [start, length] : Lines) {
        tokens.Clear();
        state = H.TokenizeLine(Text.constData() + start, length, state, tokens);
        Tokens += tokens.Items.size();
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

void throughput() {
    const THighlighterSet set;
    Print("Durchsatz der Highlighter beim Zerlegen in Tokens (%lld MB Text je Highlighter, bester von 3)\n",
          static_cast<long long>(sampleBytes >> 20));
    Print("  %-16s %10s %12s\n", "Highlighter", "MB/s", "Tokens/Zeile");
    for (const TSynCustomHighlighter* h : set.Highlighters()) {
        // The plain HTML highlighter reads the page sample too.
        const QString sampleName =
            h->Name() == QLatin1String("SynHTML") ? QStringLiteral("SynHtmlMulti") : h->Name();
        const QByteArray text = LargeSample(sampleName, sampleBytes);
        if (text.isEmpty()) continue;
        const auto lines = splitLines(text);
        double best = 1e9;
        std::size_t tokens = 0;
        for (int run = 0; run < 3; ++run)
            best = std::min(best, tokenizeSeconds(*h, text, lines, tokens));
        Print("  %-16s %10.1f %12.1f\n", qPrintable(h->Name()), double(text.size()) / 1e6 / best,
              double(tokens) / double(lines.size()));
    }
}

// Loads the text, jumps to its end and paints the window once; milliseconds.
double openAndShowEnd(TSynEdit& Editor, const QByteArray& Text) {
    QElapsedTimer clock;
    clock.start();
    Editor.Document().LoadUtf8(Text);
    Editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    Editor.viewport()->grab();
    return double(clock.nsecsElapsed()) / 1e6;
}

// As in the program: the file name chooses the highlighter, then the text arrives; the colours of
// the whole text follow in slices from the event loop. Milliseconds until they are all there, and in
// Shown until the end was on screen.
double openAndColourAll(TSynEdit& Editor, TSynLexerAdapter& Lexer, const QByteArray& Text, double& Shown) {
    Editor.setLexer(nullptr);
    Editor.Document().Clear();
    Editor.setLexer(&Lexer);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    Shown = openAndShowEnd(Editor, Text);
    while (Lexer.StylingPending())
        QApplication::processEvents();
    Editor.viewport()->grab();
    return double(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

void openTimes() {
    const THighlighterSet set;
    const QByteArray text = LargeSample(QStringLiteral("SynHtmlMulti"), openBytes);
    constexpr int runs = 7;
    Print("\nÖffnen einer HTML-Datei von %.1f MB bis zur Anzeige ihres Endes (Median aus %d)\n",
          double(text.size()) / 1e6, runs);

    TSynEdit editor;
    editor.resize(800, 600);
    editor.show();
    std::vector<double> plain, highlighted, complete, edit, folded;
    TSynLexerAdapter lexer;
    lexer.SetHighlighter(set.SynHtmlMulti);
    lexer.SetBaseLook(editor.font(), editor.color(), editor.paper());
    // Styling alone first; the fold levels are measured on their own below.
    lexer.SetFolding(false);
    for (int run = 0; run < runs; ++run) {
        editor.setLexer(nullptr);
        editor.Document().Clear();
        plain.push_back(openAndShowEnd(editor, text));
        double shown = 0;
        complete.push_back(openAndColourAll(editor, lexer, text, shown));
        highlighted.push_back(shown);

        // One character typed near the top: restyling stops where the states agree again.
        QElapsedTimer clock;
        clock.start();
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 200, "x");
        editor.viewport()->grab();
        while (lexer.StylingPending())
            QApplication::processEvents();
        edit.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    // The same with the fold levels, set line by line with the colours.
    TSynLexerAdapter foldingLexer;
    foldingLexer.SetHighlighter(set.SynHtmlMulti);
    foldingLexer.SetBaseLook(editor.font(), editor.color(), editor.paper());
    editor.SetFoldMarginVisible(true);
    for (int run = 0; run < runs; ++run) {
        double shown = 0;
        folded.push_back(openAndColourAll(editor, foldingLexer, text, shown));
    }
    const double p = median(plain), h = median(highlighted), c = median(complete), f = median(folded);
    Print("  ohne Hervorhebung                  %8.1f ms\n", p);
    Print("  mit Hervorhebung                   %8.1f ms  (+%.1f %%)\n", h, (h - p) / p * 100.0);
    Print("  bis der ganze Text gefärbt ist     %8.1f ms\n", c);
    Print("  dasselbe mit Faltungsebenen        %8.1f ms  (+%.1f %%)\n", f, (f - c) / c * 100.0);
    vxbench::GoalAtMost("Faltungsebenen bis zum Ende gegen Färben allein", (f - c) / c * 100.0, 15, 1, " %");
    Print("  ein Zeichen oben tippen, bis alles wieder gefärbt ist %.2f ms\n", median(edit));
}

// A picture of the main window with every syntax's sample, the caret on a bracket.
int screenshots(const QString& Folder) {
    QDir().mkpath(Folder);
    TShare share;
    TMainForm form(share);
    form.show();
    const THighlighterSet& set = form.ViewManager()->Highlighters();
    int written = 0;
    for (const TSyntaxEntry& entry : set.Entries()) {
        // "keine Syntax" shows the page sample without colours.
        const QString name = entry.Highlighter ? entry.Highlighter->Name() : QStringLiteral("SynNon");
        QByteArray sample = SyntaxSample(entry.Highlighter ? name : QStringLiteral("SynHtmlMulti"));
        sample.replace("\n", "\r\n");
        form.SynEdit->Document().LoadUtf8(sample);
        form.ViewManager()->SelectSyntax(name);
        // Caret just after the first opening parenthesis that the highlighter takes as a bracket.
        const int at = int(sample.indexOf('('));
        if (at >= 0) form.SynEdit->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, at + 1);
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        const QString file = QDir(Folder).filePath(name + QLatin1String(".png"));
        if (form.grab().save(file)) {
            Print("%s\n", qPrintable(file));
            ++written;
        }
    }
    return written > 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const qsizetype shots = arguments.indexOf(QStringLiteral("--screenshots"));
    if (shots > 0 && shots + 1 < arguments.size()) return screenshots(arguments[shots + 1]);
    // --open, --typing or --long-line: only that part.
    const bool open = arguments.contains(QStringLiteral("--open"));
    const bool typing = arguments.contains(QStringLiteral("--typing"));
    const bool longLine = arguments.contains(QStringLiteral("--long-line"));
    if (!open && !typing && !longLine) throughput();
    if (!typing && !longLine) openTimes();
    if (!open && !longLine) TypingAtTheEnd();
    if (!open && !typing) LongLines();
    return 0;
}
