/*
 * Produces position-tagged warnings and errors for a document in two ways and merges them. libtidy
 * parses markup and reports through a callback into a vector that is passed as the document's app
 * data. The code check runs the syntax highlighter over the text line by line, carrying its line
 * state forward, and judges brackets, strings and comments from the token attributes. CheckPage
 * picks the checks that apply and sorts the combined list by line and column.
 */
#include "check/PageCheck.h"

#include "view/highlighters/SynHighlighter.h"

#include <algorithm>
#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

namespace {
// Tidy calls this for each message during tidyParseBuffer. It keeps only warnings, errors and
// bad-document reports, clamps line and column to at least 1, and marks everything except a
// warning as an error.
Bool TIDY_CALL collect(TidyMessage Message) {
    TidyDoc doc = tidyGetMessageDoc(Message);
    auto* messages = static_cast<std::vector<TPageMessage>*>(tidyGetAppData(doc));
    const TidyReportLevel level = tidyGetMessageLevel(Message);
    if (level == TidyWarning || level == TidyError || level == TidyBadDocument)
        messages->push_back({std::max(1, tidyGetMessageLine(Message)),
                             std::max(1, tidyGetMessageColumn(Message)), level != TidyWarning,
                             QString::fromUtf8(tidyGetMessage(Message))});
    return no; // nothing goes to tidy's own error output
}

// Column (from 1, in characters) of byte Offset of a line.
int columnOf(const char* Line, int Offset) {
    // Decodes the first Offset bytes and counts the result in UTF-16 units. In "äb", the 'b' at
    // byte 2 gets column 2, not 3.
    return int(QString::fromUtf8(Line, Offset).size()) + 1;
}
} // namespace

std::vector<TPageMessage> CheckMarkup(QByteArrayView Utf8, bool Xml) {
    // Tidy's messages in German where it has them; the setting is the library's, for the whole process.
    static const bool german = tidySetLanguage("de");
    Q_UNUSED(german);
    std::vector<TPageMessage> messages;
    TidyDoc doc = tidyCreate();
    // collect appends to this local vector, so CheckMarkup returns exactly the messages of this
    // one parse.
    tidySetAppData(doc, &messages);
    tidySetMessageCallback(doc, collect);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetInt(doc, TidyShowErrors, 1000);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowInfo, no);
    // With XmlTags, tidy parses the input as XML instead of HTML. CheckPage turns it on only for
    // XML files that are not pages.
    tidyOptSetBool(doc, TidyXmlTags, Xml ? yes : no);
    // Columns count characters, a tab as one.
    tidyOptSetInt(doc, TidyTabSize, 1);
    tidySetInCharEncoding(doc, "utf8");
    TidyBuffer input;
    tidyBufInit(&input);
    // The caller's bytes are attached without copying, so Utf8 must stay valid until the detach
    // below.
    tidyBufAttach(&input, reinterpret_cast<byte*>(const_cast<char*>(Utf8.data())), uint(Utf8.size()));
    tidyParseBuffer(doc, &input);
    tidyBufDetach(&input);
    tidyRelease(doc);
    return messages;
}

