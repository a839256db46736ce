// Printing a long source file: laying 100 000 lines out on A4 pages (what every print and preview
// starts with), and printing 10 000 lines with line numbers into a PDF file, with and without the
// syntax runs of a token source; reading the runs of 100 000 lines from the styles of the editor
// (a Pascal lexer). Prints the times and pages per second.
//
// VX_BENCH_LINES sets another line count for the layout (for a quick look).

#include "printing/EditorStyles.h"
#include "printing/PageRenderer.h"
#include "printing/uPrintManager.h"
#include "support/BenchReport.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <Qsci/qscilexerpascal.h>

namespace {
const char* const sample[] = {
    "procedure TForm1.Zeichne(const Fläche: TRect; Farbe: TColor);",
    "var",
    "\ti, Länge: Integer;",
    "begin",
    "  // Grüße aus Köln: eine lange Zeile, die auf dem Papier umbrechen muss, weil sie breiter ist als der "
    "Satzspiegel",
    "  for i := 0 to Länge - 1 do Canvas.Pixels[Fläche.Left + i, Fläche.Top] := Farbe;",
    "end;",
    "",
};

// Every word that starts with a capital letter in bold blue, like keywords.
class WordRuns : public TPrintTokenSource {
public:
    void Reset() override {}
    std::vector<TPrintRun> NextLine(const QString& Line) override {
        std::vector<TPrintRun> runs;
        for (int i = 0; i < Line.size();) {
            int end = i;
            while (end < Line.size() && Line[end].isLetter())
                ++end;
            if (end > i && Line[i].isUpper()) runs.push_back(TPrintRun{i, end - i, Qt::blue, {}, true});
            i = end > i ? end : i + 1;
        }
        return runs;
    }
};

QStringList document(int Lines) {
    QStringList lines;
    lines.reserve(Lines);
    for (int i = 0; i < Lines; ++i)
        lines << QString::fromUtf8(sample[i % std::size(sample)]);
    return lines;
}

void a4(QPrinter& Printer) {
    Printer.setFullPage(true);
    Printer.setPageSize(QPageSize(QPageSize::A4));
}
} // namespace

int main(int argc, char** argv) {
    using namespace vxbench;
    QApplication app(argc, argv);
    const int layoutLines = qEnvironmentVariableIntValue("VX_BENCH_LINES") > 0
                                ? qEnvironmentVariableIntValue("VX_BENCH_LINES")
                                : 100000;
    TSynEditPrint job;
    InitPrintJob(job);
    job.LineNumbers = true;
    job.Title = QStringLiteral("bench.pas");
    {
        job.Lines = document(layoutLines);
        QPrinter printer(QPrinter::HighResolution);
        a4(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QElapsedTimer clock;
        clock.start();
        job.UpdatePages(&printer);
        const double ms = clock.nsecsElapsed() / 1e6;
        Print("Seiten umbrechen   %7d Zeilen  %5d Seiten  %8.1f ms  %8.0f Seiten/s\n", layoutLines,
              job.PageCount(), ms, job.PageCount() / (ms / 1000));
    }
    {
        // The editor's styles as the printer reads them: the whole text styled, then every line.
        TSynEdit editor;
        editor.setLexer(new QsciLexerPascal(&editor));
        editor.Document().LoadText(document(layoutLines).join(QStringLiteral("\r\n")));
        QElapsedTimer clock;
        clock.start();
        auto source = EditorStyleSource(&editor);
        source->Reset();
        const double styleMs = clock.nsecsElapsed() / 1e6;
        size_t runs = 0;
        for (int i = 0; i < editor.Document().LinesCount(); ++i)
            runs += source->NextLine(editor.Document().Lines(i)).size();
        const double ms = clock.nsecsElapsed() / 1e6;
        Print("Stile lesen        %7d Zeilen  %8zu Abschnitte  %8.1f ms (davon einfärben %.1f ms)\n",
              layoutLines, runs, ms, styleMs);
    }
    QTemporaryDir dir;
    for (bool highlight : {false, true}) {
        job.Lines = document(10000);
        job.Highlighter = highlight ? std::make_shared<WordRuns>() : nullptr;
        job.Colors = highlight;
        QPrinter printer(QPrinter::HighResolution);
        a4(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
        QElapsedTimer clock;
        clock.start();
        if (!job.Print(&printer)) qFatal("Die PDF-Datei lässt sich nicht schreiben.");
        const double ms = clock.nsecsElapsed() / 1e6;
        Print("PDF drucken        %7d Zeilen  %5d Seiten  %8.1f ms  %8.0f Seiten/s  %6.1f MB  %s\n", 10000,
              job.PageCount(), ms, job.PageCount() / (ms / 1000),
              QFileInfo(printer.outputFileName()).size() / 1048576.0,
              highlight ? "Syntax farbig" : "schwarz auf weiß");
    }
    return 0;
}
