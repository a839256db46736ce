#pragma once
// Header and footer of a print job: items of text on numbered lines, each with its font and
// alignment, an optional frame, and the macros that are expanded on every page.

#include "common/std/DateTimeText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

enum TFrameType : unsigned { ftLine = 1, ftBox = 2, ftShaded = 4 };
using TFrameTypes = unsigned;

enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };

struct THeaderFooterItem {
    QString Text;
    QFont Font;
    QColor Color = Qt::black;
    TAlignment Alignment = taLeftJustify;
    int LineNumber = 1; // from 1

    bool operator==(const THeaderFooterItem&) const = default;
};

class THeaderFooter {
public:
    enum TKind { hfHeader, hfFooter };
    explicit THeaderFooter(TKind Kind);

    TKind Kind() const { return FKind; }

    void Add(const QString& Text, const QFont& Font, TAlignment Alignment, int LineNumber,
             const QColor& Color = Qt::black);
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    const THeaderFooterItem& Item(int Index) const { return FItems[Index]; }
    const QList<THeaderFooterItem>& Items() const { return FItems; }

    // Sorts the items by line (keeping the order within a line) and numbers the lines in use
    // consecutively from 1, so that no empty line is left between them.
    void FixLines();
    // The highest line number in use; 0 without items.
    int LineCount() const;

    TFrameTypes FrameTypes = ftLine;
    QColor LineColor = Qt::black;
    QColor ShadedColor = QColor(192, 192, 192); // silver
    // Double-sided printing: even pages swap left- and right-aligned items.
    bool MirrorPosition = false;
    QFont DefaultFont;
    QColor DefaultColor = Qt::black;

    bool operator==(const THeaderFooter&) const = default;

private:
    TKind FKind;
    QList<THeaderFooterItem> FItems;
};

class THeader : public THeaderFooter {
public:
    THeader() : THeaderFooter(hfHeader) {}
};

class TFooter : public THeaderFooter {
public:
    TFooter() : THeaderFooter(hfFooter) {}
};

// Arial, 10 points.
QFont DefaultHeaderFooterFont();

struct TMacroValues {
    int PageNum = 1;
    int PageCount = 1;
    QString Title;
    vx::TDateTime Now = 0;
};

// Expands "$PAGENUM$", "$PAGECOUNT$", "$TITLE$", "$DATE$", "$TIME$", "$DATETIME$" and "$TIMEDATE$" in
// any letter case, in one pass (an expanded title is not searched again). Date and time are written
// the German way, "dd.mm.yyyy" and "hh:nn:ss".
QString ExpandMacros(const QString& Text, const TMacroValues& Values);
