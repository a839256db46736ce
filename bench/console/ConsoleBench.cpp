// Console output into the real output panel, in one run beside the pipe it is measured against:
//
// - a program printing 50 MB in lines, run through the console runner into the main window's output
//   panel, side by side with the same program piped to `cat > /dev/null`; also the runner alone
//   (output counted, not shown) and how long the user interface went without answering;
// - `yes Zeile mit etwas Text` into the panel for SEKUNDEN seconds (default 60): resident memory of
//   the process, then "Anwendung abbrechen" in the middle of the flood: how long until the final line
//   is painted, and select all + copy of the full scrollback.
//
//   bench_console [SEKUNDEN]
//
// With --print the program is its own test program: it writes the lines to standard output.

#include "console/CommandLine.h"
#include "console/ConsoleRunner.h"
#include "document/uShare.h"
#include "shell/frmMain.h"
#include "support/BenchReport.h"
#include "support/UiWatch.h"
#include "ui/OutputView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {
constexpr long long totalBytes = 50LL * 1000 * 1000;
constexpr int repetitions = 3;

int printLines() {
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    long long written = 0;
    for (long long n = 1; written < totalBytes; ++n) {
        char line[128];
        const int length = std::snprintf(
            line, sizeof line, "Zeile %08lld: Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n", n);
        std::fwrite(line, 1, size_t(length), stdout);
        written += length;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

QString printCommand() {
    return ShellQuote(QCoreApplication::applicationFilePath()) + QLatin1String(" --print");
}

// Best of a few runs, in seconds.
double best(const std::function<double()>& Run) {
    double result = 1e9;
    for (int i = 0; i < repetitions; ++i)
        result = std::min(result, Run());
    return result;
}

double pipeToCat() {
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), printCommand() + QLatin1String(" | cat > /dev/null")});
    return timer.nsecsElapsed() / 1e9;
}

