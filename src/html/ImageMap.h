#pragma once
// Client-side image maps without their dialog: reading a map (with its img element) out of a text,
// splitting an area element into its fields and building it again, the coordinate list, the shapes'
// geometry, and the text written back into the document.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// The entry that stands for a new area; always the last line of the area list.
inline QString NewAreaEntry() {
    return QStringLiteral("(Neu)");
}

struct TParsedMapHtml {
    QStringList Areas;        // each area element from "<area " up to and including its first ">"
    bool HasMapTag = false;   // a "<map name=\"" was found
    QString Name;             // the map's name
    QStringList ImageSources; // the src values of img elements outside the map, in reading order
};

// Reads a selection as the image map dialog takes it. Without any "<map name=\"" every area element
// is taken; otherwise only those inside the map element, and img elements only outside of it.
TParsedMapHtml ParseMapHtml(const QString& MapHtml);

// The fields of an area element.
enum TMapShape { msRect = 0, msCircle = 1, msPoly = 2 };
QString MapShapeName(int Shape);

struct TAreaFields {
    int Shape = -1; // TMapShape, or -1 when the element names none of the three
    QString Coords;
    QString Href;
    QString Alt;
    // Every other attribute with its leading blank, and " /" of an element closed by " />".
    QString Rest;
};

// The fields of one area line (names found regardless of case, values copied as written).
TAreaFields ParseAreaLine(const QString& Line);

// "<area shape=\"…\" coords=\"…\" href=\"…\" alt=\"…\"" + Rest + ">".
QString BuildAreaLine(const QString& Shape, const QString& Coords, const QString& Href, const QString& Alt,
                      const QString& Rest);

// The numbers of a coordinate text: split at commas and blanks; a blank after a comma makes no empty
// item. An empty text gives no item.
QStringList SplitCoords(const QString& Text);
// Joined by "," without blanks.
QString JoinCoords(const QStringList& Coords);

// Distance from Centre to P, rounded to the nearest whole number.
int CircleRadius(QPointF Centre, QPointF P);

// The numbers of Coords when they describe a drawable Shape: a rectangle needs 4, a circle 3 (the
// radius not negative), a polygon at least two points (an odd last number is ignored). False when a
// number is missing or is no number.
bool ShapeNumbers(int Shape, const QStringList& Coords, QList<double>& Numbers);

struct TMapOutput {
    QStringList Lines; // the area list; empty lines and the "(Neu)" entry are left out
    bool MapTag = true;
    bool ImgTag = true;
    QString Name;
    QString ImagePath; // as written into src
    int Width = 0;
    int Height = 0;
};

// The text written into the document: the map element (one area per line, indented by one blank)
// and the img element that uses it, without a line break after the img element.
QString BuildMapHtml(const TMapOutput& Output);

// The src path of a picture: relative to the folder of DocumentFile, or of ProgramFile for a document
// without a name; folders separated by "/".
QString ImageLinkPath(const QString& ImageFile, const QString& DocumentFile, const QString& ProgramFile);

// The file that a src value names: relative values are taken from the folder of DocumentFile, or of
// ProgramFile for a document without a name (the same base the link was written against).
QString ResolveImageSource(const QString& Src, const QString& DocumentFile, const QString& ProgramFile);
