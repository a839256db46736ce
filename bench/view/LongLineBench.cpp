// A file that is one long line, in the main window as the user has it: opening it, what one keystroke
// at its end costs with the repaint, Backspace and saving, and how much processor time the window
// takes afterwards while nobody touches it (none once the colours are done).

#include "LongLineBench.h"

#include "document/uShare.h"
#include "io/uIO.h"
#include "shell/frmMain.h"
#include "support/BenchReport.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <vector>

using namespace vxbench;

namespace {
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

void press(QWidget& Target, Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
           const QString& Text = QString()) {
    QKeyEvent down(QEvent::KeyPress, Key, Modifiers, Text);
    QApplication::sendEvent(&Target, &down);
    QKeyEvent up(QEvent::KeyRelease, Key, Modifiers, Text);
    QApplication::sendEvent(&Target, &up);
}

// Lets the event loop run for Seconds of wall time and answers the processor seconds it took.
double idleCpu(double Seconds) {
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(Seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return cpuSeconds() - before;
}

// Milliseconds from the key to the repainted window.
double keyAndPaint(TSynEdit& Editor, Qt::Key Key, const QString& Text) {
    QElapsedTimer clock;
    clock.start();
    press(Editor, Key, Qt::NoModifier, Text);
    QApplication::processEvents();
    Editor.viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

double median(std::vector<double> Values) {
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

// Markup, words and numbers in no repeating order, as in a page or data file squeezed into one line.
QByteArray oneLine(qsizetype Bytes) {
    static const char* const words[] = {
        "lorem", "ipsum",        "<b>dolor</b>", "sit",         "amet,", "größe",  "\"straße\"",
        "über",  "consectetur;", "adipiscing",   "<i>elit</i>", "var",   "x",      "=",
        "{a:",   "[1,",          "2]}",          "tempor",      "(ut)",  "labore."};
    QRandomGenerator random(4711);
    QByteArray text;
    text.reserve(Bytes + 32);
    while (text.size() < Bytes) {
        text += words[random.bounded(int(std::size(words)))];
        if (random.bounded(4) == 0) text += QByteArray::number(random.bounded(100000));
        text += ' ';
    }
    while ((static_cast<unsigned char>(text[Bytes]) & 0xC0) == 0x80)
        --Bytes;
    text.truncate(Bytes);
    return text;
}
} // namespace

void LongLines() {
    QTemporaryDir dir;
    if (!dir.isValid()) return;
    const qsizetype size =
        qMax(1, qEnvironmentVariableIntValue("VX_BENCH_LINE_MB") ?: 20) * qsizetype(1 << 20);
    const QByteArray line = oneLine(size);
    // The same text in lines of about 100 bytes: what typing and idling cost in an ordinary file.
    QByteArray lines = line;
    for (qsizetype i = 100; i < lines.size(); i += 100) {
        while (i < lines.size() && lines[i] != ' ')
            ++i;
        if (i < lines.size()) lines[i] = '\n';
    }
    Print("\nEine Datei aus einer einzigen Zeile von %.0f MB im Hauptfenster (Median aus 15 Tasten), zum\n"
          "Vergleich derselbe Text in Zeilen von etwa 100 Bytes\n",
          size / double(1 << 20));
    struct TCase {
        const char* Name;
        const char* File;
        const QByteArray* Text;
        bool Long;
    };
    for (const TCase& c : {TCase{"eine Zeile, .txt", "zeile.txt", &line, true},
                           TCase{"eine Zeile, .html", "zeile.html", &line, true},
                           TCase{"Zeilen, .html", "zeilen.html", &lines, false}}) {
        const QString name = dir.filePath(QLatin1String(c.File));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(*c.Text) != c.Text->size()) return;
        file.close();

        TShare share;
        TMainForm form(share);
        form.resize(1000, 700);
        form.show();
        QApplication::processEvents();
        TSynEdit& editor = *form.SynEdit;

        QElapsedTimer clock;
        clock.start();
        form.IO()->OpenFile(name);
        QApplication::processEvents();
        form.repaint();
        const double open = clock.nsecsElapsed() / 1e6;

        // To the end of the text, as the user gets there: Strg+Ende.
        clock.restart();
        press(editor, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        editor.viewport()->repaint();
        const double toEnd = clock.nsecsElapsed() / 1e6;

        std::vector<double> typed, erased;
        for (int i = 0; i < 15; ++i)
            typed.push_back(keyAndPaint(editor, Qt::Key_A, QStringLiteral("a")));
        for (int i = 0; i < 15; ++i)
            erased.push_back(keyAndPaint(editor, Qt::Key_Backspace, QString()));
        clock.restart();
        const bool saved = form.IO()->Save();
        const double save = clock.nsecsElapsed() / 1e6;
        QFile back(name);
        const bool same = saved && back.open(QIODevice::ReadOnly) && back.readAll() == *c.Text;

        // The colours may still be on their way; then the window must go quiet.
        idleCpu(2);
        const double idle = idleCpu(3);

        Print("  %-18s öffnen %.0f ms, Strg+Ende %.0f ms, speichern %.0f ms, Datei unverändert: %s\n", c.Name,
              open, toEnd, save, same ? "ja" : "NEIN");
        Print("  %-18s Taste am Ende mit Neuzeichnen %.1f ms, Rücktaste %.1f ms\n", "", median(typed),
              median(erased));
        if (c.Long)
            GoalAtMost(Format("Tastendruck am Ende der Zeile (%s)", c.Name),
                       std::max(median(typed), median(erased)), 30, 1, " ms");
        GoalAtMost(Format("Rechenzeit in Ruhe nach dem Öffnen (%s)", c.Name), idle / 3 * 100, 1, 1,
                   " % einer CPU");
    }
}
