// Opening and saving a 100 MB file through the codec into the real editor control, side by side with
// vim doing the same (`vim -es -u NONE -c 'w! OUT' -c q IN`) on the same file in the same run. Prints
// both times (vim's :w alone as the difference to a run that only opens), their ratio, and the peak
// memory of each. Saving goes through the safe writer: complete writes and fsync. The headless
// runner vellumix-script does the same with an empty script and with one that reads and sets the
// whole text. Last, a file of 1 GB opened in the main window, which must answer all along and tell how
// far reading has come (VX_BENCH_LARGE_MB sets another size).
//
// VX_BENCH_MB sets another file size in MB (for a quick look); VX_BENCH_RUNS the runs per tool.

#include "document/uShare.h"
#include "io/TextCodec.h"
#include "io/uIO.h"
#include "shell/frmMain.h"
#include "support/BenchReport.h"
#include "support/ChildRun.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace vxbench;

namespace {
constexpr double mb = 1024.0 * 1024.0;

// Lines of a web author's day: markup, umlauts, typographic quotes, the euro sign; the UTF-8 file also
// carries characters outside code page 1252.
const char* const lines[] = {
    "<!DOCTYPE html>",
    "<html lang=\"de\">",
    "  <head><meta charset=\"utf-8\"><title>Übersicht der Größen</title></head>",
    "  <p class=\"preis\">Äpfel: 3,50 € je Kilo – „frisch“ vom Markt</p>",
    "",
    "    procedure Zeichne(const Fläche: TRect; Farbe: TColor);",
    "    // Grüße aus Köln, Straße Nr. 12, 50667 Köln",
    "\tif Länge > 0 then Ergebnis := Summe / Länge;",
    "  <li><a href=\"seite.html#abschnitt\">Nächster Abschnitt</a> » weiter</li>",
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore.",
};
const char* const utf8Only[] = {
    "  <p>Erledigt ✓ – Stimmung 😀, Noten 𝄞 und 中文</p>",
    "  → Pfeile ← und ≠ ≤ ≥ gehören nicht zu Codepage 1252",
};

// Writes a file of about Size bytes in the given style and encoding, a block at a time.
void makeFile(const QString& Name, qint64 Size, quint8 LineBreak, quint8 Charset) {
    QByteArray block;
    int n = 0;
    while (block.size() < (1 << 20)) {
        QByteArray line = lines[n % std::size(lines)];
        if (Charset != TextCodec::csCp1252 && n % 7 == 3) line = utf8Only[n % std::size(utf8Only)];
        block += line + " " + QByteArray::number(n) + "\r\n";
        ++n;
    }
    block = TextCodec::Encode(block, LineBreak, Charset);
    QFile file(Name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(Name));
    for (qint64 written = 0; written < Size; written += block.size())
        file.write(block);
}

qint64 statusKb(const char* Field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(Field))
            return line.mid(int(qstrlen(Field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resets the peak resident size the kernel keeps for this process.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

void writeFile(const QString& Name, const QByteArray& Bytes) {
    QFile file(Name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Bytes) != Bytes.size())
        qFatal("cannot write %s", qPrintable(Name));
}

bool sameBytes(const QString& A, const QString& B) {
    QFile a(A), b(B);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size()) return false;
    while (!a.atEnd())
        if (a.read(1 << 20) != b.read(1 << 20)) return false;
    return true;
}

double cpuSeconds(const struct rusage& Usage) {
    return Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec +
           (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

double ownCpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return cpuSeconds(usage);
}

struct TRun {
    double Seconds = 0;
    double OpenSeconds = 0;
    double CpuSeconds = 0; // user and system time: what the run cost, whatever else the machine does
    double PeakMb = 0;     // peak resident size of the process during the run
    double AddedMb = 0;    // the same above what the process held before the run
};

TRun runOurs(TSynEdit& Editor, const QString& In, const QString& Out) {
    TShare share;
    TIO io(Editor.Document(), share.File());
    Editor.Document().Clear();
    const qint64 before = statusKb("VmRSS:");
    resetPeak();
    const double cpu = ownCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    io.OpenFile(In);
    TRun run;
    run.OpenSeconds = timer.nsecsElapsed() / 1e9;
    share.SetFileName(Out);
    io.Save();
    run.Seconds = timer.nsecsElapsed() / 1e9;
    run.CpuSeconds = ownCpuSeconds() - cpu;
    const qint64 peak = statusKb("VmHWM:");
    run.PeakMb = peak / 1024.0;
    run.AddedMb = (peak - before) / 1024.0;
    Editor.Document().Clear();
    return run;
}

TRun fromChild(const TChildRun& Child) {
    TRun run;
    run.Seconds = Child.Status == 0 ? Child.Seconds : -1;
    run.CpuSeconds = Child.CpuSeconds;
    run.PeakMb = Child.PeakMb;
    return run;
}

// vim opening In and writing it to Out; with Out empty, only opening (so the difference is its :w).
TRun runVim(const QString& In, const QString& Out) {
    const std::string write = Out.isEmpty() ? "echo" : "w! " + QFile::encodeName(Out).toStdString();
    return fromChild(
        RunChild({"vim", "-es", "-u", "NONE", "-c", write, "-c", "q", QFile::encodeName(In).toStdString()}));
}

// vellumix-script running Script from In to Out.
TRun runScript(const QString& Script, const QString& In, const QString& Out) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vellumix-script");
    return fromChild(RunChild(
        {QFile::encodeName(program).toStdString(), "--input", QFile::encodeName(In).toStdString(), "--output",
         QFile::encodeName(Out).toStdString(), QFile::encodeName(Script).toStdString()}));
}

// Opening a file of Size bytes in the main window: how long the window went without answering (a
// timer asks every 10 ms), whether it told how far reading had come, and how long it took.
void openLarge(const QString& Name, qint64 Size) {
    makeFile(Name, Size, TextCodec::lbUnix, TextCodec::csUtf8);
    const double fileMb = QFile(Name).size() / mb;
    TShare share;
    TMainForm form(share);
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    QElapsedTimer clock, sinceTick;
    qint64 longestGap = 0;
    QString progress;
    QTimer ticks;
    ticks.setInterval(10);
    // Where the longest pause ended: seconds since the start and what the status bar said.
    double gapAt = 0;
    QString gapText;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (sinceTick.elapsed() > longestGap) {
            longestGap = sinceTick.elapsed();
            gapAt = clock.nsecsElapsed() / 1e9;
            gapText = form.StatusText(4);
        }
        sinceTick.restart();
        if (form.StatusText(4).startsWith(QStringLiteral("Öffnen:"))) progress = form.StatusText(4);
    });
    ticks.start();
    resetPeak();
    const qint64 before = statusKb("VmRSS:");
    clock.start();
    sinceTick.start();
    form.IO()->OpenFile(Name);
    QApplication::processEvents();
    form.repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (sinceTick.elapsed() > longestGap) {
        longestGap = sinceTick.elapsed();
        gapAt = seconds;
        gapText = QStringLiteral("(nach dem Öffnen)");
    }
    ticks.stop();
    const double addedMb = (statusKb("VmHWM:") - before) / 1024.0;
    Print("\nÖffnen von %.0f MB (UTF-8, LF) im Hauptfenster: %.1f s, längste Zeit ohne Antwort %lld ms,\n"
          "  Speicher für die Datei %.0f MB (%.2f x), zuletzt gezeigt: \"%s\"\n",
          fileMb, seconds, static_cast<long long>(longestGap), addedMb, addedMb / fileMb,
          qPrintable(progress));
    Print("  längste Pause endete nach %.1f s, Statuszeile: \"%s\"\n", gapAt, qPrintable(gapText));
    Goal("Fortschritt in der Statuszeile gezeigt", !progress.isEmpty());
    GoalAtMost("Fenster antwortet beim Öffnen, längste Pause", double(longestGap), 500, 0, " ms");
    QFile::remove(Name);
}

