// Console throughput: a program printing 50 MB in lines, run through the console runner into the real
// output panel, side by side with the same program piped to `cat > /dev/null`. Also measured: the runner
// alone (output counted, not shown) and how long the user interface went without answering.
//
// With --print the program is its own test program: it writes the lines to standard output.

#include "console/CommandLine.h"
#include "console/ConsoleRunner.h"
#include "document/uShare.h"
#include "shell/frmMain.h"
#include "support/BenchReport.h"
#include "ui/OutputMemo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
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
// in milliseconds that a 10 ms timer of the user-interface thread had to wait.
double throughRunner(TConsoleRunner& Runner, bool& Finished, qint64& MaxGap) {
    Finished = false;
    MaxGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { MaxGap = std::max(MaxGap, sinceTick.restart()); });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    Runner.RunConsoleApp(printCommand());
    while (!Finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = timer.nsecsElapsed() / 1e9;
    ticker.stop();
    return seconds;
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--print") == 0) return printLines();
    QApplication app(argc, argv);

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

    // The real output panel of the main window, offscreen; once, as it takes long.
    TShare share;
    TMainForm form(share);
    form.show();
    TConsoleRunner* runner = form.ConsoleRunner();
    // After the window's own handler, which shows the text.
    QObject::connect(runner, &TConsoleRunner::OnOutputUpdate,
                     [&](void*, const QString&, bool Running) { finished = !Running; });
    const double panel = throughRunner(*runner, finished, gap);
    const qint64 panelGap = gap;

    using namespace vxbench;
    Print("50 MB in %lld Zeilen (angekommen: %lld Zeichen)\n",
          static_cast<long long>(form.OutputMemo->LineCount()), received);
    Print("  Pipe in cat > /dev/null (bester von %d): %7.3f s\n", repetitions, pipe);
    Print("  Runner allein, nur gezählt (bester von %d): %7.3f s = %5.1fx, längste Pause der "
          "Oberfläche %lld ms\n",
          repetitions, runnerAlone, runnerAlone / pipe, static_cast<long long>(runnerGap));
    Print("  Runner ins Ausgabefeld (ein Lauf): %7.3f s = %5.1fx, längste Pause der Oberfläche %lld ms\n",
          panel, panel / pipe, static_cast<long long>(panelGap));
    const double chunks = totalBytes / 4000.0;
    Print("  Aufwand je Block von 4000 Bytes: Übergabe %.0f µs, Ausgabefeld %.0f µs\n",
          (runnerAlone - pipe) / chunks * 1e6, (panel - runnerAlone) / chunks * 1e6);
    GoalAtMost("Ausgabefeld gegen die Pipe", panel / pipe, 2, 1, "x");
    GoalAtMost("längste Pause der Oberfläche beim Ausgabefeld", double(panelGap), 30, 0, " ms");
    return 0;
}
