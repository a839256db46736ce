/*
 * Compiles a replacement text once into an ordered list of pieces and then builds the replacement
 * for each match from them. For a plain search the whole text becomes one literal piece. For a
 * regular expression the constructor parses escapes, group references and case marks, and stores
 * the UTF-8 of all literal runs back to back in FText, with each text piece pointing at its slice.
 * Append walks the pieces in order, copying literal bytes and the matched bytes of groups, and
 * applies case conversion only when a case mark was seen; Expand is Append into a new array.
 */
#include "search/ReplaceTemplate.h"

#include "common/Utf8Text.h"

namespace {
// At is the zero-based index of the '$' in the typed text, and the message counts from one, so an
// error at index 0 reads "Stelle 1".
[[noreturn]] void templateError(qsizetype At, const QString& Reason) {
    throw ERegexError(
        QStringLiteral("Fehler im Ersetzungstext an Stelle %1: %2").arg(QString::number(At + 1), Reason));
}

// Only the ASCII digits count, so any other digit after a '$' stays literal.
bool isDigit(QChar C) {
    return C >= QLatin1Char('0') && C <= QLatin1Char('9');
}

QString convertCase(const QString& Text, bool Upper) {
    return Upper ? Text.toUpper() : Text.toLower();
}
} // namespace

TReplaceTemplate::TReplaceTemplate(const QString& Text, const TSearchPattern& Pattern) {
    // A plain search takes the text as typed, with no escapes or groups, so FConstant stays true
    // and ConstantText is the whole text.
    if (!Pattern.IsRegularExpression()) {
        FText = Text.toUtf8();
        FPieces.push_back({tkText, 0, FText.size(), 0});
        return;
    }
    QString literal;
    // The literal run collected so far becomes one tkText piece, and an empty run adds none. Its
    // offset is FText's size taken before the bytes are appended, so each piece addresses only its
    // own slice.
    const auto flush = [&] {
        if (literal.isEmpty()) return;
        const QByteArray bytes = literal.toUtf8();
        FPieces.push_back({tkText, FText.size(), bytes.size(), 0});
        FText += bytes;
        literal.clear();
    };
    // Each marker flushes the pending literal first so that the pieces keep the typed order, and
    // any group makes the result differ per match.
    const auto group = [&](int Number) {
        flush();
        FPieces.push_back({tkGroup, 0, 0, Number});
        FConstant = false;
    };
    const auto caseMark = [&](TKind Kind) {
        flush();
        FPieces.push_back({Kind, 0, 0, 0});
        FConstant = false;
        FCaseConversion = true;
    };
    const int groups = Pattern.GroupCount();
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Text[i];
        const QChar next = i + 1 < n ? Text[i + 1] : QChar();
        // A backslash as the last character skips this branch and is kept as a literal.
        if (c == QLatin1Char('\\') && i + 1 < n) {
            switch (next.unicode()) {
            case 'r':
                literal += QLatin1Char('\r');
                break;
            case 'n':
                literal += QLatin1Char('\n');
                break;
            case 't':
                literal += QLatin1Char('\t');
                break;
            case 'b':
            case '\\':
                literal += QLatin1Char('\\');
                break;
            case 'U':
                caseMark(tkUpper);
                break;
            case 'L':
                caseMark(tkLower);
                break;
            case 'E':
                caseMark(tkEnd);
                break;
            case 'u':
                caseMark(tkUpperNext);
                break;
            case 'l':
                caseMark(tkLowerNext);
                break;
            default:
                // Only the backslash is kept, and the loop goes on without skipping, so the next
                // character is read on its own: "\$1" gives a backslash followed by group 1.
                literal += c; // stays as typed
                continue;
            }
            // A known escape uses two characters, this step plus the loop's own increment.
            ++i;
            continue;
        }
        // A '$' as the last character stays literal.
        if (c != QLatin1Char('$') || i + 1 >= n) {
            literal += c;
            continue;
        }
        if (next == QLatin1Char('$')) {
            literal += c;
            ++i;
        } else if (next == QLatin1Char('&')) {
            group(0);
            ++i;
        } else if (isDigit(next)) {
            int number = next.digitValue();
            qsizetype used = 1;
            // The second digit is taken only when that two-digit group exists: with 12 groups
            // "$12" is group 12, and with 5 groups it is group 1 followed by a literal "2".
            if (i + 2 < n && isDigit(Text[i + 2]) && number * 10 + Text[i + 2].digitValue() <= groups) {
                number = number * 10 + Text[i + 2].digitValue();
                used = 2;
            }
            // With a group count of 0, "$0" passes as the whole match and "$1" raises the error.
            if (number > groups)
                templateError(
                    i, QStringLiteral("die Gruppe %1 gibt es im regulären Ausdruck nicht").arg(number));
            group(number);
            i += used;
        } else if (next == QLatin1Char('{')) {
            const qsizetype close = Text.indexOf(QLatin1Char('}'), i + 2);
            if (close < 0) templateError(i, QStringLiteral("die schließende } fehlt"));
            const QString name = Text.mid(i + 2, close - i - 2);
            bool numeric = false;
            int number = name.toInt(&numeric);
            // A name that is not a non-negative integer is looked up as a named group. GroupNumber
            // gives -1 for an unknown name, and the range check below rejects it.
            if (!numeric || number < 0) number = Pattern.GroupNumber(name.toUtf8());
            if (number < 0 || number > groups)
                templateError(
                    i, QStringLiteral("die Gruppe \"%1\" gibt es im regulären Ausdruck nicht").arg(name));
            group(number);
            // i lands on the '}', and the loop's increment steps past it.
            i = close;
        } else {
            // A '$' before any other character, such as "$x", stays literal, and the next
            // character is handled on the next pass.
            literal += c;
        }
    }
    // Text after the last marker becomes the final literal piece.
    flush();
}

