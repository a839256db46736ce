// Replace-all in a 50 MB text in the real editor control, side by side with vim on the same text, and
// the same run with the search text as a regular expression. Without arguments: writes the texts into
// a temporary folder, runs each case in a child process of its own (so peak memory belongs to that
// case alone) and vim on the same file, checks that all wrote the same bytes, and prints times,
// ratios and memory.

#include "search/uSearchManager.h"
#include "support/BenchReport.h"
#include "support/ChildRun.h"
#include "support/ReplaceText.h"
#include "ui/Prompts.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <malloc.h>

namespace {
// Target size only: MakeReplaceText stops after the word that crosses it and adds a final CR LF,
// so the file is slightly larger. The header line prints this constant, while fileMb further down
// uses the real file size.
constexpr qint64 textSize = 50'000'000;

// The dialog closed with "Alle erstezen": x by y over the whole text, the program's other defaults.
class TReplaceAllDialog : public TSearchDialogIntf {
public:
    // Holds only the regular-expression flag until the search manager hands it its options through
    // SetOptions.
    explicit TReplaceAllDialog(bool RegularExpression) : FRegularExpression(RegularExpression) {}
    void SetOptions(const TSearchOptions& Value) override { FOptions = Value; }
    TSearchOptions Options() const override { return FOptions; }
    // Nothing is shown. Only the search text, replacement, FromCursor and RegularExpression are
    // overwritten, so every other option keeps the value the manager passed in. Returning mrAll
    // makes the manager go on as if replace-all had been chosen.
    int ShowModal() override {
        FOptions.SearchText = QStringLiteral("x");
        FOptions.ReplaceText = QStringLiteral("y");
        FOptions.FromCursor = false;
        FOptions.RegularExpression = FRegularExpression;
        return mrAll;
    }

private:
    TSearchOptions FOptions;
    bool FRegularExpression;
};

// CLOCK_PROCESS_CPUTIME_ID counts the CPU time of every thread of this process, so the differences
// taken in runCase include work done off the main thread, unlike the wall time from QElapsedTimer.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// glibc's mallinfo2: uordblks counts bytes in allocated arena chunks and hblkhd counts bytes in
// separately mapped blocks, where large buffers such as the 50 MB text end up. The sum is heap in
// use, not a peak.
qint64 heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// RunChild is plain C++, so the arguments become local 8-bit std::strings. Quiet is false, so the
// child's output, vim's included, reaches the terminal.
vxbench::TChildRun runChild(const QStringList& Arguments) {
    std::vector<std::string> arguments;
    for (const QString& a : Arguments)
        arguments.push_back(a.toLocal8Bit().toStdString());
    return vxbench::RunChild(arguments, false);
}

// An empty array when the file cannot be opened, so comparisons of a missing output against a real
// one fail.
QByteArray readFile(const QString& Name) {
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the whole buffer was written.
bool writeFile(const QString& Name, const QByteArray& Data) {
    QFile f(Name);
    return f.open(QIODevice::WriteOnly) && f.write(Data) == Data.size();
}

// One case in this process: load, replace-all through the search manager, repaint, save. Figures go
// to the report file as "key value" lines.
int runCase(const QString& In, const QString& Out, const QString& Report, bool Undo, bool RegularExpression) {
    // While the scope lives, the scripted prompts stand in for the program's message boxes, so the
    // message after replace-all is recorded instead of waiting. Its first entry goes to the
    // report.
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TSynEdit editor;
    // Shown on the offscreen platform with a real size, so the repaint after the replacement is
    // real work.
    editor.resize(800, 600);
    editor.show();
    // The first show and paint finish before any clock starts.
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    editor.Document().LoadUtf8(readFile(In));
    QApplication::processEvents();
    const double load = timer.nsecsElapsed() / 1e9;
    // Undo collection is switched off only for --run-without-undo, and only after the load. The
    // heap difference between the two runs is then the history's cost.
    if (!Undo) editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL, 0L);

    TSearchManager manager(editor);
    // Replace asks this factory for its dialog, so the run needs no input.
    manager.DialogFactory = [RegularExpression] {
        return std::make_unique<TReplaceAllDialog>(RegularExpression);
    };
    // Heap, then wall clock, then CPU clock, so that taking the heap figure is not timed.
    const qint64 heapBefore = heapInUse();
    timer.restart();
    const double cpuBefore = cpuSeconds();
    manager.Replace();
    // Split point. With cpuBefore 1.0, cpuRun 1.8 and 1.9 at the end, cpuReplace is 0.9 s (replace
    // and repaint) and cpuPaint is 0.1 s.
    const double cpuRun = cpuSeconds();
    QApplication::processEvents(); // the one repaint at the end belongs to the run
    const double replace = timer.nsecsElapsed() / 1e9;
    const double cpuReplace = cpuSeconds() - cpuBefore;
    const double cpuPaint = cpuSeconds() - cpuRun;
    // Taken after the repaint, so it includes the undo history and anything the repaint kept.
    const qint64 heapAfter = heapInUse();

    timer.restart();
    // This saved text is what compare checks byte for byte against vim's output.
    const bool saved = writeFile(Out, editor.Document().Utf8Text());
    const double save = timer.nsecsElapsed() / 1e9;

    QByteArray report;
    report += "load " + QByteArray::number(load) + "\n";
    report += "replace " + QByteArray::number(replace) + "\n";
    report += "cpureplace " + QByteArray::number(cpuReplace) + "\n";
    report += "cpupaint " + QByteArray::number(cpuPaint) + "\n";
    report += "save " + QByteArray::number(save) + "\n";
    // message holds the first recorded prompt, or nothing. readReport splits at the first space
    // only, so the message may contain spaces.
    report += "count " + QByteArray::number(manager.ReplaceCount()) + "\n";
    report += "heap " + QByteArray::number(heapAfter - heapBefore) + "\n";
    report += "message " + prompts.Messages().value(0).toUtf8() + "\n";
    // Exit status 1 when saving or writing the report failed. compare then sees a nonzero Status
    // and counts the case as failed.
    return saved && writeFile(Report, report) ? 0 : 1;
}

// Lines without a space, or starting with one (the empty line after the last newline too), are
// skipped, and a later duplicate key wins. A missing key yields an empty value, which converts to
// 0.
QMap<QByteArray, QByteArray> readReport(const QString& Name) {
    QMap<QByteArray, QByteArray> values;
    for (const QByteArray& line : readFile(Name).split('\n')) {
        const int space = int(line.indexOf(' '));
        if (space > 0) values[line.left(space)] = line.mid(space + 1);
    }
    return values;
}

// Self is this program's own path. Each case is started from it with a --run flag in a child of
// its own.
int compare(const QString& Self) {
    using namespace vxbench;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    Print("Ersetzen aller Vorkommen von x durch y in %.0f MB Text (CR LF), im Editor offscreen, gegen vim\n",
          textSize / 1e6);
    int failures = 0;
    // Written once and used for both counts. The headless runner replaces in the whole text with
    // StringReplace.
    const QString replaceScript = dir.filePath(QStringLiteral("ersetzen.pas"));
    if (!writeFile(replaceScript,
                   "begin\n  Editor.Text := StringReplace(Editor.Text, 'x', 'y', [rfReplaceAll]);\nend.\n"))
        return 1;
    // Same text size, two densities. Goals are judged only for the dense case.
    for (int count : {1'000'000, 10'000}) {
        const QString in = dir.filePath(QStringLiteral("in%1.txt").arg(count));
        if (!writeFile(in, MakeReplaceText(textSize, count))) return 1;
        const QString ours = dir.filePath(QStringLiteral("ours%1.txt").arg(count));
        const QString vimOut = dir.filePath(QStringLiteral("vim%1.txt").arg(count));
        const QString report = dir.filePath(QStringLiteral("report%1").arg(count));
        const QString reportNoUndo = dir.filePath(QStringLiteral("noundo%1").arg(count));

        const vxbench::TChildRun us = runChild({Self, QStringLiteral("--run"), in, ours, report});
        // Ex mode without any vimrc: substitute in every line, write the result, quit.
        const vxbench::TChildRun vim = runChild(
            {QStringLiteral("vim"), QStringLiteral("-es"), QStringLiteral("-u"), QStringLiteral("NONE"),
             QStringLiteral("-c"), QStringLiteral("%s/x/y/g"), QStringLiteral("-c"),
             QStringLiteral("w! ") + vimOut, QStringLiteral("-c"), QStringLiteral("q"), in});
        // The same run without undo history shows what the history costs.
        const vxbench::TChildRun bare = runChild({Self, QStringLiteral("--run-without-undo"), in,
                                      dir.filePath(QStringLiteral("bare.txt")), reportNoUndo});
        // The same with "x" as a regular expression.
        const QString regexOut = dir.filePath(QStringLiteral("regex%1.txt").arg(count));
        const QString reportRegex = dir.filePath(QStringLiteral("regex%1").arg(count));
        const vxbench::TChildRun regex = runChild({Self, QStringLiteral("--run-regex"), in, regexOut, reportRegex});
        const auto r = readReport(report);
        const auto b = readReport(reportNoUndo);
        const auto x = readReport(reportRegex);
        // The editor's and the regex run's output must both equal vim's. The no-undo run's output
        // is not compared.
        const bool same = us.Status == 0 && vim.Status == 0 && regex.Status == 0 &&
                          readFile(ours) == readFile(vimOut) && readFile(regexOut) == readFile(vimOut);
        const double replace = r.value("replace").toDouble();
        // Heap growth with undo minus growth without, per replacement. For example, 120,000,000
        // against 40,000,000 bytes over 1,000,000 replacements gives 80 bytes.
        const double undoBytes = double(r.value("heap").toLongLong() - b.value("heap").toLongLong()) / count;
        const double cpuReplace = r.value("cpureplace").toDouble();
        Print("\n%d Vorkommen\n", count);
        // Above 1x means faster than vim. "ersetzen" sets vim's whole process against the
        // replacement alone, "ganzer Lauf" sets process against process.
        Print("  Wandzeit  ersetzen %7.3f s | ganzer Lauf %7.3f s | vim %7.3f s | vim/ersetzen %5.1fx | "
              "vim/ganzer Lauf %5.1fx\n",
              replace, us.Seconds, vim.Seconds, vim.Seconds / replace, vim.Seconds / us.Seconds);
        Print("  CPU-Zeit  ersetzen %7.3f s | ganzer Lauf %7.3f s | vim %7.3f s | vim/ersetzen %5.1fx | "
              "vim/ganzer Lauf %5.1fx\n",
              cpuReplace, us.CpuSeconds, vim.CpuSeconds, vim.CpuSeconds / cpuReplace,
              vim.CpuSeconds / us.CpuSeconds);
        Print("  Speicher  Spitze %ld MB (ohne Undo %ld MB) | vim %ld MB | Undo je Ersetzung %.0f Bytes\n",
              long(us.PeakMb), long(bare.PeakMb), long(vim.PeakMb), undoBytes);
        Print("  ohne Undo ersetzen %.3f s CPU (zum Vergleich: was ein Undo-Schritt je Ersetzung kostet)\n",
              b.value("cpureplace").toDouble());
        Print("  davon     Neuzeichnen %.3f s CPU | laden %.3f s | speichern %.3f s | Meldung: %s\n",
              r.value("cpupaint").toDouble(), r.value("load").toDouble(), r.value("save").toDouble(),
              r.value("message").constData());
        const double regexReplace = x.value("replace").toDouble();
        Print("  regulärer Ausdruck x: ersetzen %.3f s (%.3f s CPU), %.2fx der Suche nach dem Text\n",
              regexReplace, x.value("cpureplace").toDouble(), regexReplace / replace);
        // A regex may take at most 1.2 times as long as the plain search text.
        if (count == 1'000'000)
            GoalAtMost("regulärer Ausdruck im Verhältnis zum Suchtext", regexReplace / replace, 1.2, 2, "x");
        // The whole editor process may not be slower than vim.
        if (count == 1'000'000 && vim.Status == 0)
            GoalAtMost("ganzer Lauf im Verhältnis zu vim", us.Seconds / vim.Seconds, 1, 2, "x");
        // The same with the headless runner and a script that replaces in the whole text.
        const QString scripted = dir.filePath(QStringLiteral("script%1.txt").arg(count));
        // The headless runner is expected beside this benchmark's binary.
        const vxbench::TChildRun script =
            runChild({QCoreApplication::applicationDirPath() + QStringLiteral("/vellumix-script"),
                      QStringLiteral("--input"), in, QStringLiteral("--output"), scripted, replaceScript});
        // ru_maxrss is in kilobytes, so PeakMb is in units of 1,048,576 bytes. Dividing by 1e6 and
        // then 1.048576 puts the file size in the same unit, which keeps the ratio consistent.
        const double fileMb = QFileInfo(in).size() / 1e6 / 1.048576;
        Print("  vellumix-script mit StringReplace: Zeit %.3f s | CPU-Zeit %.3f s | Spitze %ld MB (%.1fx "
              "Dateigröße) | vim/Script %.2fx | Ergebnis wie vim: %s\n",
              script.Seconds, script.CpuSeconds, long(script.PeakMb), script.PeakMb / fileMb,
              vim.Seconds / script.Seconds, readFile(scripted) == readFile(vimOut) ? "ja" : "NEIN");
        if (count == 1'000'000 && vim.Status == 0 && script.Status == 0) {
            GoalAtMost("vellumix-script StringReplace gegen vim", script.Seconds / vim.Seconds, 1.2, 2, "x");
            // Peak memory of the script run may be at most 2.5 times the file size.
            GoalAtMost("Speicher von vellumix-script StringReplace", script.PeakMb / fileMb, 2.5, 2,
                       "x Dateigröße");
        }
        // Counts are checked only for the normal and the regex run. Script and no-undo results are
        // printed but never fail the run.
        if (!same || r.value("count").toInt() != count || x.value("count").toInt() != count) {
            Print("  FEHLER: Ergebnis weicht von vim ab oder Anzahl falsch (%s)\n",
                  r.value("count").constData());
            ++failures;
        }
    }
    Print("\nersetzen: vom Menübefehl bis nach dem Neuzeichnen; ganzer Lauf: der Prozess mit Start, Laden,\n"
          "Ersetzen und Speichern, gemessen wie vim; Spitze: höchster Speicher des Prozesses (ru_maxrss).\n");
    return failures ? 1 : 0;
}
} // namespace

int main(int argc, char** argv) {
    // Must come before QApplication and any allocation. The starter copy of this program then
    // stays small, and its peak does not inflate the child's.
    if (int status; vxbench::ChildStarter(argc, argv, status)) return status;
    // The offscreen platform is used unless another one was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    // Child mode: flag, input, output, report. Because of startsWith, --run-regex also lands here
    // and keeps undo on. Only --run-without-undo turns it off.
    if (args.size() == 5 && args[1].startsWith(QLatin1String("--run")))
        return runCase(args[2], args[3], args[4], args[1] != QLatin1String("--run-without-undo"),
                       args[1] == QLatin1String("--run-regex"));
    // Without a case flag this process is the driver: it writes the texts, starts the cases and
    // prints the comparison.
    return compare(QApplication::applicationFilePath());
}
