#pragma once
// The meta tag catalogue without its dialog: reading the catalogue text, its categories and the
// entries of one category, and building the finished tag.
//
// Catalogue format: every line is trimmed (blanks and control characters at both ends). Empty lines
// and lines starting with "#" are ignored; "[Name]" opens a category; any other line after a header
// is an entry of that category: fields separated by "|", not trimmed, at least three of them —
// attribute, caption, attribute value, then the proposed content values.

#include <QList>
#include <QString>
#include <QStringList>

// One entry of a category.
struct TAngabe {
    QString AttrName;      // field 1: "name", "http-equiv", "property", …
    QString AttrValue;     // field 3
    QString ContentValues; // fields 4 and following, joined by CR LF
};

// Blanks and control characters removed at both ends.
QString CatalogueTrim(const QString& Line);

// The category names of the catalogue, in file order (a name that occurs twice is listed twice).
QStringList CatalogueCategories(const QStringList& Lines);

// Splits an entry line. False when it has fewer than three fields. Caption receives the item text of
// the "Angabe" list: field 2 + " \"" + field 3 + "\"".
bool ParseCatalogueEntry(const QString& Line, TAngabe& Entry, QString& Caption);

struct TCatalogueCategory {
    QList<TAngabe> Angaben;
    QStringList Captions; // item i belongs to Angaben[i]
    int DamagedLine = 0;  // 1-based number of an entry line with fewer than three fields; 0 if none
};

// The entries of the first section headed "[" + Category + "]" (case matters), up to the next header
// or the end. Reading stops at a damaged entry line; the entries before it are kept.
TCatalogueCategory ReadCatalogueCategory(const QStringList& Lines, const QString& Category);

// The proposals of an entry, one item each.
QStringList ContentProposals(const TAngabe& Entry);

// "<meta A=\"V\" lang=\"L\" content=\"C\">"; the lang part only for a language. Nothing is escaped.
QString BuildMetaTag(const TAngabe& Entry, const QString& Language, const QString& Content);

enum class TCatalogueRead { Ok, Missing, Unreadable };

// Reads the catalogue file into lines. The file may be UTF-8 or, as older catalogues are, in the
// Windows code page 1252. ErrorText receives the reason when it cannot be read.
TCatalogueRead ReadCatalogueFile(const QString& FileName, QStringList& Lines, QString* ErrorText = nullptr);