// Runs the printing program through Runner until its final message; MaxGap receives the longest time
// in milliseconds that the user-interface thread went without answering.
double throughRunner(TConsoleRunner& Runner, bool& Finished, qint64& MaxGap) {
    Finished = false;
    TUiWatch watch;
    QElapsedTimer timer;
    timer.start();
    watch.Start();
    Runner.RunConsoleApp(printCommand());
    while (!Finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = timer.nsecsElapsed() / 1e9;
    watch.Stop();
    MaxGap = watch.LongestGapMs();
    return seconds;
}

// Notes the first repaint of a widget after Armed is set.
class TPaintWatch : public QObject {
public:
    bool Armed = false;
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* E) override {
        if (Armed && E->type() == QEvent::Paint) Painted = true;
        return false;
    }
};
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--print") == 0) return printLines();
    QApplication app(argc, argv);
    const double floodSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 60;
    using namespace vxbench;

    const double pipe = best(pipeToCat);

    // The runner alone: deliveries counted, nothing shown.
    long long received = 0;
    bool finished = false;
    qint64 gap = 0;
    double runnerAlone = 1e9;
    qint64 runnerGap = 0;
    {
        TConsoleRunner runner;
        QObject::connect(&runner, &TConsoleRunner::OnOutputUpdate,
                         [&](void*, const QString& Text, bool Running) {
                             received += Text.size();
                             finished = !Running;
                         });
        for (int i = 0; i < repetitions; ++i) {
            received = 0;
            const double seconds = throughRunner(runner, finished, gap);
            if (seconds < runnerAlone) {
                runnerAlone = seconds;
                runnerGap = gap;
            }
        }
    }

    // The real output panel of the main window, offscreen.
    TShare share;
    TMainForm form(share);
    form.resize(1200, 800);
    form.show();
    TConsoleRunner* runner = form.ConsoleRunner();
    // After the window's own handler, which shows the text.
    QObject::connect(runner, &TConsoleRunner::OnOutputUpdate,
                     [&](void*, const QString&, bool Running) { finished = !Running; });
    double panel = 1e9;
    qint64 panelGap = 0;
    for (int i = 0; i < repetitions; ++i) {
        form.ClearOutputMenuClick();
        const double seconds = throughRunner(*runner, finished, gap);
        if (seconds < panel) {
            panel = seconds;
            panelGap = gap;
        }
    }

    Print("50 MB in Zeilen (angekommen: %lld Zeichen; das Ausgabefeld behält die letzten %lld Zeilen), "
          "alles im selben Lauf\n",
          received, static_cast<long long>(form.OutputMemo->LineCount()));
    Print("  Pipe in cat > /dev/null (bester von %d): %7.3f s\n", repetitions, pipe);
    Print("  Runner allein, nur gezählt (bester von %d): %7.3f s = %5.2fx, längste Pause der "
          "Oberfläche %lld ms\n",
          repetitions, runnerAlone, runnerAlone / pipe, static_cast<long long>(runnerGap));
    Print(
        "  Runner ins Ausgabefeld (bester von %d): %7.3f s = %5.2fx, längste Pause der Oberfläche %lld ms\n",
        repetitions, panel, panel / pipe, static_cast<long long>(panelGap));
    const double chunks = totalBytes / 4000.0;
    Print("  Aufwand je Block von 4000 Bytes: Übergabe %.0f µs, Ausgabefeld %.1f µs\n",
          (runnerAlone - pipe) / chunks * 1e6, (panel - runnerAlone) / chunks * 1e6);
    GoalAtMost("Ausgabefeld gegen die Pipe", panel / pipe, 2, 2, "x");
    GoalAtMost("Ausgabefeld gegen die Pipe (Streckziel)", panel / pipe, 1.5, 2, "x");
    GoalAtMost("längste Pause der Oberfläche beim Ausgabefeld", double(panelGap), 30, 0, " ms");

    // `yes` into the panel, then stopped in the middle of the flood.
    form.ClearOutputMenuClick();
    finished = false;
    TUiWatch watch;
    QElapsedTimer clock;
    clock.start();
    watch.Start();
    runner->RunConsoleApp(QStringLiteral("yes 'Zeile mit etwas Text'"));
    while (clock.elapsed() < floodSeconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 floodLines = form.OutputMemo->LineCount();
    const double floodMB = form.OutputMemo->StoredBytes() / 1e6;
    TPaintWatch painted;
    form.OutputMemo->viewport()->installEventFilter(&painted);
    QElapsedTimer stop;
    stop.start();
    form.MenuItem(QStringLiteral("KillOutputMenu"))->trigger();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double finalMs = stop.nsecsElapsed() / 1e6;
    painted.Armed = true;
    while (!painted.Painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double paintedMs = stop.nsecsElapsed() / 1e6;
    watch.Stop();
    const bool endsRight =
        form.OutputMemo->toPlainText().endsWith(QStringLiteral("\n>>> Konsolenanwendung abgebrochen.\n"));

    Print("`yes 'Zeile mit etwas Text'` ins Ausgabefeld, %.0f s: behalten %lld Zeilen, %.1f MB Text; längste "
          "Pause der Oberfläche %lld ms\n",
          floodSeconds, static_cast<long long>(floodLines), floodMB,
          static_cast<long long>(watch.LongestGapMs()));
    Print("  \"Anwendung abbrechen\" in der Flut: Schlusszeile angekommen nach %.1f ms, gezeichnet nach %.1f "
          "ms\n",
          finalMs, paintedMs);
    GoalAtMost("Speicher des Prozesses (höchster Stand)", watch.PeakResidentMB(), 300, 0, " MB");
    GoalAtMost("\"Konsolenanwendung abgebrochen.\" gezeichnet", paintedMs, 200, 0, " ms");
    Goal("Schlusszeile \"Konsolenanwendung abgebrochen.\" am Ende", endsRight);

    QElapsedTimer copy;
    copy.start();
    form.OutputMemo->setFocus();
    form.OutputSelectAllMenuClick();
    form.OutputCopyMenuClick();
    const double copyMs = copy.nsecsElapsed() / 1e6;
    const qsizetype copied = QGuiApplication::clipboard()->text().size();
    Print("  alles markieren + kopieren im Ausgabefeld: %.1f ms (%.1f MB Text beim Einfügen)\n", copyMs,
          copied / 1e6);
    GoalAtMost("alles markieren + kopieren der vollen Ausgabe", copyMs, 200, 0, " ms");
    return 0;
}
