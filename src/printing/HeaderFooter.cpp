#include "printing/HeaderFooter.h"

#include <algorithm>
#include <functional>

THeaderFooter::THeaderFooter(TKind Kind) : DefaultFont(DefaultHeaderFooterFont()), FKind(Kind) {}

QFont DefaultHeaderFooterFont() {
    return QFont(QStringLiteral("Arial"), 10);
}

void THeaderFooter::Add(const QString& Text, const QFont& Font, TAlignment Alignment, int LineNumber,
                        const QColor& Color) {
    FItems.append(THeaderFooterItem{Text, Font, Color, Alignment, LineNumber});
}

void THeaderFooter::FixLines() {
    // A stable sort keeps the order in which items were added within each line, and the painter
    // lays out items of one alignment in that order.
    std::stable_sort(
        FItems.begin(), FItems.end(),
        [](const THeaderFooterItem& A, const THeaderFooterItem& B) { return A.LineNumber < B.LineNumber; });
    int previous = 0;
    int line = 0;
    for (int i = 0; i < FItems.size(); ++i) {
        // Worked example: line numbers 3, 3, 7 become 1, 1, 2. A line number of 0 or below sorts
        // first and also becomes 1.
        if (i == 0 || FItems[i].LineNumber != previous) ++line;
        previous = FItems[i].LineNumber;
        FItems[i].LineNumber = line;
    }
}

int THeaderFooter::LineCount() const {
    int count = 0;
    for (const THeaderFooterItem& item : FItems)
        count = std::max(count, item.LineNumber);
    return count;
}

QString ExpandMacros(const QString& Text, const TMacroValues& Values) {
    const auto dateText = [&] { return QString::fromStdU16String(vx::DateToStr(Values.Now)); };
    const auto timeText = [&] { return QString::fromStdU16String(vx::TimeToStr(Values.Now)); };
    struct TMacro {
        QLatin1String Name;
        std::function<QString()> Value;
    };
    // Each value is a lambda, so the date and time text is built only when its macro actually
    // occurs.
    const TMacro macros[] = {
        {QLatin1String("$PAGENUM$"), [&] { return QString::number(Values.PageNum); }},
        {QLatin1String("$PAGECOUNT$"), [&] { return QString::number(Values.PageCount); }},
        {QLatin1String("$TITLE$"), [&] { return Values.Title; }},
        {QLatin1String("$DATE$"), dateText},
        {QLatin1String("$TIME$"), timeText},
        {QLatin1String("$DATETIME$"), [&] { return dateText() + QLatin1Char(' ') + timeText(); }},
        {QLatin1String("$TIMEDATE$"), [&] { return timeText() + QLatin1Char(' ') + dateText(); }},
    };
    QString result;
    result.reserve(Text.size());
    int i = 0;
    while (i < Text.size()) {
        bool expanded = false;
        // A '$' that starts no macro name is copied as it is, and the scan goes on at the next
        // character, so "$$PAGENUM$" gives "$" followed by the number.
        if (Text[i] == QLatin1Char('$')) {
            for (const TMacro& macro : macros) {
                if (QStringView(Text).mid(i).startsWith(macro.Name, Qt::CaseInsensitive)) {
                    result += macro.Value();
                    // The scan goes on after the name, so an inserted value is never scanned
                    // again.
                    i += int(macro.Name.size());
                    expanded = true;
                    break;
                }
            }
        }
        if (!expanded) result += Text[i++];
    }
    return result;
}
