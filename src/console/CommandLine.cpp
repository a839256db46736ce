/*
 * Splits a command line into words with a small state machine over plain, single-quoted and
 * double-quoted text, and quotes text so that the splitter reads it back unchanged.
 */
#include "console/CommandLine.h"

QStringList SplitCommandLine(const QString& CommandLine) {
    QStringList words;
    QString word;
    // Set by any non-blank character, including an opening quote, so "" still yields an empty
    // word.
    bool inWord = false;
    enum { Plain, Single, Double } quote = Plain;
    const qsizetype n = CommandLine.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = CommandLine[i];
        switch (quote) {
        case Single:
            if (c == QLatin1Char('\''))
                quote = Plain;
            else
                word += c;
            break;
        case Double:
            if (c == QLatin1Char('"')) {
                quote = Plain;
            } else if (c == QLatin1Char('\\') && i + 1 < n &&
                       QStringLiteral("$`\"\\\n").contains(CommandLine[i + 1])) {
                ++i;
                if (CommandLine[i] != QLatin1Char('\n')) word += CommandLine[i];
            } else {
                word += c;
            }
            break;
        case Plain:
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                c == QLatin1Char('\r')) {
                if (inWord) words << word;
                word.clear();
                inWord = false;
                break;
            }
            if (c == QLatin1Char('\\') && i + 1 < n && CommandLine[i + 1] == QLatin1Char('\n')) {
                ++i; // backslash and line break continue the line
                break;
            }
            inWord = true;
            if (c == QLatin1Char('\'')) {
                quote = Single;
            } else if (c == QLatin1Char('"')) {
                quote = Double;
            } else if (c == QLatin1Char('\\') && i + 1 < n) {
                word += CommandLine[++i];
            } else {
                word += c;
            }
            break;
        }
    }
    if (inWord) words << word;
    return words;
}

QString ShellQuote(const QString& Text) {
    QString quoted = Text;
    // Each ' becomes '\'' which closes the quote, adds an escaped quote and reopens it, so it's
    // becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
