// The output view under console load. Pieces of output are handed from a reader thread to the
// user-interface thread the way the console runner does it (decoded from UTF-8 there, one blocking
// hand-over per piece of 4000 bytes, the size the runner reads), into a view shown at the panel's size:
//
// - 50 MB in 685,000 lines: time, cost per piece beside the hand-over alone, longest pause of the user
//   interface (a 10 ms timer's longest gap), memory per stored byte;
// - a flood like `yes Zeile mit etwas Text` for SEKUNDEN seconds (default 10; the console benchmark
//   runs the real `yes` into the real panel for a minute), and one of long lines that fills the byte
//   limit: resident memory;
// - select all + copy of the full scrollback.
//
//   bench_ui [SEKUNDEN]

#include "support/BenchReport.h"
#include "support/UiWatch.h"
#include "ui/OutputView.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

using namespace vxbench;

namespace {
constexpr qsizetype pieceSize = 4000;

struct TRun {
    double Seconds = 0;
    qint64 Bytes = 0;
    qint64 Pieces = 0;
    qint64 LongestGap = 0; // ms
    double PeakResident = 0;
};

// Hands Source to Deliver in pieces from a reader thread, each piece decoded there and delivered on
// the user-interface thread with a blocking hand-over; repeats Source until Seconds have passed (0:
// once), while the user interface is watched.
TRun handOver(const QByteArray& Source, double Seconds, const std::function<void(const QString&)>& Deliver) {
    TRun run;
    QObject receiver;
    std::atomic<bool> done = false;
    QElapsedTimer clock;
    TUiWatch watch;
    clock.start();
    watch.Start();
    std::thread reader([&] {
        QStringDecoder decoder(QStringDecoder::Utf8);
        for (bool again = true; again;) {
            for (qsizetype at = 0; at < Source.size(); at += pieceSize) {
                const QString piece = decoder.decode(
                    QByteArrayView(Source).sliced(at, std::min(pieceSize, Source.size() - at)));
                QMetaObject::invokeMethod(
                    &receiver, [&] { Deliver(piece); }, Qt::BlockingQueuedConnection);
                run.Bytes += std::min(pieceSize, Source.size() - at);
                ++run.Pieces;
            }
            again = clock.elapsed() < Seconds * 1000;
        }
        done = true;
        QMetaObject::invokeMethod(
            &receiver, [] {}, Qt::QueuedConnection); // wakes the loop
    });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    reader.join();
    run.Seconds = clock.nsecsElapsed() / 1e9;
    watch.Stop();
    run.LongestGap = watch.LongestGapMs();
    run.PeakResident = watch.PeakResidentMB();
    return run;
}

QByteArray linesOf(qint64 Bytes, const std::function<QByteArray(qint64)>& Line) {
    QByteArray out;
    out.reserve(Bytes + 256);
    for (qint64 n = 1; out.size() < Bytes; ++n)
        out += Line(n);
    return out;
}

// Select all + copy of everything the view keeps, in ms; the text is formed when it is pasted, which
// is timed apart (Paste: reading it back from the clipboard).
double selectAllAndCopy(TOutputView& View, qsizetype& Copied, double& Paste) {
    View.FlushPending();
    QElapsedTimer timer;
    timer.start();
    View.selectAll();
    View.copy();
    const double ms = timer.nsecsElapsed() / 1e6;
    timer.start();
    Copied = QGuiApplication::clipboard()->text().size();
    Paste = timer.nsecsElapsed() / 1e6;
    QGuiApplication::clipboard()->clear();
    return ms;
}

void printCopy(TOutputView& View, double& Worst) {
    qsizetype copied = 0;
    double paste = 0;
    const double ms = selectAllAndCopy(View, copied, paste);
    Print("  alles markieren + kopieren (%.1f MB Text): %.1f ms; beim Einfügen den Text bilden: %.0f ms\n",
          copied / 1e6, ms, paste);
    Worst = std::max(Worst, ms);
}

void showAtPanelSize(TOutputView& View) {
    View.resize(1200, 150);
    View.show();
    QCoreApplication::processEvents();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double floodSeconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10;

    // 1. 50 MB in 685,000 lines.
    double totalSeconds = 0;
    double worstCopyMs = 0;
    qint64 received = 0;
    {
        const QByteArray text = linesOf(50LL * 1000 * 1000, [](qint64 N) {
            char line[128];
            const int n =
                std::snprintf(line, sizeof line,
                              "Zeile %08lld: Lorem ipsum dolor sit amet, consectetur adipiscing elit.\n", N);
            return QByteArray(line, n);
        });
        const TRun alone = handOver(text, 0, [&](const QString& Piece) { received += Piece.size(); });
        const double residentBefore = ResidentMB();
        TOutputView view;
        showAtPanelSize(view);
        const TRun shown = handOver(text, 0, [&](const QString& Piece) { view.AppendText(Piece); });
        view.FlushPending();
        QCoreApplication::processEvents();
        totalSeconds = shown.Seconds;
        const double perStored = double(view.MemoryUsage()) / double(view.StoredBytes());
        const double residentPerStored = (ResidentMB() - residentBefore) * 1e6 / double(view.StoredBytes());
        Print("50 MB in %lld Zeilen, in %lld Stücken zu %lld Bytes übergeben\n",
              static_cast<long long>(text.count('\n')), static_cast<long long>(shown.Pieces),
              static_cast<long long>(pieceSize));
        Print("  Übergabe allein (nur gezählt): %7.3f s, längste Pause der Oberfläche %lld ms\n",
              alone.Seconds, static_cast<long long>(alone.LongestGap));
        Print("  in die Ausgabeansicht: %7.3f s = %.0f MB/s, längste Pause der Oberfläche %lld ms\n",
              shown.Seconds, shown.Bytes / 1e6 / shown.Seconds, static_cast<long long>(shown.LongestGap));
        Print("  Aufwand der Ansicht je Stück: %.1f µs (Übergabe allein %.1f µs)\n",
              (shown.Seconds - alone.Seconds) / double(shown.Pieces) * 1e6,
              alone.Seconds / double(alone.Pieces) * 1e6);
        Print("  behalten: %lld Zeilen, %.1f MB Text; Speicher der Ansicht %.1f MB, im Prozess %.1f MB "
              "mehr\n",
              static_cast<long long>(view.LineCount()), view.StoredBytes() / 1e6, view.MemoryUsage() / 1e6,
              residentPerStored * view.StoredBytes() / 1e6);
        GoalAtMost("längste Pause der Oberfläche", double(shown.LongestGap), 30, 0, " ms");
        GoalAtMost("Speicher je gespeichertem Byte (Ansicht)", perStored, 2.5, 2, " Bytes");
        GoalAtMost("Speicher je gespeichertem Byte (im Prozess gemessen)", residentPerStored, 2.5, 2,
                   " Bytes");
        printCopy(view, worstCopyMs);
    }
    if (received <= 0) return 1;

    // 2. `yes Zeile mit etwas Text`: the line limit bounds it.
    {
        QByteArray yes;
        while (yes.size() + 21 <= pieceSize)
            yes += "Zeile mit etwas Text\n";
        TOutputView view;
        showAtPanelSize(view);
        const TRun flood = handOver(yes, floodSeconds, [&](const QString& Piece) { view.AppendText(Piece); });
        Print("Flut wie `yes Zeile mit etwas Text`, %.0f s: %.0f MB in %.1f s (%.0f MB/s)\n", floodSeconds,
              flood.Bytes / 1e6, flood.Seconds, flood.Bytes / 1e6 / flood.Seconds);
        Print("  behalten: %lld Zeilen, %.1f MB Text; längste Pause der Oberfläche %lld ms\n",
              static_cast<long long>(view.LineCount()), view.StoredBytes() / 1e6,
              static_cast<long long>(flood.LongestGap));
        GoalAtMost("Speicher des Prozesses (höchster Stand)", flood.PeakResident, 300, 0, " MB");
        GoalAtMost("längste Pause der Oberfläche in der Flut", double(flood.LongestGap), 30, 0, " ms");
        printCopy(view, worstCopyMs);
    }

    // 3. Long lines: the byte limit bounds it.
    {
        const QByteArray line = QByteArray("Lange Zeile ").repeated(83) + "\n"; // 997 bytes
        const double seconds = std::max(1.0, floodSeconds / 3);
        TOutputView view;
        showAtPanelSize(view);
        const TRun flood =
            handOver(line.repeated(4), seconds, [&](const QString& Piece) { view.AppendText(Piece); });
        Print("Flut langer Zeilen (997 Bytes), %.0f s: %.0f MB in %.1f s\n", seconds, flood.Bytes / 1e6,
              flood.Seconds);
        Print("  behalten: %lld Zeilen, %.1f MB Text, Speicher der Ansicht %.1f MB\n",
              static_cast<long long>(view.LineCount()), view.StoredBytes() / 1e6, view.MemoryUsage() / 1e6);
        GoalAtMost("Speicher des Prozesses (höchster Stand)", flood.PeakResident, 300, 0, " MB");
        printCopy(view, worstCopyMs);
    }
    GoalAtMost("alles markieren + kopieren der vollen Ausgabe", worstCopyMs, 200, 0, " ms");
    Print("(Gesamtzeit der 50 MB zum Vergleich mit der Pipe: %.3f s)\n", totalSeconds);
    return 0;
}
