#pragma once
// The text the replace-all benchmarks work on: words without x (some with umlauts) in CR LF lines of
// about 70 characters, Size bytes; then Count of the letters, evenly spread, become x. The same on
// every machine.

#include <QByteArray>
#include <QRandomGenerator>
#include <iterator>

inline QByteArray MakeReplaceText(qint64 Size, int Count) {
    static const char* const words[] = {"lorem",  "ipsum",   "dolor",       "sit",        "amet", "größe",
                                        "straße", "über",    "consectetur", "adipiscing", "elit", "sed",
                                        "do",     "eiusmod", "tempor",      "incididunt", "ut",   "labore",
                                        "et",     "dolore",  "magna",       "aliqua"};
    QRandomGenerator random(4711);
    QByteArray text;
    text.reserve(Size + 100);
    int line = 0;
    while (text.size() < Size) {
        const QByteArray word(words[random.bounded(int(std::size(words)))]);
        if (line + word.size() > 70) {
            text += "\r\n";
            line = 0;
        } else if (line > 0) {
            text += ' ';
            ++line;
        }
        text += word;
        line += int(word.size());
    }
    text += "\r\n";
    const qint64 stride = text.size() / Count;
    for (int i = 0; i < Count; ++i) {
        qint64 p = i * stride;
        while (!(text[p] >= 'a' && text[p] <= 'z'))
            ++p;
        text[p] = 'x';
    }
    return text;
}
