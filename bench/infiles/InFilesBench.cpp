// Find in files side by side with grep -rn and rg -n on a generated tree of 20,000 files (about
// 500 MB, code page 1252 and UTF-8 mixed, 1 % binary), warm cache: a literal word and a regular
// expression with a character class, each tool three times (the best counts), and the lists of
// matches (file and line) compared. Then replace in files on 10,000 files with 10 occurrences each,
// checked with cmp against a reference made by a Python script.
//
// The trees are generated once into the build folder (bench-cache) and kept for later runs.

#include "common/std/Cp1252.h"
#include "search/FindInFiles.h"
#include "search/ReplaceInFiles.h"
#include "support/BenchReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

using namespace vxbench;

namespace {
constexpr int findFiles = 20'000;
constexpr int replaceFiles = 10'000;
constexpr int replacementsPerFile = 10;
const char* const literalWord = "Rotkehlchen";
const char* const classPattern = "Fehl[a-z]+ung";
const char* const replaceWord = "Ersetzmich";
const char* const replacement = "Zaunkönig";

// A small fixed random sequence, so every machine generates the same trees.
class TRandom {
public:
    explicit TRandom(quint64 Seed) : FState(Seed * 0x9E3779B97F4A7C15ULL + 1) {}
    quint32 Next() {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return quint32(FState >> 16);
    }
    int Below(int N) { return int(Next() % quint32(N)); }

private:
    quint64 FState;
};

const QStringList words = {
    "und",         "der",      "die",   "das",    "mit",   "für",    "über",  "Straße", "Größe",
    "Mädchen",     "Bücher",   "schön", "Äpfel",  "Öl",    "heißen", "Haus",  "Garten", "Tisch",
    "Lampe",       "Wasser",   "Feuer", "Erde",   "Luft",  "Zeit",   "Jahr",  "Tag",    "Nacht",
    "Woche",       "Monat",    "gehen", "kommen", "sehen", "machen", "sagen", "Fehler", "Fehlstart",
    "Meldung",     "Prüfung",  "Übung", "Zeile",  "Datei", "Ordner", "Suche", "Text",   "Fehlung",
    "rotkehlchen", "Kehlchen", "café",  "naïve",  "Œuvre",
};

QByteArray encode(const QString& Text, bool Cp1252) {
    if (!Cp1252) return Text.toUtf8();
    QByteArray bytes;
    bytes.reserve(Text.size());
    for (const QChar c : Text) {
        const int b = Cp1252::FromUnicode(c.unicode());
        bytes += char(b < 0 ? '?' : b);
    }
    return bytes;
}

// Lines of words; Special(random) may give a word to put into a line instead.
QString lines(TRandom& Random, qsizetype Size, const std::function<QString(TRandom&)>& Special) {
    QString text;
    text.reserve(Size + 200);
    text += QStringLiteral("Größe");
    while (text.size() < Size) {
        const int count = 5 + Random.Below(10);
        for (int i = 0; i < count; ++i) {
            const QString special = Special(Random);
            text += special.isEmpty() ? words[Random.Below(int(words.size()))] : special;
            text += i + 1 < count ? QLatin1Char(' ') : QLatin1Char('\n');
        }
    }
    return text;
}

bool writeFile(const QString& Name, const QByteArray& Bytes) {
    QFile file(Name);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
}

QByteArray readFile(const QString& Name) {
    QFile file(Name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray withBreaks(const QString& Text, bool Cp1252, const char* Break) {
    QByteArray bytes = encode(Text, Cp1252);
    if (qstrcmp(Break, "\n") != 0) bytes.replace("\n", Break);
    return bytes;
}

// 20,000 files of 1 to 50 KB in 100 folders of 4 subfolders each: half code page 1252, half UTF-8,
// LF or CR LF, one in a hundred with NUL bytes at its start.
bool generateFindTree(const QString& Root) {
    TRandom random(20000);
    const auto special = [](TRandom& R) -> QString {
        // About 10,000 of the word and 40,000 matches of the pattern in the whole tree.
        const int n = R.Below(80000);
        if (n < 10) return QString::fromLatin1(literalWord);
        if (n < 30) return QStringLiteral("Fehlerbehandlung");
        if (n < 40) return QStringLiteral("Fehlleitung");
        if (n < 50) return QStringLiteral("Fehlermeldung");
        return {};
    };
    for (int i = 0; i < findFiles; ++i) {
        const QString folder =
            QStringLiteral("%1/d%2/e%3").arg(Root).arg(i / 200, 2, 10, QLatin1Char('0')).arg(i % 4);
        if (i % 200 < 4 && !QDir().mkpath(folder)) return false;
        const bool cp1252 = random.Below(2) == 0;
        const qsizetype size = 1000 + random.Below(50'000);
        QByteArray bytes = withBreaks(lines(random, size, special), cp1252, random.Below(2) ? "\n" : "\r\n");
        if (i % 100 == 50) bytes.prepend(QByteArray("\x00\x01\x02\x03", 4));
        if (!writeFile(QStringLiteral("%1/f%2.%3").arg(folder).arg(i).arg(cp1252 ? "txt" : "html"), bytes))
            return false;
    }
    return true;
}

// 10,000 files of 2 to 10 KB, each with exactly ten occurrences of the word to replace; every
// encoding and line-break style, mixed breaks, and bytes after the last line break.
bool generateReplaceTree(const QString& Root) {
    TRandom random(10000);
    for (int i = 0; i < replaceFiles; ++i) {
        const QString folder = QStringLiteral("%1/d%2").arg(Root).arg(i / 200, 2, 10, QLatin1Char('0'));
        if (i % 200 == 0 && !QDir().mkpath(folder)) return false;
        const bool cp1252 = random.Below(2) == 0;
        static const char* const breaks[] = {"\n", "\r\n", "\r"};
        QString text = lines(random, 2000 + random.Below(8000), [](TRandom&) { return QString(); });
        // Ten places, each after a blank.
        for (int k = 0; k < replacementsPerFile; ++k) {
            qsizetype at = 1 + random.Below(int(text.size() - 1));
            while (at < text.size() && text[at - 1] != QLatin1Char(' '))
                ++at;
            text.insert(at, QString::fromLatin1(replaceWord) + QLatin1Char(' '));
        }
        QByteArray bytes = withBreaks(text, cp1252, breaks[random.Below(3)]);
        if (i % 10 == 0) bytes.replace(bytes.indexOf('\n') + 1, 0, "gemischt\r\n"); // a second style
        if (i % 7 == 0) bytes += "ohne Zeilenende \x1A";
        const QString name =
            QStringLiteral("%1/f%2.%3.txt").arg(folder).arg(i).arg(cp1252 ? "cp1252" : "utf8");
        if (!writeFile(name, bytes)) return false;
    }
    return true;
}

// The tree in the cache, generated when it is missing.
QString cachedTree(const QString& Name, bool (*Generate)(const QString&)) {
    const QString root = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bench-cache/" + Name);
    if (QFile::exists(root + "/.fertig")) return root;
    Print("Erzeuge %s (einmalig) ...\n", qPrintable(Name));
    QDir(root).removeRecursively();
    if (!Generate(root) || !writeFile(root + "/.fertig", "1")) return {};
    return root;
}

qint64 treeBytes(const QString& Root) {
    qint64 sum = 0;
    for (QDirIterator it(Root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        sum += it.nextFileInfo().size();
    return sum;
}

// Runs a shell command line; its wall time in seconds, -1 when it failed to start or ended badly.
double runShell(const QString& Command) {
    QElapsedTimer timer;
    timer.start();
    const int status = std::system(Command.toLocal8Bit().constData());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1; // grep: 1 = nothing found
    return timer.nsecsElapsed() / 1e9;
}

QString quoted(const QString& Text) {
    return QLatin1Char('\'') + QString(Text).replace(QLatin1String("'"), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}

// "path:line" of every line of grep's or rg's output that names one (not "binary file matches").
QSet<QByteArray> listOf(const QByteArray& Output) {
    QSet<QByteArray> found;
    for (QByteArray line : Output.split('\n')) {
        if (line.startsWith("./")) line.remove(0, 2);
        const qsizetype first = line.indexOf(':');
        const qsizetype second = first < 0 ? -1 : line.indexOf(':', first + 1);
        if (second < 0) continue;
        bool number = false;
        line.mid(first + 1, second - first - 1).toLongLong(&number);
        if (number) found.insert(line.left(second));
    }
    return found;
}

struct TOurs {
    double Seconds = 0;
    TFindInFilesStats Stats;
    QSet<QByteArray> List;
};

// Our search, with the output lines the panel would get, written to Output like the others'.
TOurs ours(const QString& Root, const TPatternSpec& Spec, const QString& Output) {
    TOurs result;
    QElapsedTimer timer;
    timer.start();
    TFindInFiles find({Root, true, {}}, std::make_shared<TSearchPattern>(Spec));
    QByteArray text;
    find.OnFile = [&](const TFileResult& R) {
        for (const TFileHit& hit : R.Hits) {
            text += HitLine(R.Path, hit).toUtf8();
            text += '\n';
        }
    };
    result.Stats = find.Run();
    writeFile(Output, text);
    result.Seconds = timer.nsecsElapsed() / 1e9;
    return result;
}

bool compareFind(const QString& Root, const QString& Work, const char* Title, const TPatternSpec& Spec) {
    const char* grepOption = Spec.RegularExpression ? "-E" : "-F";
    const char* rgOption = Spec.RegularExpression ? "" : "-F";
    Print("\n%s: %s\n", Title, qPrintable(Spec.Text));
    const QString grepOut = Work + "/grep.txt", rgOut = Work + "/rg.txt", ourOut = Work + "/ours.txt";
    const QString grep = QStringLiteral("cd %1 && LC_ALL=C grep -rn %2 -e %3 . > %4 2>/dev/null")
                             .arg(quoted(Root), grepOption, quoted(Spec.Text), quoted(grepOut));
    const QString rg = QStringLiteral("cd %1 && rg -n %2 -e %3 . > %4")
                           .arg(quoted(Root), rgOption, quoted(Spec.Text), quoted(rgOut));
    double grepBest = 1e9, rgBest = 1e9, ourBest = 1e9;
    TOurs last;
    for (int run = 0; run < 3; ++run) {
        grepBest = std::min(grepBest, runShell(grep));
        rgBest = std::min(rgBest, runShell(rg));
        last = ours(Root, Spec, ourOut);
        ourBest = std::min(ourBest, last.Seconds);
    }
    if (grepBest < 0 || rgBest < 0) {
        Print("  FEHLER: grep oder rg ließ sich nicht ausführen\n");
        return false;
    }
    const QSet<QByteArray> grepList = listOf(readFile(grepOut));
    const QSet<QByteArray> rgList = listOf(readFile(rgOut));
    const QSet<QByteArray> ourList = listOf(readFile(ourOut));
    Print("  Vellumix %6.3f s | grep -rn %6.3f s | rg -n %6.3f s\n", ourBest, grepBest, rgBest);
    Print("  %s\n", qPrintable(FindInFilesSummary(last.Stats)));
    Print("  Zeilen mit Treffern: Vellumix %lld, grep %lld, rg %lld\n", qint64(ourList.size()),
          qint64(grepList.size()), qint64(rgList.size()));
    GoalAtMost("schneller als grep -rn (Verhältnis)", ourBest / grepBest, 1.0, 2, "x");
    GoalAtMost("im Verhältnis zu rg -n", ourBest / rgBest, 1.5, 2, "x");
    return Goal("dieselben Treffer (Datei und Zeile) wie grep -rn und rg -n",
                ourList == grepList && ourList == rgList && !ourList.isEmpty());
}

// Every file of Work against the file of the same name in Reference, compared with cmp; the number of
// files that differ (or are missing).
int compareWithCmp(const QString& Work, const QString& Reference) {
    const QString list = Work + "/../abweichend.txt";
    const QString command = QStringLiteral("cd %1 && find . -type f -name '*.txt' | while read f; do cmp -s "
                                           "\"$f\" %2/\"$f\" || echo \"$f\"; "
                                           "done > %3")
                                .arg(quoted(Work), quoted(Reference), quoted(list));
    if (runShell(command) < 0) return -1;
    const QByteArray differing = readFile(list).trimmed();
    return differing.isEmpty() ? 0 : int(differing.count('\n') + 1);
}

bool benchReplace(const QString& Pristine, const QString& Scratch) {
    Print("\nIn Dateien ersetzen: %d Dateien mit je %d Vorkommen von \"%s\" durch \"%s\"\n", replaceFiles,
          replacementsPerFile, replaceWord, replacement);
    const QString reference = Scratch + "/referenz";
    QDir(reference).removeRecursively();
    const QString script = QStringLiteral(VX_BENCH_DIR "/infiles/reference.py");
    if (runShell(QStringLiteral("python3 %1 %2 %3 %4 %5")
                     .arg(quoted(script), quoted(Pristine), quoted(reference), quoted(replaceWord),
                          quoted(QString::fromUtf8(replacement)))) < 0) {
        Print("  FEHLER: Referenz nicht erzeugt\n");
        return false;
    }
    bool ok = true;
    for (const bool backup : {false, true}) {
        const QString work = Scratch + "/arbeit";
        QDir(work).removeRecursively();
        runShell(QStringLiteral("cp -a %1 %2 && rm -f %2/.fertig").arg(quoted(Pristine), quoted(work)));
        QElapsedTimer timer;
        timer.start();
        TReplaceInFiles replace(
            {work, true, {}}, std::make_shared<TSearchPattern>(TPatternSpec{replaceWord, true, false, false}),
            QString::fromUtf8(replacement), backup);
        int failed = 0;
        replace.OnFile = [&](const TReplaceFileResult& R) {
            failed += R.Outcome != TReplaceFileResult::roReplaced;
        };
        const TReplaceCount count = replace.Count();
        const double counted = timer.nsecsElapsed() / 1e9;
        const TReplaceInFilesStats stats = replace.Run();
        const double total = timer.nsecsElapsed() / 1e9;
        // Backups lie beside the files: they are compared with the untouched tree.
        const int differing = compareWithCmp(work, reference);
        Print("  %s: zählen %.3f s, ersetzen %.3f s, zusammen %.3f s; %s\n",
              backup ? "mit Backup " : "ohne Backup", counted, total - counted, total,
              qPrintable(ReplaceInFilesSummary(stats)));
        Print("  %s\n", qPrintable(ReplaceQuestion(count)));
        const bool same =
            differing == 0 && failed == 0 && stats.Occurrences == qint64(replaceFiles) * replacementsPerFile;
        ok = Goal(std::string("alle Bytes außerhalb der Vorkommen gleich (cmp gegen Python), ") +
                      (backup ? "mit Backup" : "ohne Backup"),
                  same) &&
             ok;
        if (backup) {
            // cmp of each file.bak.000 with the untouched file: the loop above compared the
            // replaced ones with the untouched tree, so count the backups alone.
            const QString command =
                QStringLiteral("cd %1 && find . -name '*.txt.bak.000' | while read f; do cmp -s \"$f\" "
                               "%2/\"${f%.bak.000}\" || echo \"$f\"; done | wc -l > %3")
                    .arg(quoted(work), quoted(Pristine), quoted(Scratch + "/backups.txt"));
            runShell(command);
            const int bad = readFile(Scratch + "/backups.txt").trimmed().toInt();
            const int made = int(QDir(work + "/d00").entryList({"*.bak.000"}, QDir::Files).size());
            ok = Goal("jede Datei hat ein Backup mit ihrem alten Inhalt", bad == 0 && made == 200) && ok;
        }
    }
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With a pattern and "p" (plain) or "r" (regular expression): only our search, five times, for
    // looking at it with a profiler.
    const QString scratch =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bench-cache/arbeit");
    QDir().mkpath(scratch);
    if (argc == 3) {
        const QString tree = cachedTree(QStringLiteral("suche-20000"), generateFindTree);
        for (int i = 0; i < 5; ++i) {
            const TOurs o = ours(tree, {argv[1], true, false, argv[2][0] == 'r'}, scratch + "/ours.txt");
            Print("%.3f s %s\n", o.Seconds, qPrintable(FindInFilesSummary(o.Stats)));
        }
        return 0;
    }
    const QString findTree = cachedTree(QStringLiteral("suche-20000"), generateFindTree);
    const QString replaceTree = cachedTree(QStringLiteral("ersetzen-10000"), generateReplaceTree);
    if (findTree.isEmpty() || replaceTree.isEmpty()) {
        Print("FEHLER: die Testbäume ließen sich nicht erzeugen\n");
        return 1;
    }
    Print("In Dateien suchen: %d Dateien, %.0f MB (Codepage 1252 und UTF-8, 1 %% binär), Cache warm, je das "
          "Beste aus 3 Läufen; grep mit LC_ALL=C (sonst hielte es die Dateien in Codepage 1252 für binär), "
          "%d Kerne\n",
          findFiles, treeBytes(findTree) / 1e6, WorkerCount(0));
    runShell(QStringLiteral("find %1 -type f -exec cat {} + > /dev/null").arg(quoted(findTree)));
    bool ok = compareFind(findTree, scratch, "Wort", {literalWord, true, false, false});
    ok = compareFind(findTree, scratch, "Regulärer Ausdruck mit Zeichenklasse",
                     {classPattern, true, false, true}) &&
         ok;
    ok = benchReplace(replaceTree, scratch) && ok;
    return ok ? 0 : 1;
}
