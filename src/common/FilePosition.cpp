#include "common/FilePosition.h"

namespace {
// The number of one to nine digits that ends Text at End (exclusive) and follows a colon; its start
// (the colon's index) goes to Colon.
std::optional<int> trailingNumber(const QString& Text, qsizetype End, qsizetype& Colon) {
    qsizetype start = End;
    while (start > 0 && Text[start - 1].isDigit() && Text[start - 1].unicode() < 128 && End - start < 10)
        --start;
    if (start == End || End - start > 9 || start < 1 || Text[start - 1] != u':') return std::nullopt;
    Colon = start - 1;
    return Text.mid(start, End - start).toInt();
}
} // namespace

std::optional<TFilePosition> SplitFilePosition(const QString& Argument) {
    qsizetype colon = 0;
    const std::optional<int> last = trailingNumber(Argument, Argument.size(), colon);
    if (!last || *last < 1) return std::nullopt;
    TFilePosition position{Argument.left(colon), *last, 0};
    qsizetype before = 0;
    if (const std::optional<int> line = trailingNumber(Argument, colon, before);
        line && *line >= 1 && before > 0) {
        position = {Argument.left(before), *line, *last};
    }
    if (position.File.isEmpty()) return std::nullopt;
    return position;
}

QString FilePositionArgument(const TFilePosition& Position) {
    QString argument = Position.File + QLatin1Char(':') + QString::number(Position.Line);
    if (Position.Column > 0) argument += QLatin1Char(':') + QString::number(Position.Column);
    return argument;
}
