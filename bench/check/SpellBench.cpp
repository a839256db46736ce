// Spell checking figures: a 1 MB German HTML page opened in the window, the time until the lines on
// screen carry their marks and until the whole page does (on the checker's worker), and the time the
// German dictionary takes to load (at start-up, before any file is opened).
//
//   bench_check

#include "check/SpellChecker.h"
#include "check/SpellDictionary.h"
#include "check/SpellWords.h"
#include "shell/frmMain.h"
#include "support/BenchReport.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using vxbench::Print;

namespace {
// Sentences of German words, with entities for the umlauts, tags around them and a misspelled word
// now and then, up to Bytes.
QByteArray germanPage(qsizetype Bytes) {
    const char* const words[] = {
        "Die",    "Stadt",       "liegt",       "am",       "Fluss",         "und",         "hat",
        "viele",  "sch&ouml;ne", "H&auml;user", "aus",      "dem",           "Mittelalter", "Im",
        "Sommer", "kommen",      "G&auml;ste",  "aus",      "aller",         "Welt",        "um",
        "die",    "Br&uuml;cke", "zu",          "sehen",    "Abends",        "spielt",      "Musik",
        "auf",    "dem",         "Marktplatz",  "Kinder",   "laufen",        "&uuml;ber",   "den",
        "Platz",  "Gro&szlig;e", "B&auml;ume",  "stehen",   "entlang",       "der",         "Stra&szlig;e",
        "Wetter", "bleibt",      "freundlich",  "Nachbarn", "erz&auml;hlen", "Geschichten", "Fenster"};
    const char* const wrong[] = {"Haussen", "Strase", "Mittelater", "Brüke", "Sommmer"};
    QByteArray page = "<!DOCTYPE html>\r\n<html lang=\"de\">\r\n<head><title>Die Stadt am "
                      "Fluss</title></head>\r\n<body>\r\n";
    std::size_t n = 0;
    while (page.size() < Bytes) {
        page += "<p class=\"absatz\">";
        for (int sentence = 0; sentence < 3; ++sentence) {
            for (int w = 0; w < 12; ++w, ++n)
                page += QByteArray(n % 23 == 0 ? wrong[n % std::size(wrong)]
                                               : words[(n * 7) % std::size(words)]) +
                        ' ';
            page += ". ";
        }
        page += "<img src=\"bild.png\" alt=\"Ein Bild der Stadt\"></p>\r\n";
    }
    return page + "</body>\r\n</html>\r\n";
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (DictionaryFor("de", DictionaryFolders()).isEmpty()) {
        Print("Rechtschreibung: kein deutsches Wörterbuch installiert (hunspell-de-de), nichts gemessen\n");
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    auto dictionary = TSpellDictionary::Load("de_DE", DictionaryFolders());
    dictionary->Correct("Haus");
    Print("Rechtschreibung: deutsches Wörterbuch laden %.0f ms (beim Start, auf dem Arbeitsthread)\n",
          double(clock.nsecsElapsed()) / 1e6);
    dictionary.reset();

    QTemporaryDir dir;
    const QString name = dir.filePath("seite.html");
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    const QByteArray page = germanPage(1 << 20);
    file.write(page);
    file.close();

    // The user's own script and words stay out of the figures; questions get their default answers.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    TShare share;
    TMainForm form(share);
    form.resize(1000, 800);
    form.show();
    // The window is up and its dictionary loaded, as when a user opens a file.
    for (QDeadlineTimer wait(2000); !wait.hasExpired();)
        QApplication::processEvents(QEventLoop::AllEvents, 20);

    TSpellChecker* checker = form.SpellChecker();
    const qint64 screenEnd =
        form.SynEdit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                    form.SynEdit->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    double visibleMs = -1;
    QObject::connect(checker, &TSpellChecker::OnChecked, &form, [&](qint64 From, qint64 To) {
        if (visibleMs < 0 && From == 0 && To >= screenEnd) visibleMs = double(clock.nsecsElapsed()) / 1e6;
    });
    clock.restart();
    form.IO()->OpenFile(name);
    QDeadlineTimer deadline(60000);
    while (!checker->Idle() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double wholeMs = double(clock.nsecsElapsed()) / 1e6;

    int marked = 0;
    const int indicator = checker->Indicator();
    const qint64 length = form.SynEdit->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    for (qint64 p = 0; p < length;) {
        const qint64 end = form.SynEdit->SendScintilla(QsciScintillaBase::SCI_INDICATOREND, indicator, p);
        if (form.SynEdit->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, indicator, p)) ++marked;
        if (end <= p) break;
        p = end;
    }
    Print("Rechtschreibung: %.1f MB deutsche HTML-Seite, %d falsche Wörter markiert\n",
          double(page.size()) / (1 << 20), marked);
    Print("  sichtbarer Teil markiert nach %.1f ms, ganze Seite nach %.0f ms\n", visibleMs, wholeMs);
    vxbench::GoalAtMost("sichtbarer Teil markiert nach dem Öffnen", visibleMs < 0 ? 1e9 : visibleMs, 50, 1,
                        " ms");
    vxbench::GoalAtMost("ganze Seite markiert (Arbeitsthread)", wholeMs, 2000, 0, " ms");
    return 0;
}
