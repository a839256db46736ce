#pragma once
// The skeleton of a new HTML 4.01 or XHTML page, without its dialog: the text the dialog's choices
// give, and the rewriting of collected meta lines when the document kind changes.

#include <QString>
#include <QStringList>

enum class THtmlKind { Html, Xhtml };
enum class TXhtmlVersion { V10, V11 };
enum class TDoctype { Transitional, Frameset, Strict };
enum class TXmlVersion { V10, V11 };

struct THtmlFrameOptions {
    THtmlKind Kind = THtmlKind::Html;
    TXhtmlVersion XhtmlVersion = TXhtmlVersion::V10;
    TDoctype Doctype = TDoctype::Transitional;
    bool NoDoctypeUrl = false; // HTML only
    bool Css = true;
    bool JavaScript = true;
    TXmlVersion XmlVersion = TXmlVersion::V10; // XHTML only
    QString Title;
    QStringList MetaLines; // inserted as they stand, empty lines included
};

// The document type declaration for the options (kind, version, variant, URL box).
QString DoctypeLine(const THtmlFrameOptions& Options);

// The whole skeleton, lines joined by CR LF, no line break after the closing "</html>". It always
// ends with "<body>", an empty line, "</body>" and "</html>": 18 characters back from its end is the
// empty line inside the body.
QString BuildHtmlFrame(const THtmlFrameOptions& Options);

// A meta line as the other document kind wants it: for XHTML an element ending in ">" ends in " />",
// for HTML one ending in "/>" ends in ">". Lines that do not end in ">" stay as they are, and so do
// lines that already end in "/>" when XHTML is wanted.
QString MetaLineForKind(const QString& Line, THtmlKind Kind);

// A tag of the meta tag dialog (ending in ">") for the document kind: XHTML closes it with " />".
QString MetaTagForKind(const QString& Tag, THtmlKind Kind);