void TReplaceTemplate::Append(QByteArrayView Text, const TSearchPattern::TMatch& Match,
                              QByteArray& Out) const {
    const auto bytesOf = [&](const TPiece& Piece) -> QByteArrayView {
        if (Piece.Kind == tkText) return QByteArrayView(FText).sliced(Piece.Offset, Piece.Length);
        // Groups holds start and end pairs, so group g uses entries 2g and 2g+1. A group beyond
        // the vector, or one whose start is -1, gives no bytes.
        const size_t at = size_t(Piece.Group) * 2;
        if (at + 1 >= Match.Groups.size() || Match.Groups[at] < 0) return {};
        return Text.sliced(Match.Groups[at], Match.Groups[at + 1] - Match.Groups[at]);
    };
    // Without case marks the bytes are copied with no UTF-8 decoding.
    if (!FCaseConversion) {
        for (const TPiece& piece : FPieces)
            Out += bytesOf(piece);
        return;
    }
    // Perl's rules: \U and \L hold until \E (or the other one), \u and \l take the next character
    // produced, after the held conversion.
    enum { none, upper, lower } held = none, next = none;
    for (const TPiece& piece : FPieces) {
        switch (piece.Kind) {
        case tkUpper:
            held = upper;
            continue;
        case tkLower:
            held = lower;
            continue;
        case tkEnd:
            held = none;
            continue;
        case tkUpperNext:
            next = upper;
            continue;
        case tkLowerNext:
            next = lower;
            continue;
        default:
            break;
        }
        const QByteArrayView bytes = bytesOf(piece);
        if (bytes.isEmpty()) continue;
        if (held == none && next == none) {
            Out += bytes;
            continue;
        }
        QString text = StringFromUtf8(bytes);
        if (held != none) text = convertCase(text, held == upper);
        if (next != none) {
            // A leading high surrogate is converted together with its partner, so a character
            // beyond the basic plane counts as one. Example: with \U and then \l before "abc", the
            // held upper case gives "ABC" and the next-character lower case then gives "aBC".
            const qsizetype first = text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1;
            text = convertCase(text.left(first), next == upper) + text.mid(first);
            next = none;
        }
        Out += text.toUtf8();
    }
}

QByteArray TReplaceTemplate::Expand(QByteArrayView Text, const TSearchPattern::TMatch& Match) const {
    QByteArray out;
    Append(Text, Match, out);
    return out;
}
