#pragma once
// A place in a file as one command-line argument: FILE:LINE or FILE:LINE:COL, lines and columns
// counted from 1. A name may itself end in a colon and digits, so whoever opens the argument checks
// first whether a file of the whole name exists.

#include <QString>
#include <optional>

struct TFilePosition {
    QString File;
    int Line = 0;   // from 1
    int Column = 0; // from 1; 0 when none is given
    bool operator==(const TFilePosition&) const = default;
};

// The place the argument names when it ends in :LINE or :LINE:COL (LINE and COL from 1) after a
// non-empty name; none otherwise.
std::optional<TFilePosition> SplitFilePosition(const QString& Argument);

// The argument that names the place: FILE:LINE, or FILE:LINE:COL when Column is above 0.
QString FilePositionArgument(const TFilePosition& Position);