double median(std::vector<TRun>& Runs, double TRun::*Field) {
    std::vector<double> values;
    for (const TRun& r : Runs)
        values.push_back(r.*Field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double highest(std::vector<TRun>& Runs, double TRun::*Field) {
    double most = 0;
    for (const TRun& r : Runs)
        most = std::max(most, r.*Field);
    return most;
}
} // namespace

int main(int argc, char** argv) {
    if (int status; ChildStarter(argc, argv, status)) return status;
    QApplication app(argc, argv);
    const qint64 size = qMax(1, qEnvironmentVariableIntValue("VX_BENCH_MB") ?: 100) * qint64(1 << 20);
    const int runs = qMax(1, qEnvironmentVariableIntValue("VX_BENCH_RUNS") ?: 3);
    QTemporaryDir dir;
    if (!dir.isValid()) qFatal("no temporary folder");
    TSynEdit editor;

    struct TCase {
        const char* Name;
        quint8 LineBreak;
        quint8 Charset;
    };
    const TCase cases[] = {
        {"UTF-8, LF", TextCodec::lbUnix, TextCodec::csUtf8},
        {"Codepage 1252, CR LF", TextCodec::lbDos, TextCodec::csCp1252},
    };
    Print(
        "Öffnen und Speichern im Editor gegen vim -es -u NONE -c 'w! OUT' -c q IN, Median aus %d Läufen;\n"
        "Zeit: Uhrzeit, Rechenzeit: Benutzer- und Systemzeit des Prozesses\n",
        runs);
    for (const TCase& c : cases) {
        const QString in = dir.filePath(QStringLiteral("ein.txt"));
        const QString ours = dir.filePath(QStringLiteral("vellumix.txt"));
        const QString vims = dir.filePath(QStringLiteral("vim.txt"));
        makeFile(in, size, c.LineBreak, c.Charset);
        const double fileMb = QFile(in).size() / mb;

        // The headless runner on the same file: an empty script, and one that reads the whole text
        // and sets it again.
        const QString scripted = dir.filePath(QStringLiteral("script.txt"));
        struct TScriptCase {
            const char* Name;
            QString Script;
            std::vector<TRun> Runs;
            bool Same = true;
        } scripts[] = {{"leeres Script", dir.filePath(QStringLiteral("leer.pas")), {}},
                       {"Editor.Text := Editor.Text", dir.filePath(QStringLiteral("text.pas")), {}}};
        writeFile(scripts[0].Script, "begin\nend.\n");
        writeFile(scripts[1].Script, "begin\n  Editor.Text := Editor.Text;\nend.\n");

        std::vector<TRun> our, vim, vimOpen;
        for (int i = 0; i < runs; ++i) {
            our.push_back(runOurs(editor, in, ours));
            vim.push_back(runVim(in, vims));
            vimOpen.push_back(runVim(in, QString()));
            for (TScriptCase& s : scripts) {
                s.Runs.push_back(runScript(s.Script, in, scripted));
                s.Same = s.Same && sameBytes(in, scripted);
            }
        }
        const double ourTime = median(our, &TRun::Seconds);
        const double openTime = median(our, &TRun::OpenSeconds);
        const double ourCpu = median(our, &TRun::CpuSeconds);
        const double ourPeak = highest(our, &TRun::PeakMb);
        const double added = highest(our, &TRun::AddedMb);
        Print("\n%s, %.1f MB\n", c.Name, fileMb);
        Print("  Vellumix: Zeit %6.3f s (öffnen %.3f s, speichern %.3f s), Rechenzeit %.3f s, Ausgabe "
                    "= Eingabe: %s\n",
                    ourTime, openTime, ourTime - openTime, ourCpu, sameBytes(in, ours) ? "ja" : "NEIN");
        Print(
            "            Spitze Speicher %.0f MB (%.2f x Dateigröße), davon für die Datei %.0f MB (%.2f x)\n",
            ourPeak, ourPeak / fileMb, added, added / fileMb);
        GoalAtMost("Speicher für die Datei", added / fileMb, 2.0, 2, "x Dateigröße");
        const double vimTime = median(vim, &TRun::Seconds);
        if (vimTime < 0) {
            Print("  vim:      nicht gefunden\n");
        } else {
            const double vimCpu = median(vim, &TRun::CpuSeconds);
            const double vimPeak = highest(vim, &TRun::PeakMb);
            const double vimOpenTime = median(vimOpen, &TRun::Seconds);
            Print("  vim:      Zeit %6.3f s (öffnen %.3f s, :w %.3f s), Rechenzeit %.3f s, Ausgabe = "
                        "Eingabe: %s\n",
                        vimTime, vimOpenTime, vimTime - vimOpenTime, vimCpu,
                        sameBytes(in, vims) ? "ja" : "nein");
            Print("            Spitze Speicher %.0f MB (%.2f x Dateigröße)\n", vimPeak,
                        vimPeak / fileMb);
            Print("  vim / Vellumix: Zeit %.2f, Rechenzeit %.2f (über 1: Vellumix schneller)\n",
                        vimTime / ourTime, vimCpu / ourCpu);
            GoalAtMost("Öffnen und Speichern gegen vim", ourTime / vimTime, 1.0, 2, "x");
            for (TScriptCase& s : scripts) {
                const double time = median(s.Runs, &TRun::Seconds);
                const double peak = highest(s.Runs, &TRun::PeakMb);
                Print(
                    "  vellumix-script, %s: Zeit %6.3f s, Rechenzeit %.3f s, Spitze Speicher %.0f MB (%.2f x "
                    "Dateigröße), Ausgabe = Eingabe: %s\n",
                    s.Name, time, median(s.Runs, &TRun::CpuSeconds), peak, peak / fileMb,
                    s.Same ? "ja" : "NEIN");
                GoalAtMost(Format("vellumix-script, %s, gegen vim", s.Name), time / vimTime, 1.2, 2, "x");
                GoalAtMost(Format("Speicher von vellumix-script, %s", s.Name), peak / fileMb, 2.5, 2,
                           "x Dateigröße");
            }
        }
        std::fflush(stdout);
        QFile::remove(in);
        QFile::remove(ours);
        QFile::remove(vims);
        QFile::remove(scripted);
    }
    const qint64 large = qMax(1, qEnvironmentVariableIntValue("VX_BENCH_LARGE_MB") ?: 1024) * qint64(1 << 20);
    openLarge(dir.filePath(QStringLiteral("gross.txt")), large);
    return 0;
}