// Each line starts in the range state the previous line ended in, so the tokens match what the
// editor colours. Brackets are matched over the whole text on one stack. Without a highlighter the
// result is always empty.
std::vector<TPageMessage> CheckCode(const TSynCustomHighlighter* Highlighter, QByteArrayView Utf8) {
    std::vector<TPageMessage> messages;
    if (!Highlighter) return messages;
    struct TOpen {
        char Bracket;
        int Line, Column;
    };
    std::vector<TOpen> open;
    TSynTokens tokens;
    TSynRange state = 0;
    int commentLine = 0, commentColumn = 0; // where the comment still open at a line's end began
    bool inComment = false;
    int lineNumber = 0;
    qsizetype p = 0;
    // The loop also runs when p equals the size, so a text ending in a line break gets a final
    // empty line. For "a\n" the lines are "a" and "". When no '\n' remains, next is size + 1,
    // which ends the loop.
    while (p <= Utf8.size()) {
        qsizetype end = Utf8.indexOf('\n', p);
        const qsizetype next = end < 0 ? Utf8.size() + 1 : end + 1;
        if (end < 0) end = Utf8.size();
        // The CR before an LF is dropped, so CR LF lines give the same tokens and columns as LF
        // lines.
        if (end > p && Utf8[end - 1] == '\r') --end;
        ++lineNumber;
        const char* line = Utf8.data() + p;
        const int length = int(end - p);
        tokens.Clear();
        state = Highlighter->TokenizeLine(line, length, state, tokens);
        for (const TSynToken& t : tokens.Items) {
            const TSynHighlighterAttributes* a = Highlighter->Attribute(t.Attribute);
            if (a->Kind == TTokenKind::Comment) {
                // Only the first comment token of a run records its place, so an unclosed comment
                // is reported where it began, even several lines up.
                if (!inComment) commentLine = lineNumber, commentColumn = columnOf(line, t.Start);
                inComment = true;
                continue;
            }
            inComment = false;
            if (a->Name == QLatin1String("StringAttri")) {
                // A string must end on its line with the quote it began with, unless it goes on (a
                // template or a continued line: the line ends inside it).
                const char quote = line[t.Start];
                const bool closed = t.Length >= 2 && line[t.Start + t.Length - 1] == quote &&
                                    line[t.Start + t.Length - 2] != '\\';
                // A string that runs to the line's end while the end state is non-zero continues
                // on the next line and is not reported there.
                const bool goesOn = t.Start + t.Length == length && state != 0;
                if ((quote == '"' || quote == '\'') && !closed && !goesOn)
                    messages.push_back({lineNumber, columnOf(line, t.Start), true,
                                        QStringLiteral("Zeichenkette nicht abgeschlossen")});
                continue;
            }
            if (a->Name != QLatin1String("SymbolAttri")) continue;
            for (int i = t.Start; i < t.Start + t.Length; ++i) {
                const char c = line[i];
                if (c == '(' || c == '[' || c == '{') {
                    open.push_back({c, lineNumber, columnOf(line, i)});
                } else if (c == ')' || c == ']' || c == '}') {
                    const char opening = c == ')' ? '(' : c == ']' ? '[' : '{';
                    if (open.empty()) {
                        messages.push_back(
                            {lineNumber, columnOf(line, i), true,
                             QStringLiteral("\"%1\" ohne öffnende Klammer").arg(QLatin1Char(c))});
                    } else if (open.back().Bracket != opening) {
                        const TOpen o = open.back();
                        messages.push_back({lineNumber, columnOf(line, i), true,
                                            QStringLiteral("\"%1\" schließt \"%2\" aus Zeile %3, Spalte %4")
                                                .arg(QLatin1Char(c))
                                                .arg(QLatin1Char(o.Bracket))
                                                .arg(o.Line)
                                                .arg(o.Column)});
                        open.pop_back();
                    } else {
                        open.pop_back();
                    }
                }
            }
        }
        // A comment that reaches the line's end and is still open in its state goes on.
        if (inComment && state == 0) inComment = false;
        // A comment stays open into the next line only if the line's last token is a comment and
        // the end state is non-zero.
        if (!tokens.Items.empty() &&
            Highlighter->Attribute(tokens.Items.back().Attribute)->Kind != TTokenKind::Comment)
            inComment = false;
        p = next;
    }
    if (inComment)
        messages.push_back(
            {commentLine, commentColumn, true, QStringLiteral("Kommentar nicht abgeschlossen")});
    // Every bracket still on the stack was never closed and is reported at its opener.
    for (const TOpen& o : open)
        messages.push_back({o.Line, o.Column, true,
                            QStringLiteral("\"%1\" wird nicht geschlossen").arg(QLatin1Char(o.Bracket))});
    // Messages added during the scan and those added at the end are put in text order. The stable
    // sort keeps messages at the same place in the order they were added.
    std::stable_sort(messages.begin(), messages.end(), [](const TPageMessage& A, const TPageMessage& B) {
        return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
    });
    return messages;
}

std::vector<TPageMessage> CheckPage(const QString& Syntax, const TSynCustomHighlighter* Highlighter,
                                    const QString& FileName, QByteArrayView Utf8) {
    // Pages are checked by tidy as HTML (Xml is false, even for .xhtml), and SynXml is checked as
    // XML. Every syntax then gets the code check. The sort interleaves both lists, and at the same
    // place markup messages come first.
    const bool page = Syntax == QLatin1String("SynHtmlMulti") || Syntax == QLatin1String("SynHtmlErbMulti") ||
                      FileName.endsWith(QLatin1String(".xhtml"), Qt::CaseInsensitive) ||
                      FileName.endsWith(QLatin1String(".xht"), Qt::CaseInsensitive);
    std::vector<TPageMessage> messages;
    if (page || Syntax == QLatin1String("SynXml")) messages = CheckMarkup(Utf8, !page);
    // Scripts and style sheets of a page are code, too.
    for (TPageMessage& m : CheckCode(Highlighter, Utf8))
        messages.push_back(std::move(m));
    std::stable_sort(messages.begin(), messages.end(), [](const TPageMessage& A, const TPageMessage& B) {
        return A.Line != B.Line ? A.Line < B.Line : A.Column < B.Column;
    });
    return messages;
}

QString PageMessageLine(const QString& FileName, const TPageMessage& Message) {
    // The two-argument arg fills %4 and %5 in one pass, so a '%' sequence inside the message text
    // is not replaced.
    return QStringLiteral("%1:%2:%3: %4: %5")
        .arg(FileName)
        .arg(Message.Line)
        .arg(Message.Column)
        .arg(Message.Error ? QStringLiteral("Fehler") : QStringLiteral("Warnung"), Message.Text);
}
