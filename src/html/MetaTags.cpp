/*
 * Turns the catalogue file's bytes into lines, and the lines into categories and entries for the
 * meta tag dialog. ReadCatalogueFile decodes and splits the text, and CatalogueCategories lists
 * the headers. ReadCatalogueCategory walks one section with ParseCatalogueEntry, and BuildMetaTag
 * joins a chosen entry, language and content.
 */
#include "html/MetaTags.h"

#include "platform/FileSystem.h"
#include "platform/NativeFileName.h"

#include <QStringDecoder>

#include <cerrno>

QString CatalogueTrim(const QString& Line) {
    qsizetype first = 0;
    qsizetype last = Line.size();
    // Every code unit up to and including the blank counts, so tabs and other control characters
    // go too: "\t[Meta]\r" becomes "[Meta]".
    while (first < last && Line[first].unicode() <= ' ')
        ++first;
    while (last > first && Line[last - 1].unicode() <= ' ')
        --last;
    return Line.mid(first, last - first);
}

namespace {
bool isHeader(const QString& Trimmed) {
    // At least two characters are needed, so "[]" is a header with an empty name.
    return Trimmed.size() >= 2 && Trimmed.startsWith(QLatin1Char('[')) && Trimmed.endsWith(QLatin1Char(']'));
}
bool isIgnored(const QString& Trimmed) {
    return Trimmed.isEmpty() || Trimmed.startsWith(QLatin1Char('#'));
}

// Code page 1252 characters 0x80..0x9F; the rest of the page is Latin-1.
const char16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeCatalogue(const QByteArray& Bytes) {
    // The whole buffer is decoded statelessly; any invalid sequence sets the error and switches to
    // the code page path.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(Bytes);
    if (!utf8.hasError()) {
        // The byte order mark is removed only on the UTF-8 path.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    text.resize(Bytes.size());
    for (qsizetype i = 0; i < Bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(Bytes[i]);
        // Bytes below 0x80 or from 0xA0 up keep their value as the code point; only the 32 in
        // between come from the table.
        text[i] = (b >= 0x80 && b < 0xA0) ? QChar(cp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}
} // namespace

QStringList CatalogueCategories(const QStringList& Lines) {
    QStringList names;
    for (const QString& line : Lines) {
        const QString trimmed = CatalogueTrim(line);
        if (!isIgnored(trimmed) && isHeader(trimmed)) names << trimmed.mid(1, trimmed.size() - 2);
    }
    return names;
}

bool ParseCatalogueEntry(const QString& Line, TAngabe& Entry, QString& Caption) {
    QStringList fields = Line.split(QLatin1Char('|'));
    if (fields.size() < 3) return false;
    Entry.AttrName = fields[0];
    Entry.AttrValue = fields[2];
    // Example: "name|Autor|author|A||B|" gives AttrName "name", AttrValue "author", Caption 'Autor
    // "author"', and ContentValues "A", "" and "B" joined by CR LF.
    Caption = fields[1] + QStringLiteral(" \"") + fields[2] + QLatin1Char('"');
    QStringList proposals = fields.mid(3);
    // Empty proposals are dropped only at both ends; empty ones in between stay.
    while (!proposals.isEmpty() && proposals.first().isEmpty())
        proposals.removeFirst();
    while (!proposals.isEmpty() && proposals.last().isEmpty())
        proposals.removeLast();
    Entry.ContentValues = proposals.join(QStringLiteral("\r\n"));
    return true;
}

TCatalogueCategory ReadCatalogueCategory(const QStringList& Lines, const QString& Category) {
    TCatalogueCategory result;
    const QString header = QLatin1Char('[') + Category + QLatin1Char(']');
    qsizetype i = 0;
    // Header lines are compared after trimming. With no match, i ends at Lines.size() and the loop
    // below reads nothing.
    while (i < Lines.size() && CatalogueTrim(Lines[i]) != header)
        ++i;
    for (++i; i < Lines.size(); ++i) {
        const QString trimmed = CatalogueTrim(Lines[i]);
        if (isIgnored(trimmed)) continue;
        if (isHeader(trimmed)) break;
        TAngabe entry;
        QString caption;
        if (!ParseCatalogueEntry(trimmed, entry, caption)) {
            // i counts from 0, so the stored number counts from 1.
            result.DamagedLine = int(i) + 1;
            break;
        }
        result.Angaben << entry;
        result.Captions << caption;
    }
    return result;
}

QStringList ContentProposals(const TAngabe& Entry) {
    // Splitting an empty text would give one empty item, so an entry without proposals returns an
    // empty list.
    if (Entry.ContentValues.isEmpty()) return {};
    return Entry.ContentValues.split(QStringLiteral("\r\n"));
}

QString BuildMetaTag(const TAngabe& Entry, const QString& Language, const QString& Content) {
    QString tag = QStringLiteral("<meta ") + Entry.AttrName + QStringLiteral("=\"") + Entry.AttrValue +
                  QLatin1Char('"');
    if (!Language.isEmpty()) tag += QStringLiteral(" lang=\"") + Language + QLatin1Char('"');
    return tag + QStringLiteral(" content=\"") + Content + QStringLiteral("\">");
}

TCatalogueRead ReadCatalogueFile(const QString& FileName, QStringList& Lines, QString* ErrorText) {
    Lines.clear();
    QByteArray bytes;
    if (const TFileFault fault = ReadWholeFile(NativeFileName(FileName), bytes)) {
        // A missing file gives Missing without error text; any other fault passes its reason on.
        if (fault.Code == ENOENT) return TCatalogueRead::Missing;
        if (ErrorText) *ErrorText = fault.Reason;
        return TCatalogueRead::Unreadable;
    }
    QString text = decodeCatalogue(bytes);
    // CR LF is replaced first so it does not turn into two breaks, then lone CRs become breaks
    // too. A final break leaves an empty last line, which the readers ignore.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Lines = text.split(QLatin1Char('\n'));
    return TCatalogueRead::Ok;
}
