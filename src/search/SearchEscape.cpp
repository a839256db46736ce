#include "search/SearchEscape.h"

// The order matters: backslashes are escaped first and unescaped last, so that unescaping the
// escaped form of any text gives back that text.

namespace {
struct TSequence {
    const char* from;
    const char* to;
};

template <size_t N> QString replaceInOrder(QString Text, const TSequence (&Steps)[N]) {
    for (const TSequence& step : Steps)
        Text.replace(QLatin1String(step.from), QLatin1String(step.to));
    return Text;
}

const TSequence escapeSteps[] = {{"\\", "\\b"}, {"\r", "\\r"}, {"\n", "\\n"}, {"\t", "\\t"}};
// A typed double backslash becomes "\b" first, so that it too ends up as one backslash.
const TSequence unescapeSteps[] = {
    {"\\\\", "\\b"}, {"\\r", "\r"}, {"\\n", "\n"}, {"\\t", "\t"}, {"\\b", "\\"}};
} // namespace

QString EscapeText(const QString& Text) {
    return replaceInOrder(Text, escapeSteps);
}

QString UnescapeText(const QString& Text) {
    return replaceInOrder(Text, unescapeSteps);
}
