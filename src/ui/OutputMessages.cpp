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

// FILE:LINE[:COL] followed by one of Ends (or the end of the line when EndOfLine). FILE may hold
// blanks (folders such as "Meine Dateien") and colons that are followed by neither a blank nor a
// slash: a colon followed by those ends a tool's or a program's prefix ("make: ", "http://"), so the
// line is no message.
std::optional<TOutputMessage> colonForm(QStringView S, qsizetype I, QStringView Ends, bool EndOfLine) {
    auto ends = [&](qsizetype At) { return At == S.size() ? EndOfLine : Ends.contains(S[At]); };
    for (qsizetype colon = S.indexOf(u':', I); colon > I; colon = S.indexOf(u':', colon + 1)) {
        TOutputMessage m{S.sliced(I, colon - I).trimmed().toString()};
        qsizetype k = colon + 1;
        if (number(S, k, m.Line)) {
            if (m.Line < 1) return std::nullopt;
            if (k < S.size() && S[k] == u':') {
                qsizetype c = k + 1;
                int column = 0;
                if (number(S, c, column) && ends(c)) {
                    m.Column = column;
                    return m;
                }
            }
            if (ends(k)) return m;
        }
        if (k >= S.size() || isBlank(S[k]) || S[k] == u'/') return std::nullopt;
    }
    return std::nullopt;
}

// FILE(LINE[,COL]) or FILE(LINE[:COL]) followed by a colon (blanks before it allowed) or by blanks and
// a word. FILE may hold blanks and parentheses of its own.
std::optional<TOutputMessage> parenForm(QStringView S, qsizetype I) {
    for (qsizetype open = S.indexOf(u'(', I); open > I; open = S.indexOf(u'(', open + 1)) {
        TOutputMessage m{S.sliced(I, open - I).toString()};
        if (isBlank(S[open - 1])) continue;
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
    // The panel's own lines: the echo of a command names its files, but it is no message.
    if (Line.startsWith(u">>> ")) return std::nullopt;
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
    auto inFolders = [&](const QString& Name) -> std::optional<TOutputMessage> {
        if (QDir::isAbsolutePath(Name)) return found(Name);
        for (const QString& folder : Context.Folders)
            if (auto m = found(QDir(folder).absoluteFilePath(Name))) return m;
        return std::nullopt;
    };
    if (Message.File.isEmpty())
        return Context.DefaultFile.isEmpty() ? std::nullopt
                                             : found(QFileInfo(Context.DefaultFile).absoluteFilePath());
    if (auto m = inFolders(Message.File)) return m;
    // Words in front of the name ("Fehler in a.c:3: …"): the name is what follows one of the blanks.
    const QString& name = Message.File;
    for (qsizetype i = 1; i < name.size(); ++i)
        if (isBlank(name[i - 1]) && !isBlank(name[i]))
            if (auto m = inFolders(name.sliced(i))) return m;
    return std::nullopt;
}
