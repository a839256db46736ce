/*
 * Reads image map markup by scanning characters with a small state machine, splits area elements
 * into fixed fields plus a remainder, and writes map and img markup back. ParseMapHtml yields area
 * lines for ParseAreaLine, whose Rest goes unchanged into BuildAreaLine, so extra attributes
 * survive a round trip. Coordinates pass through SplitCoords, ShapeNumbers and JoinCoords. Paths
 * between the document's folder and src values go through the vx file name helpers, which work on
 * std::u16string.
 */
#include "html/ImageMap.h"

#include "common/std/FileNames.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
// The text from From up to the next double quote, or to the end.
QString upToQuote(const QString& Text, qsizetype From) {
    // With no quote, end is -1, and mid with length -1 takes the rest of the text.
    const qsizetype end = Text.indexOf(QLatin1Char('"'), From);
    return Text.mid(From, end < 0 ? -1 : end - From);
}

bool startsAt(const QString& Text, qsizetype I, QLatin1StringView What) {
    return QStringView(Text).mid(I).startsWith(What);
}

// u16 and qs copy between QString and std::u16string for the vx helpers, keeping the UTF-16 code
// units as they are.
std::u16string u16(const QString& S) {
    return std::u16string(reinterpret_cast<const char16_t*>(S.utf16()), size_t(S.size()));
}
QString qs(const std::u16string& S) {
    return QString::fromUtf16(S.data(), qsizetype(S.size()));
}

// One attribute found in an area line: its span (with the blanks before it) and its value.
struct TAttr {
    qsizetype Start = -1; // first blank before the name
    qsizetype End = -1;   // after the closing quote (or the end of the text)
    QString Value;
};

// Finds the first occurrence of NameEq regardless of case; the value runs to the next quote.
// Example: in <area  href="a.html"> Start is the first of the two blanks before href, and End is
// just past the closing quote.
TAttr findAttr(const QString& Line, QLatin1StringView NameEq) {
    TAttr a;
    const qsizetype at = Line.indexOf(NameEq, 0, Qt::CaseInsensitive);
    if (at < 0) return a;
    const qsizetype valueStart = at + NameEq.size();
    const qsizetype quote = Line.indexOf(QLatin1Char('"'), valueStart);
    a.Value = Line.mid(valueStart, quote < 0 ? -1 : quote - valueStart);
    a.End = quote < 0 ? Line.size() : quote + 1;
    a.Start = at;
    while (a.Start > 0 && Line[a.Start - 1].isSpace())
        --a.Start;
    return a;
}
} // namespace

TParsedMapHtml ParseMapHtml(const QString& MapHtml) {
    const QLatin1StringView mapStart("<map name=\"");
    TParsedMapHtml out;
    // Starting inside a map when no map start tag exists means the map-start branch is never
    // reached, and every character goes through the area branch.
    bool inMap = !MapHtml.contains(mapStart);
    bool inArea = false;
    bool inImage = false;
    for (qsizetype i = 0; i < MapHtml.size(); ++i) {
        if (inMap) {
            if (startsAt(MapHtml, i, QLatin1StringView("</map>"))) {
                inMap = false;
            } else if (inArea) {
                // Every character up to and including the first ">" is copied, so the area keeps
                // its text exactly.
                out.Areas.last() += MapHtml[i];
                if (MapHtml[i] == QLatin1Char('>')) inArea = false;
            } else if (startsAt(MapHtml, i, QLatin1StringView("<area "))) {
                inArea = true;
                // Only "<" is stored here; the following iterations append "area " and the rest
                // one character at a time.
                out.Areas << QStringLiteral("<");
            }
        } else if (startsAt(MapHtml, i, mapStart)) {
            inMap = true;
            out.HasMapTag = true;
            out.Name = upToQuote(MapHtml, i + mapStart.size());
        } else {
            if (startsAt(MapHtml, i, QLatin1StringView("<img "))) inImage = true;
            // inImage spans from "<img " to the first ">"; i + 6 below skips the six characters of
            // the blank, src, equals sign and quote.
            if (inImage) {
                if (MapHtml[i] == QLatin1Char('>'))
                    inImage = false;
                else if (startsAt(MapHtml, i, QLatin1StringView(" src=\"")))
                    out.ImageSources << upToQuote(MapHtml, i + 6);
            }
        }
    }
    return out;
}

QString MapShapeName(int Shape) {
    switch (Shape) {
    case msRect:
        return QStringLiteral("rect");
    case msCircle:
        return QStringLiteral("circle");
    case msPoly:
        return QStringLiteral("poly");
    default:
        return QString();
    }
}

