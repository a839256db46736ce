/*
 * GoogleTest picks these PrintTo overloads by argument type, so failing comparisons show strings,
 * byte arrays and string lists as quoted text.
 */
#pragma once
// Readable failure output for Qt values in GoogleTest assertions.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& S, std::ostream* Os) { *Os << '"' << S.toStdString() << '"'; }
inline void PrintTo(const QByteArray& B, std::ostream* Os) { *Os << "b\"" << B.toStdString() << '"'; }
inline void PrintTo(const QStringList& L, std::ostream* Os) {
    *Os << '{';
    // A comma only precedes later items, so an empty list prints {}.
    for (int i = 0; i < L.size(); ++i)
        *Os << (i ? ", " : "") << '"' << L[i].toStdString() << '"';
    *Os << '}';
}
