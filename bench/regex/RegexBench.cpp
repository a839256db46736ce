// Replacing all of 1,000,000 occurrences in a 50 MB UTF-8 text, with the search interface the editor
// uses: the plain search text against the same search as a regular expression (PCRE2), each the best
// of three runs, the results compared byte for byte. The figure in the editor itself adds the
// control's own work to both.

#include "search/ReplaceTemplate.h"
#include "search/SearchPattern.h"
#include "support/BenchReport.h"
#include "support/ReplaceText.h"

#include <QElapsedTimer>
#include <QString>

using namespace vxbench;

namespace {
constexpr qint64 textSize = 50'000'000;
constexpr int occurrences = 1'000'000;

struct TResult {
    double Seconds = 1e9;
    qint64 Count = 0;
    QByteArray Text;
};

// Replace all, as a replace-all run takes the occurrences: the best of three.
TResult replaceAll(const QByteArray& Text, const TPatternSpec& Spec, const QString& Replacement) {
    const TSearchPattern pattern(Spec);
    const TReplaceTemplate replacement(Replacement, pattern);
    TResult result;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        out.reserve(Text.size() + Text.size() / 8);
        qint64 done = 0, count = 0;
        pattern.ForEachMatch(Text, 0, Text.size(), [&](const TSearchPattern::TMatch& M) {
            out.append(Text.constData() + done, M.Start() - done);
            replacement.Append(Text, M, out);
            done = M.End();
            ++count;
            return true;
        });
        out.append(Text.constData() + done, Text.size() - done);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (seconds < result.Seconds) result.Seconds = seconds;
        result.Count = count;
        result.Text = std::move(out);
    }
    return result;
}
} // namespace

int main() {
    const QByteArray text = MakeReplaceText(textSize, occurrences);
    Print("Alle %d Vorkommen ersetzen in %.0f MB UTF-8 (CR LF), Suchschnittstelle des Editors, je das Beste "
          "aus 3 "
          "Läufen\n",
          occurrences, text.size() / 1e6);
    const TResult plain = replaceAll(text, {QStringLiteral("x"), true, false, false}, QStringLiteral("y"));
    const TResult regex = replaceAll(text, {QStringLiteral("x"), true, false, true}, QStringLiteral("y"));
    const TResult classes =
        replaceAll(text, {QStringLiteral("(x)"), true, false, true}, QStringLiteral("\\U$1"));
    Print("  Suchtext x durch y:                    %.3f s, %lld ersetzt\n", plain.Seconds, plain.Count);
    Print("  regulärer Ausdruck x durch y:          %.3f s, %lld ersetzt\n", regex.Seconds, regex.Count);
    Print("  (zum Vergleich) (x) durch \\U$1:         %.3f s, %lld ersetzt\n", classes.Seconds,
          classes.Count);
    const bool same = plain.Text == regex.Text && plain.Count == occurrences && regex.Count == occurrences &&
                      classes.Count == occurrences;
    GoalAtMost("regulärer Ausdruck im Verhältnis zum Suchtext", regex.Seconds / plain.Seconds, 1.2, 2, "x");
    Goal("gleiches Ergebnis mit Suchtext und regulärem Ausdruck", same);
    return same ? 0 : 1;
}
