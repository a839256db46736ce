// What keeping unsaved work and stopping scripts cost the user, in figures:
//
//  1. Typing in a document of 10 MB and of 100 MB with the recovery journal on and off: the time each
//     keystroke takes, and the longest time the window could not answer a key at all (the journal
//     copies the text on the window's thread when typing pauses; encoding and writing run on its own).
//  2. How long a script that loops for ever keeps the window until its stop window is up, and how long
//     after "Abbrechen" it has ended: a loop of quick turns and one of long turns.
//  3. A script that doubles a string: how long until the memory limit stops it.
//
// Typing follows a person: bursts of keys 40 ms apart with pauses of more than a second, so the
// journal writes at every pause while the next burst is typed.

#include "document/FileState.h"
#include "document/PlainDocument.h"
#include "document/RecoveryJournal.h"
#include "io/Recovery.h"
#include "pascal/Engine.h"
#include "scripting/ScriptCalls.h"
#include "support/BenchReport.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <vector>

using namespace vxbench;

namespace {
constexpr int bursts = 4;
constexpr int keysPerBurst = 25;
constexpr int keyGapMs = 40;
constexpr int pauseMs = 1300;

QByteArray documentText(qsizetype Bytes) {
    QByteArray text;
    text.reserve(Bytes + 100);
    for (int line = 1; text.size() < Bytes; ++line)
        text +=
            "Zeile " + QByteArray::number(line) + ": Der Text eines großen Dokuments, Zeile für Zeile.\r\n";
    return text;
}

void press(TSynEdit& Editor, Qt::Key Key, const QString& Text) {
    QKeyEvent down(QEvent::KeyPress, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(&Editor, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Qt::NoModifier, Text);
    QApplication::sendEvent(&Editor, &up);
}

struct TTypingFigures {
    double MedianKeyMs = 0;
    double LongestKeyMs = 0;
    double LongestStallMs = 0; // the longest stretch in which the window's thread did not answer
    int Writes = 0;
};

double percentile(std::vector<double> Values, double P) {
    if (Values.empty()) return 0;
    std::sort(Values.begin(), Values.end());
    return Values[size_t(P * double(Values.size() - 1))];
}

// Types the bursts (Bursts of Keys keys, Pause between them) in the middle of the text (the worst place
// for the editor's buffer gap) and times every key and every turn of the event loop in between.
TTypingFigures typeInto(TSynEdit& Editor, TRecoveryJournal* Journal, int Bursts = bursts,
                        int Keys = keysPerBurst, int Pause = pauseMs) {
    Editor.SetCaretPosition(Editor.Document().ByteLength() / 2);
    QApplication::processEvents();
    std::vector<double> keys;
    double stall = 0;
    QElapsedTimer clock;
    const auto turn = [&](int Ms) {
        // The event loop as the window runs it, in slices; each slice is a stretch a key might wait.
        QElapsedTimer until;
        until.start();
        while (until.elapsed() < Ms) {
            clock.start();
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            stall = std::max(stall, double(clock.nsecsElapsed()) / 1e6);
            QThread::msleep(2);
        }
    };
    for (int b = 0; b < Bursts; ++b) {
        for (int k = 0; k < Keys; ++k) {
            clock.start();
            QApplication::processEvents();
            press(Editor, Qt::Key_A, QStringLiteral("a"));
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            keys.push_back(ms);
            stall = std::max(stall, ms);
            turn(keyGapMs);
        }
        turn(Pause);
    }
    if (Journal) Journal->WriteNow();
    QApplication::processEvents();
    return {percentile(keys, 0.5), percentile(keys, 1.0), stall, Journal ? Journal->Writes() : 0};
}

void typingWithTheJournal() {
    Print("\nTippen mit und ohne Wiederherstellungsjournal (%d Tasten in %d Stößen, Pausen von %d ms)\n",
          bursts * keysPerBurst, bursts, pauseMs);
    Print("  %-8s %-6s %14s %14s %16s %10s\n", "Größe", "Journal", "Taste Median", "längste Taste",
          "längste Sperre", "Schreiben");
    QTemporaryDir folder;
    for (const qsizetype megabytes : {10, 100}) {
        const QByteArray text = documentText(megabytes << 20);
        TTypingFigures figures[2];
        for (const bool on : {false, true}) {
            TSynEdit editor;
            editor.resize(800, 600);
            editor.show();
            TFileState file;
            file.SetFileName(QStringLiteral("/home/anna/gross.txt"));
            file.SetLineBreak(1);
            editor.Document().LoadUtf8(text);
            std::unique_ptr<TRecoveryJournal> journal;
            if (on)
                journal = std::make_unique<TRecoveryJournal>(editor.Document(), file, &editor, folder.path(),
                                                             WriteRecoveryFile);
            figures[on] = typeInto(editor, journal.get());
        }
        for (const bool on : {false, true})
            Print("  %5lld MB %-6s %11.3f ms %11.3f ms %13.1f ms %10d\n", static_cast<long long>(megabytes),
                  on ? "an" : "aus", figures[on].MedianKeyMs, figures[on].LongestKeyMs,
                  figures[on].LongestStallMs, figures[on].Writes);
        const std::string size = Format("%lld MB", static_cast<long long>(megabytes));
        GoalAtMost("Journal " + size + ": Taste im Median teurer um",
                   figures[1].MedianKeyMs - figures[0].MedianKeyMs, 1.0, 3, " ms");
        GoalAtMost("Journal " + size + ": längste Sperre des Fensters", figures[1].LongestStallMs, 50, 1,
                   " ms");
        Goal("Journal " + size + ": nach jeder Pause geschrieben", figures[1].Writes >= bursts);
    }

    // Typing without a pause: the journal writes after the longest wait (10 s), copying the whole text
    // at once into memory made ready beforehand.
    const QByteArray text = documentText(qsizetype(100) << 20);
    TSynEdit editor;
    editor.resize(800, 600);
    editor.show();
    TFileState file;
    file.SetFileName(QStringLiteral("/home/anna/gross.txt"));
    editor.Document().LoadUtf8(text);
    TRecoveryJournal journal(editor.Document(), file, &editor, folder.path(), WriteRecoveryFile);
    const TTypingFigures f = typeInto(editor, &journal, 1, 12000 / keyGapMs, 0);
    Print("  100 MB ohne Pause, %d s: Taste im Median %.3f ms, längste Sperre %.1f ms, %d Mal geschrieben\n",
          12, f.MedianKeyMs, f.LongestStallMs, f.Writes);
    GoalAtMost("Journal 100 MB ohne Pause: längste Sperre des Fensters", f.LongestStallMs, 50, 1, " ms");
}

// The time from the start of a call to its stop window, and from "Abbrechen" to its end.
void stoppingScripts() {
    Print("\nSkripte anhalten (Stoppfenster nach %d ms)\n", ScriptSettings().StopWindowDelayMs);
    struct TCase {
        const char* Name;
        const char16_t* Body;
    };
    const TCase cases[] = {
        {"kurze Runden", u"while True do Inc(i);"},
        {"lange Runden",
         u"s := StringOfChar('x', 20000000); while True do t := Copy(s, 1, Length(s) - 1) + 'y';"},
    };
    for (const TCase& c : cases) {
        vx::pascal::Engine engine;
        TScriptCalls calls(engine, nullptr);
        TPlainDocument document;
        const std::u16string source = u"var i: Integer; s, t: String;\nprocedure Endlos;\nbegin\n  " +
                                      std::u16string(c.Body) + u"\nend;\nbegin end.";
        if (!engine.Compile(source)) {
            Print("  %s: übersetzt nicht\n", c.Name);
            continue;
        }
        QElapsedTimer clock;
        double shownMs = 0, stoppedAt = 0;
        QObject::connect(&calls, &TScriptCalls::StopWindowShown, [&](TScriptStopWindow* Window) {
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            QTimer::singleShot(100, Window, [&, Window] {
                stoppedAt = double(clock.nsecsElapsed()) / 1e6;
                Window->reject();
            });
        });
        clock.start();
        const vx::pascal::RunResult r =
            calls.Run(QStringLiteral("Endlos"), document, [&] { return engine.Call(u"Endlos"); });
        const double endMs = double(clock.nsecsElapsed()) / 1e6;
        Print("  %-14s Stoppfenster nach %6.1f ms, Ende %5.1f ms nach Abbrechen%s\n", c.Name, shownMs,
              endMs - stoppedAt, r.aborted ? "" : " (nicht abgebrochen!)");
        GoalAtMost(std::string(c.Name) + ": Stoppfenster nach", shownMs,
                   ScriptSettings().StopWindowDelayMs + 100.0, 0, " ms");
        GoalAtMost(std::string(c.Name) + ": Ende nach Abbrechen", endMs - stoppedAt, 100, 1, " ms");
    }
}

void memoryLimit() {
    vx::pascal::Engine engine;
    engine.SetMemoryLimit(ScriptSettings().MemoryLimit);
    engine.Compile(u"var s: String;\nbegin\n  s := 'x';\n  while True do s := s + s;\nend.");
    QElapsedTimer clock;
    clock.start();
    const vx::pascal::RunResult r = engine.RunMain();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    Print("\nEine Zeichenkette, die sich verdoppelt, bis zur Grenze von %llu MiB: %.0f ms, %s\n",
          static_cast<unsigned long long>(ScriptSettings().MemoryLimit >> 20), ms,
          QString::fromStdU16String(r.exceptionClass).toUtf8().constData());
    // Before the limit it was the machine's memory: about 24 s of a frozen window, then the error.
    GoalAtMost("Verdoppeln endet an der Speichergrenze nach", ms, 3000, 0, " ms");
    Goal("Verdoppeln endet mit EOutOfMemory", r.exceptionClass == u"EOutOfMemory");
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    typingWithTheJournal();
    stoppingScripts();
    memoryLimit();
    return 0;
}
