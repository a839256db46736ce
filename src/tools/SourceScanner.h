#pragma once
// The procedure scanner for Pascal sources: one pass over the document's text (CR LF line breaks), no
// parsing. It lists every "procedure " and "function " of the implementation part, skipping comments.

#include <QList>
#include <QString>

struct TScannedProc {
    QString Name;     // as written after the keyword: letters, digits and points
    int Line = 0;     // 1-based line of the keyword
    int Kind = 0;     // 0 procedure, 1 function
    int Position = 0; // 0-based offset of the keyword's first letter, line breaks counting two
    bool operator==(const TScannedProc&) const = default;
};

QList<TScannedProc> ScanSource(const QString& Text);
