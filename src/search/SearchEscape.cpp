#include "search/SearchEscape.h"

// The order matters: backslashes are escaped first and unescaped last, so that unescaping the
// escaped form of any text gives back that text.

QString EscapeText(const QString& Text) {
    QString s = Text;
    s.replace(QLatin1String("\\"), QLatin1String("\\b"));
    s.replace(QLatin1String("\r"), QLatin1String("\\r"));
    s.replace(QLatin1String("\n"), QLatin1String("\\n"));
    s.replace(QLatin1String("\t"), QLatin1String("\\t"));
    return s;
}

QString UnescapeText(const QString& Text) {
    QString s = Text;
    s.replace(QLatin1String("\\\\"), QLatin1String("\\b"));
    s.replace(QLatin1String("\\r"), QLatin1String("\r"));
    s.replace(QLatin1String("\\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\\t"), QLatin1String("\t"));
    s.replace(QLatin1String("\\b"), QLatin1String("\\"));
    return s;
}
