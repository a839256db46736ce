/*
 * Finds Pascal procedure and function headers with one character loop in three states: before the
 * implementation word, in implementation code, and in a comment whose closing text commentEnd
 * holds. Each keyword found in implementation code adds a TScannedProc through readProcName, which
 * also moves the loop index past the name.
 */
#include "tools/SourceScanner.h"

namespace {
bool isNameChar(QChar C) {
    const char16_t c = C.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.';
}
} // namespace

QList<TScannedProc> ScanSource(const QString& Text) {
    static const QString implementationWord = QStringLiteral("implementation");
    static const QString procedureWord = QStringLiteral("procedure ");
    static const QString functionWord = QStringLiteral("function ");
    static const QString lineBreak = QStringLiteral("\r\n");

    QList<TScannedProc> found;
    const QStringView text(Text);
    const qsizetype length = text.size();
    // Without the word, the whole text counts as implementation.
    bool inImplementation = !Text.contains(implementationWord);
    bool inComment = false;
    QString commentEnd;
    int line = 1;

    auto at = [&](qsizetype P, QStringView Word) { return text.sliced(P).startsWith(Word); };
    // Reads the name after a keyword; P is left on the name's last character (or before it when
    // empty), so the character after the name is examined by the next pass.
    auto readProcName = [&](qsizetype& P, int Kind, qsizetype KeywordPos) {
        const qsizetype start = P;
        while (P < length && isNameChar(text[P]))
            ++P;
        found.append({text.sliced(start, P - start).toString(), line, Kind, int(KeywordPos)});
        // Example: for "procedure Foo;" at 0, P starts at 10, stops on ";" at 13 and is set back
        // to 12, so the loop's ++p examines ";".
        --P;
    };

    for (qsizetype p = 0; p < length; ++p) {
        // Lines are counted in every state, including the CR LF that ends a // comment, before the
        // comment test skips its "\n".
        if (text[p] == u'\r' && p + 1 < length && text[p + 1] == u'\n') ++line;
        if (inComment) {
            if (at(p, commentEnd)) {
                inComment = false;
                p += commentEnd.size() - 1;
            }
        } else if (inImplementation) {
            const char16_t c = text[p].unicode();
            if (c == u'/' && at(p, u"//")) {
                inComment = true;
                commentEnd = lineBreak;
                ++p;
            } else if (c == u'{') {
                inComment = true;
                commentEnd = QStringLiteral("}");
            } else if (c == u'(' && at(p, u"(*")) {
                inComment = true;
                commentEnd = QStringLiteral("*)");
                // Skipping the star keeps "(*)" open: the closing test starts at ")", not at the
                // opening star.
                ++p;
            } else if (c == u'p' && at(p, procedureWord)) {
                const qsizetype keyword = p;
                // Skips the keyword with its required trailing space, so "procedures" does not
                // match; Kind 0 marks procedures, 1 functions.
                p += procedureWord.size();
                readProcName(p, 0, keyword);
            } else if (c == u'f' && at(p, functionWord)) {
                const qsizetype keyword = p;
                p += functionWord.size();
                readProcName(p, 1, keyword);
            }
        } else if (text[p] == u'i' && at(p, implementationWord)) {
            inImplementation = true;
            p += implementationWord.size() - 1;
        }
    }
    return found;
}
