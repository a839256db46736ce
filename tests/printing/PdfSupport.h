/*
 * Runs the pdftotext, pdfinfo, pdffonts and pdftoppm tools on a PDF and turns what they print into
 * words with page and box, a page count, font names or a page image. Every helper goes through
 * RunTool, which blocks until the tool exits, so parsing starts only after all output has been
 * written. There is no error state: a tool that prints nothing leaves an empty list, a zero count
 * or a null image.
 */
#pragma once
// Reading printed pages back: words with their boxes (pdftotext -bbox), the fonts a file uses
// (pdffonts) and a page as a picture (pdftoppm).

#include <QColor>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

struct TPdfWord {
    int Page = 0;                                  // from 1
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0; // points from the page's top left
    QString Text;
};

// Waits at most 60 seconds, then returns whatever reached standard output, decoded as UTF-8;
// standard error is not read.
inline QString RunTool(const QString& Program, const QStringList& Arguments) {
    QProcess p;
    p.start(Program, Arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline constexpr double PointsPerMm = 72.0 / 25.4;

inline QList<TPdfWord> PdfWords(const QString& Pdf) {
    const QString html =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), Pdf, QStringLiteral("-")});
    QList<TPdfWord> words;
    int page = 0;
    // Page starts and word tags are matched in document order, so each "<page " bumps the counter
    // before that page's words and the first page gets 1.
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        // &amp; is decoded last, so a text like "&amp;lt;" ends as "&lt;" and not "<".
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), text});
    }
    return words;
}

// The words of one page that lie within a band of y (points), joined by blanks in reading order.
inline QString WordsBetween(const QList<TPdfWord>& Words, int Page, double YFrom, double YTo) {
    QStringList parts;
    for (const TPdfWord& w : Words)
        if (w.Page == Page && w.YMin >= YFrom && w.YMax <= YTo) parts << w.Text;
    return parts.join(QLatin1Char(' '));
}

inline int PdfPageCount(const QString& Pdf) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {Pdf});
    static const QRegularExpression pages(QStringLiteral(R"(Pages:\s+(\d+))"));
    // Without a "Pages:" line the capture is empty and converts to 0.
    return pages.match(info).captured(1).toInt();
}

inline QStringList PdfFontNames(const QString& Pdf) {
    QStringList names;
    const QStringList lines = RunTool(QStringLiteral("pdffonts"), {Pdf}).split(QLatin1Char('\n'));
    // Starts at the third line to pass the column heading and its dashed rule; the name is the
    // text before the first blank.
    for (int i = 2; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty()) names << lines[i].section(QLatin1Char(' '), 0, 0);
    return names;
}

// Page (from 1) rendered at Dpi.
inline QImage PdfPageImage(const QString& Pdf, int Page, int Dpi) {
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(Dpi),
                                         QStringLiteral("-f"), QString::number(Page), QStringLiteral("-l"),
                                         QString::number(Page), QStringLiteral("-singlefile"), Pdf, prefix});
    // The PNG is read while dir still exists; dir and the file go away only after this return
    // value is built. With -singlefile the file is prefix.png, with no page suffix.
    return QImage(prefix + QStringLiteral(".png"));
}

// Pixels of a colour (roughly) in the rows From..To of an image.
inline int CountPixels(const QImage& Image, int From, int To, const std::function<bool(QColor)>& Match) {
    int count = 0;
    // Rows are clamped to the image and To is exclusive: From -5, To 3 on a 10-row image counts
    // rows 0, 1 and 2; each true match adds 1.
    for (int y = std::max(0, From); y < std::min(Image.height(), To); ++y)
        for (int x = 0; x < Image.width(); ++x)
            count += Match(Image.pixelColor(x, y));
    return count;
}
