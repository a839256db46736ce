#pragma once
// "Seite prüfen": messages about a page's markup (libtidy, in process) and about the brackets,
// strings and comments of style sheets and scripts (from the highlighters' tokens). No widgets.

#include <QByteArrayView>
#include <QString>
#include <vector>

class TSynCustomHighlighter;

struct TPageMessage {
    int Line;   // from 1
    int Column; // from 1, in characters
    bool Error; // else a warning
    QString Text;
};

// HTML and XHTML (Xml: any XML file, checked for being well-formed) through libtidy.
std::vector<TPageMessage> CheckMarkup(QByteArrayView Utf8, bool Xml);
// Unbalanced brackets and strings or comments left open, in the code parts of Utf8.
std::vector<TPageMessage> CheckCode(const TSynCustomHighlighter* Highlighter, QByteArrayView Utf8);
// The checks that suit the document: markup for pages (Syntax "SynHtmlMulti", "SynHtmlErbMulti", or a
// file ending in .xhtml or .xht) and XML, the code checks for everything with a highlighter. Messages
// in the order of the text.
std::vector<TPageMessage> CheckPage(const QString& Syntax, const TSynCustomHighlighter* Highlighter,
                                    const QString& FileName, QByteArrayView Utf8);
// One line of the output panel: "FILE:LINE:COL: Fehler: text" (or "Warnung").
QString PageMessageLine(const QString& FileName, const TPageMessage& Message);
