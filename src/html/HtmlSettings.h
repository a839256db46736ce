#pragma once
// Settings of the HTML helpers, kept in one place: the help pages they open and where the meta tag
// catalogue lives. The values are the program's defaults; the program may change them at start-up.

#include <QString>

struct THtmlSettings {
    // The page the meta tag dialog's "&Hilfe" opens in the web browser: a reference about meta elements.
    QString MetaTagHelpUrl = QStringLiteral("https://developer.mozilla.org/de/docs/Web/HTML/Element/meta");
};

// The one instance the helpers read.
THtmlSettings& HtmlSettings();

// Name of the meta tag catalogue file.
inline QString MetaTagCatalogueName() {
    return QStringLiteral("VellumixMetaTags.txt");
}
// The catalogue beside the program (never in the document's or the working folder).
QString MetaTagCatalogueFile();
