#include "ui/OutputMessages.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool isBlank(QChar C) {
    return C == u' ' || C == u'\t';
}
bool isDigit(QChar C) {
    return C >= u'0' && C <= u'9';
}

qsizetype skipBlanks(QStringView S, qsizetype I) {
    while (I < S.size() && isBlank(S[I]))
        ++I;
    return I;
}

// A number of one to nine digits at I; I moves past it.
bool number(QStringView S, qsizetype& I, int& Value) {
    qsizetype k = I;
    int value = 0;
    while (k < S.size() && isDigit(S[k]) && k - I < 9)
        value = value * 10 + (S[k++].unicode() - u'0');
    if (k == I || (k < S.size() && isDigit(S[k]))) return false;
    I = k;
    Value = value;
    return true;
}

bool startsWithAt(QStringView S, qsizetype I, QStringView Prefix) {
    return S.sliced(I).startsWith(Prefix);
}

// FILE:LINE[:COL] followed by one of Ends (or the end of the line when EndOfLine); FILE has neither
// blanks nor colons.
std::optional<TOutputMessage> colonForm(QStringView S, qsizetype I, QStringView Ends, bool EndOfLine) {
    const qsizetype from = I;
    while (I < S.size() && !isBlank(S[I]) && S[I] != u':')
        ++I;
    if (I == from || I >= S.size() || S[I] != u':') return std::nullopt;
    TOutputMessage m{S.sliced(from, I - from).toString()};
    ++I;
    if (!number(S, I, m.Line) || m.Line < 1) return std::nullopt;
    auto ends = [&](qsizetype At) { return At == S.size() ? EndOfLine : Ends.contains(S[At]); };
    if (I < S.size() && S[I] == u':') {
        qsizetype k = I + 1;
        int column = 0;
        if (number(S, k, column) && ends(k)) {
            m.Column = column;
            return m;
        }
    }
    if (!ends(I)) return std::nullopt;
    return m;
}

// FILE(LINE[,COL]) or FILE(LINE[:COL]) followed by a colon (blanks before it allowed) or by blanks and
// a word. FILE has no blanks; it may hold parentheses of its own.
std::optional<TOutputMessage> parenForm(QStringView S, qsizetype I) {
    qsizetype tokenEnd = I;
    while (tokenEnd < S.size() && !isBlank(S[tokenEnd]))
        ++tokenEnd;
    for (qsizetype open = S.indexOf(u'(', I); open > I && open < tokenEnd; open = S.indexOf(u'(', open + 1)) {
        TOutputMessage m{S.sliced(I, open - I).toString()};
        qsizetype k = open + 1;
        if (!number(S, k, m.Line) || m.Line < 1) continue;
        if (k < S.size() && (S[k] == u',' || S[k] == u':')) {
            ++k;
            if (!number(S, k, m.Column)) continue;
        }
        if (k >= S.size() || S[k] != u')') continue;
        ++k;
        const qsizetype after = skipBlanks(S, k);
        if (after < S.size() && (S[after] == u':' || (after > k && S[after].isLetter()))) return m;
    }
    return std::nullopt;
}

// File "FILE", line N
std::optional<TOutputMessage> pythonForm(QStringView S, qsizetype I) {
    if (!startsWithAt(S, I, u"File \"")) return std::nullopt;
    I += 6;
    const qsizetype close = S.indexOf(u'"', I);
    if (close <= I) return std::nullopt;
    TOutputMessage m{S.sliced(I, close - I).toString()};
    // "<stdin>", "<frozen importlib._bootstrap>": no file to go to.
    if (m.File.startsWith(u'<') && m.File.endsWith(u'>')) return std::nullopt;
    qsizetype k = close + 1;
    if (!startsWithAt(S, k, u", line ")) return std::nullopt;
    k += 7;
    if (!number(S, k, m.Line) || m.Line < 1) return std::nullopt;
    return m;
}

// line N column M - text
std::optional<TOutputMessage> tidyForm(QStringView S, qsizetype I) {
    if (!startsWithAt(S, I, u"line ")) return std::nullopt;
    TOutputMessage m;
    qsizetype k = I + 5;
    if (!number(S, k, m.Line) || m.Line < 1 || !startsWithAt(S, k, u" column ")) return std::nullopt;
    k += 8;
    if (!number(S, k, m.Column) || !startsWithAt(S, k, u" - ")) return std::nullopt;
    return m;
}
} // namespace

std::optional<TOutputMessage> ParseOutputMessage(QStringView Line) {
    const qsizetype i = skipBlanks(Line, 0);
    if (i >= Line.size()) return std::nullopt;
    if (auto m = pythonForm(Line, i)) return m;
    if (auto m = tidyForm(Line, i)) return m;
    if (startsWithAt(Line, i, u"--> ")) return colonForm(Line, i + 4, u"", true);
    if (startsWithAt(Line, i, u"In file included from ")) return colonForm(Line, i + 22, u",:", false);
    if (i > 0 && startsWithAt(Line, i, u"from ")) return colonForm(Line, i + 5, u",:", false);
    if (auto m = colonForm(Line, i, u":", false)) return m;
    return parenForm(Line, i);
}

std::optional<TOutputMessage> ResolveOutputMessage(const TOutputMessage& Message,
                                                   const TOutputMessageContext& Context) {
    auto found = [&](const QString& Path) -> std::optional<TOutputMessage> {
        if (!QFileInfo(Path).isFile()) return std::nullopt;
        TOutputMessage m = Message;
        m.File = QDir::cleanPath(Path);
        return m;
    };
    if (Message.File.isEmpty())
        return Context.DefaultFile.isEmpty() ? std::nullopt
                                             : found(QFileInfo(Context.DefaultFile).absoluteFilePath());
    if (QDir::isAbsolutePath(Message.File)) return found(Message.File);
    for (const QString& folder : Context.Folders)
        if (auto m = found(QDir(folder).absoluteFilePath(Message.File))) return m;
    return std::nullopt;
}
