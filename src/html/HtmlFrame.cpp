/*
 * Produces the text of a new HTML 4.01 or XHTML page from THtmlFrameOptions, and converts meta
 * lines between the two kinds. DoctypeLine picks the declaration. BuildHtmlFrame places it after
 * the optional XML declaration and before head and body, and the xhtml helper closes each empty
 * element for the kind. MetaLineForKind and MetaTagForKind change only how a tag is closed, never
 * its attributes.
 */
#include "html/HtmlFrame.h"

namespace {
// Closes an empty element: "<meta a" becomes "<meta a />" for XHTML and "<meta a>" for HTML.
QString xhtml(const QString& Line, THtmlKind Kind) {
    return Kind == THtmlKind::Xhtml ? Line + QStringLiteral(" />") : Line + QLatin1Char('>');
}
} // namespace

QString DoctypeLine(const THtmlFrameOptions& Options) {
    if (Options.Kind == THtmlKind::Xhtml) {
        // XHTML never consults NoDoctypeUrl, and version 1.1 ignores Doctype as well.
        if (Options.XhtmlVersion == TXhtmlVersion::V11)
            return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" "
                                  "\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">");
        switch (Options.Doctype) {
        case TDoctype::Transitional:
            return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
        case TDoctype::Frameset:
            return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">");
        case TDoctype::Strict:
            return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                  "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
        }
    }
    // For HTML 4.01 the variant picks both the public identifier and the DTD address.
    QString publicId;
    QString url;
    switch (Options.Doctype) {
    case TDoctype::Transitional:
        publicId = QStringLiteral("-//W3C//DTD HTML 4.01 Transitional//EN");
        url = QStringLiteral("http://www.w3.org/TR/html4/loose.dtd");
        break;
    case TDoctype::Frameset:
        publicId = QStringLiteral("-//W3C//DTD HTML 4.01 Frameset//EN");
        url = QStringLiteral("http://www.w3.org/TR/html4/frameset.dtd");
        break;
    case TDoctype::Strict:
        publicId = QStringLiteral("-//W3C//DTD HTML 4.01//EN");
        url = QStringLiteral("http://www.w3.org/TR/html4/strict.dtd");
        break;
    }
    QString line = QStringLiteral("<!DOCTYPE HTML PUBLIC \"") + publicId + QLatin1Char('"');
    // With NoDoctypeUrl set, the declaration holds only the quoted public identifier.
    if (!Options.NoDoctypeUrl) line += QStringLiteral(" \"") + url + QLatin1Char('"');
    return line + QLatin1Char('>');
}

QString BuildHtmlFrame(const THtmlFrameOptions& Options) {
    const THtmlKind kind = Options.Kind;
    const bool isXhtml = kind == THtmlKind::Xhtml;
    QStringList lines;
    // The XML declaration appears only for XHTML; its encoding matches the content-type meta line
    // below.
    if (isXhtml)
        lines << (Options.XmlVersion == TXmlVersion::V11
                      ? QStringLiteral("<?xml version=\"1.1\" encoding=\"ISO-8859-1\" ?>")
                      : QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"));
    lines << DoctypeLine(Options);
    lines << (isXhtml ? QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">")
                      : QStringLiteral("<html>"));
    lines << QStringLiteral("<head>");
    lines << xhtml(
        QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\""), kind);
    // Css and JavaScript each add their own meta line. MetaLines follow unchanged, so they must
    // already suit Kind.
    if (Options.Css)
        lines << xhtml(QStringLiteral("<meta http-equiv=\"Content-Style-Type\" content=\"text/css\""), kind);
    if (Options.JavaScript)
        lines << xhtml(QStringLiteral("<meta http-equiv=\"Content-Script-Type\" content=\"text/javascript\""),
                       kind);
    lines << Options.MetaLines;
    // The title is inserted as written, without escaping.
    lines << QStringLiteral("<title>") + Options.Title + QStringLiteral("</title>");
    // The empty QString becomes the blank line inside the body, between two CR LF breaks.
    lines << QStringLiteral("</head>") << QStringLiteral("<body>") << QString() << QStringLiteral("</body>")
          << QStringLiteral("</html>");
    return lines.join(QStringLiteral("\r\n"));
}

QString MetaLineForKind(const QString& Line, THtmlKind Kind) {
    if (Kind == THtmlKind::Xhtml) {
        // Already closed: a second " />" would break the element.
        if (Line.endsWith(QStringLiteral("/>"))) return Line;
        // A blank already before ">" needs only "/": "<meta a >" becomes "<meta a />".
        if (Line.endsWith(QStringLiteral(" >"))) return Line.chopped(1) + QStringLiteral("/>");
        if (Line.endsWith(QLatin1Char('>'))) return Line.chopped(1) + QStringLiteral(" />");
        return Line;
    }
    // For HTML, " />" is removed as a whole, so "<meta a />" becomes "<meta a>" with no trailing
    // blank.
    if (Line.endsWith(QStringLiteral(" />"))) return Line.chopped(3) + QLatin1Char('>');
    if (Line.endsWith(QStringLiteral("/>"))) return Line.chopped(2) + QLatin1Char('>');
    return Line;
}

QString MetaTagForKind(const QString& Tag, THtmlKind Kind) {
    // An empty tag is returned unchanged, since there is no final character to replace.
    if (Kind != THtmlKind::Xhtml || Tag.isEmpty()) return Tag;
    // Replaces the final character with " />": "<meta a>" becomes "<meta a />".
    return Tag.chopped(1) + QStringLiteral(" />");
}