TAreaFields ParseAreaLine(const QString& Line) {
    TAreaFields f;
    // The first of rect, circle and poly whose complete shape="..." pair occurs, case ignored,
    // sets Shape; otherwise Shape stays -1.
    for (int shape : {msRect, msCircle, msPoly}) {
        if (Line.contains(QStringLiteral("shape=\"") + MapShapeName(shape) + QLatin1Char('"'),
                          Qt::CaseInsensitive)) {
            f.Shape = shape;
            break;
        }
    }
    TAttr attrs[] = {
        findAttr(Line, QLatin1StringView("shape=\"")), findAttr(Line, QLatin1StringView("coords=\"")),
        findAttr(Line, QLatin1StringView("href=\"")), findAttr(Line, QLatin1StringView("alt=\""))};
    f.Coords = attrs[1].Value;
    f.Href = attrs[2].Value;
    f.Alt = attrs[3].Value;
    // The rest is the line without "<area", the four attributes above and the closing ">": for the
    // usual order that is everything after the alt value, and no attribute comes out twice when the
    // line is built again.
    QString rest = Line;
    if (rest.endsWith(QLatin1Char('>'))) rest.chop(1);
    // Sorting by Start from last to first lets each removal leave the positions of earlier
    // attributes valid.
    std::sort(std::begin(attrs), std::end(attrs),
              [](const TAttr& A, const TAttr& B) { return A.Start > B.Start; });
    qsizetype keptUpTo = rest.size();
    for (const TAttr& a : attrs) {
        if (a.Start < 0) continue;
        // keptUpTo clips a span that would reach into text already removed, for instance when a
        // value lacks its closing quote and End is the end of the line.
        const qsizetype end = std::min(a.End, keptUpTo);
        if (end > a.Start) rest.remove(a.Start, end - a.Start);
        keptUpTo = a.Start;
    }
    // Example: <area shape="rect" coords="1,2,3,4" href="a.html" alt="x" target="_top"> leaves '
    // target="_top"' once the four spans and "<area" are removed.
    if (rest.startsWith(QLatin1StringView("<area"), Qt::CaseInsensitive)) rest.remove(0, 5);
    f.Rest = rest;
    return f;
}

QString BuildAreaLine(const QString& Shape, const QString& Coords, const QString& Href, const QString& Alt,
                      const QString& Rest) {
    // Rest follows the alt quote directly, so its own leading blank is the separator.
    return QStringLiteral("<area shape=\"") + Shape + QStringLiteral("\" coords=\"") + Coords +
           QStringLiteral("\" href=\"") + Href + QStringLiteral("\" alt=\"") + Alt + QLatin1Char('"') + Rest +
           QLatin1Char('>');
}

QStringList SplitCoords(const QString& Text) {
    const QString trimmed = Text.trimmed();
    if (trimmed.isEmpty()) return {};
    // Example: " 1, 2 3 " trims to "1, 2 3" and splits into "1", "2" and "3".
    static const QRegularExpression separator(QStringLiteral("\\s*,\\s*|\\s+"));
    return trimmed.split(separator);
}

QString JoinCoords(const QStringList& Coords) {
    return Coords.join(QLatin1Char(','));
}

int CircleRadius(QPointF Centre, QPointF P) {
    // Example: centre (0,0) and P (3,4) give hypot 5; lround rounds halves away from zero.
    return int(std::lround(std::hypot(P.x() - Centre.x(), P.y() - Centre.y())));
}

bool ShapeNumbers(int Shape, const QStringList& Coords, QList<double>& Numbers) {
    Numbers.clear();
    for (const QString& c : Coords) {
        bool ok = false;
        const double value = c.toDouble(&ok);
        // A non-number, infinity or NaN rejects the whole list, and Numbers keeps the values read
        // before it.
        if (!ok || !std::isfinite(value)) return false;
        Numbers << value;
    }
    switch (Shape) {
    case msRect:
        return Numbers.size() >= 4;
    case msCircle:
        return Numbers.size() >= 3 && Numbers[2] >= 0;
    case msPoly:
        return Numbers.size() >= 4;
    default:
        return false;
    }
}

QString BuildMapHtml(const TMapOutput& Output) {
    QString html;
    if (Output.MapTag) html += QStringLiteral("<map name=\"") + Output.Name + QStringLiteral("\">\r\n");
    for (const QString& line : Output.Lines)
        if (!line.isEmpty() && line != NewAreaEntry())
            html += QLatin1Char(' ') + line + QStringLiteral("\r\n");
    if (Output.MapTag) html += QStringLiteral("</map>\r\n");
    // The map name serves as alt text and, after "#", as usemap, so the img element refers to the
    // map by it.
    if (Output.ImgTag)
        html += QStringLiteral("<img src=\"") + Output.ImagePath + QStringLiteral("\" width=\"") +
                QString::number(Output.Width) + QStringLiteral("\" height=\"") +
                QString::number(Output.Height) + QStringLiteral("\" alt=\"") + Output.Name +
                QStringLiteral("\" usemap=\"#") + Output.Name + QStringLiteral("\">");
    return html;
}

QString ImageLinkPath(const QString& ImageFile, const QString& DocumentFile, const QString& ProgramFile) {
    return qs(vx::CreateLink(u16(ImageFile), u16(DocumentFile), u16(ProgramFile)));
}

QString ResolveImageSource(const QString& Src, const QString& DocumentFile, const QString& ProgramFile) {
    // An absolute source is only normalised; the base file is not consulted.
    if (QDir::isAbsolutePath(Src)) return QDir::cleanPath(Src);
    const QString base = DocumentFile.isEmpty() ? ProgramFile : DocumentFile;
    const QString folder = qs(vx::ExtractFilePath(u16(base)));
    // Example: src "../img/a.png" for document "/d/site/page.html" gives "/d/img/a.png", because
    // cleanPath resolves ".." and removes any doubled slash.
    return QDir::cleanPath(folder + QLatin1Char('/') + Src);
}
