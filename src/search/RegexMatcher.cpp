#include "search/RegexMatcher.h"

#include "common/Utf8Text.h"
#include "search/SearchEngine.h"

#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
bool isContinuation(char C) {
    return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// The reasons users meet most, in German; the others keep the library's own words.
QString reasonText(int Code) {
    switch (Code) {
    case PCRE2_ERROR_END_BACKSLASH:
        return QStringLiteral("\\ am Ende des Ausdrucks");
    case PCRE2_ERROR_END_BACKSLASH_C:
        return QStringLiteral("\\c am Ende des Ausdrucks");
    case PCRE2_ERROR_UNKNOWN_ESCAPE:
        return QStringLiteral("unbekanntes Zeichen nach \\");
    case PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER:
        return QStringLiteral("Zahlen in {} in falscher Reihenfolge");
    case PCRE2_ERROR_QUANTIFIER_TOO_BIG:
        return QStringLiteral("Zahl in {} zu groß");
    case PCRE2_ERROR_MISSING_SQUARE_BRACKET:
        return QStringLiteral("die schließende ] der Zeichenklasse fehlt");
    case PCRE2_ERROR_ESCAPE_INVALID_IN_CLASS:
        return QStringLiteral("diese Folge mit \\ ist in einer Zeichenklasse nicht erlaubt");
    case PCRE2_ERROR_CLASS_RANGE_ORDER:
        return QStringLiteral("Bereich der Zeichenklasse in falscher Reihenfolge");
    case PCRE2_ERROR_CLASS_INVALID_RANGE:
        return QStringLiteral("ungültiger Bereich in der Zeichenklasse");
    case PCRE2_ERROR_QUANTIFIER_INVALID:
        return QStringLiteral("Wiederholung ohne etwas davor, das sich wiederholen lässt");
    case PCRE2_ERROR_INVALID_AFTER_PARENS_QUERY:
        return QStringLiteral("unbekanntes Zeichen nach (? oder (?-");
    case PCRE2_ERROR_POSIX_CLASS_NOT_IN_CLASS:
        return QStringLiteral("POSIX-Klassen gibt es nur innerhalb einer Zeichenklasse");
    case PCRE2_ERROR_UNKNOWN_POSIX_CLASS:
        return QStringLiteral("unbekannte POSIX-Klasse");
    case PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS:
        return QStringLiteral("die schließende Klammer fehlt");
    case PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS:
        return QStringLiteral("schließende Klammer ohne öffnende");
    case PCRE2_ERROR_MISSING_COMMENT_CLOSING:
        return QStringLiteral("die schließende Klammer des Kommentars (?# fehlt");
    case PCRE2_ERROR_PARENTHESES_NEST_TOO_DEEP:
        return QStringLiteral("Klammern zu tief verschachtelt");
    case PCRE2_ERROR_PATTERN_TOO_LARGE:
    case PCRE2_ERROR_PATTERN_TOO_COMPLICATED:
        return QStringLiteral("der Ausdruck ist zu groß");
    case PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE:
        return QStringLiteral("Verweis auf eine Gruppe, die es nicht gibt");
    case PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH:
        return QStringLiteral("Rückschau ohne feste Länge");
    case PCRE2_ERROR_CODE_POINT_TOO_BIG:
        return QStringLiteral("Zeichenwert zu groß");
    case PCRE2_ERROR_MISSING_NAME_TERMINATOR:
        return QStringLiteral("das Ende des Gruppennamens fehlt");
    case PCRE2_ERROR_DUPLICATE_SUBPATTERN_NAME:
        return QStringLiteral("zwei Gruppen mit demselben Namen");
    case PCRE2_ERROR_SUBPATTERN_NAME_EXPECTED:
        return QStringLiteral("Gruppenname erwartet");
    case PCRE2_ERROR_UNKNOWN_UNICODE_PROPERTY:
        return QStringLiteral("unbekannte Unicode-Eigenschaft");
    case PCRE2_ERROR_VERB_UNKNOWN:
        return QStringLiteral("unbekanntes (*…)");
    case PCRE2_ERROR_BACKSLASH_C_CALLER_DISABLED:
        return QStringLiteral("\\C ist nicht erlaubt");
    default:
        break;
    }
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(Code, buffer, sizeof buffer) < 0)
        return QStringLiteral("Fehler %1").arg(Code);
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer));
}

// What each thread needs to match: its match data, a stack for the compiled code, and a context
// that hands that stack over. Grown when a pattern has more groups than the data holds.
class TScratch {
public:
    ~TScratch() {
        if (FData) pcre2_match_data_free(FData);
        if (FContext) pcre2_match_context_free(FContext);
        if (FStack) pcre2_jit_stack_free(FStack);
    }
    pcre2_match_data* Data(uint32_t Pairs) {
        if (!FData || FPairs < Pairs) {
            if (FData) pcre2_match_data_free(FData);
            FPairs = std::max<uint32_t>(Pairs, 16);
            FData = pcre2_match_data_create(FPairs, nullptr);
        }
        return FData;
    }
    pcre2_match_context* Context() {
        if (!FContext) {
            FContext = pcre2_match_context_create(nullptr);
            // Deeply nested patterns need more than the default 32 KiB of the machine stack.
            FStack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
            if (FStack) pcre2_jit_stack_assign(FContext, nullptr, FStack);
        }
        return FContext;
    }

private:
    pcre2_match_data* FData = nullptr;
    uint32_t FPairs = 0;
    pcre2_match_context* FContext = nullptr;
    pcre2_jit_stack* FStack = nullptr;
};

thread_local TScratch scratch;

struct TCompileResult {
    pcre2_code* Code = nullptr;
    int Error = 0;
    PCRE2_SIZE Offset = 0;
};

TCompileResult compile(const QByteArray& Pattern, bool CaseSensitive) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    // Lines end at CR LF, CR or LF: the editor holds CR LF, files on disk any style.
    pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
    pcre2_set_bsr(context, PCRE2_BSR_ANYCRLF);
    // ALT_CIRCUMFLEX: the empty last line after a final line break is a line like any other.
    // MATCH_INVALID_UTF: a text with broken UTF-8 is searched safely (broken bytes match nothing).
    // NEVER_BACKSLASH_C: \C would split characters.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX |
                       PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_BACKSLASH_C;
    if (!CaseSensitive) options |= PCRE2_CASELESS;
    TCompileResult result;
    result.Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(Pattern.constData()), size_t(Pattern.size()),
                                options, &result.Error, &result.Offset, context);
    pcre2_compile_context_free(context);
    return result;
}

uint32_t captureCount(const pcre2_code* Code) {
    uint32_t count = 0;
    pcre2_pattern_info(Code, PCRE2_INFO_CAPTURECOUNT, &count);
    return count;
}
} // namespace

struct TRegexMatcher::TCode {
    pcre2_code* Code = nullptr;
    bool Jit = false;
    uint32_t Pairs = 1;
    ~TCode() {
        if (Code) pcre2_code_free(Code);
    }
};

TRegexMatcher::TRegexMatcher(const QString& Pattern, bool CaseSensitive, bool WholeWords)
    : FCode(std::make_unique<TCode>()), FWholeWords(WholeWords) {
    const QByteArray utf8 = Pattern.toUtf8();
    TCompileResult plain = compile(utf8, CaseSensitive);
    if (!plain.Code) {
        const qsizetype at = StringFromUtf8(QByteArrayView(utf8).first(qsizetype(plain.Offset))).size() + 1;
        throw ERegexError(QStringLiteral("Fehler im regulären Ausdruck an Stelle %1: %2")
                              .arg(QString::number(at), reasonText(plain.Error)));
    }
    FMayMatchLineBreak = PatternMayMatchLineBreak(utf8);
    FAsciiOnly = PatternFindsAsciiOnly(utf8);
    FCode->Code = plain.Code;
    if (WholeWords) {
        // The delimiters belong into the pattern, so that an alternative that ends at a word boundary
        // is found where the first one does not ("foo|foobar" in "foobar"). "\E" ends a "\Q" left
        // open. A pattern that does not survive the wrapping (a leading "(*…)", a "#" comment to the
        // end) is checked after each match instead.
        const QByteArray wrapped = "(?<![A-Za-z0-9])(?:" + utf8 + "\\E)(?![A-Za-z0-9])";
        TCompileResult words = compile(wrapped, CaseSensitive);
        if (words.Code && captureCount(words.Code) == captureCount(plain.Code)) {
            pcre2_code_free(plain.Code);
            FCode->Code = words.Code;
            FWrapped = true;
        } else if (words.Code) {
            pcre2_code_free(words.Code);
        }
    }
    FCode->Jit = pcre2_jit_compile(FCode->Code, PCRE2_JIT_COMPLETE) == 0;
    FCode->Pairs = captureCount(FCode->Code) + 1;
    uint32_t lookBehind = 0;
    pcre2_pattern_info(FCode->Code, PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
    // "^" after a line break and the word delimiters look one character back in any case.
    FLookBehind = int(std::max<uint32_t>(lookBehind, 1));
}

TRegexMatcher::~TRegexMatcher() = default;

int TRegexMatcher::GroupCount() const {
    return int(FCode->Pairs) - 1;
}

int TRegexMatcher::GroupNumber(QByteArrayView Name) const {
    const QByteArray name = Name.toByteArray(); // zero-terminated
    const int number =
        pcre2_substring_number_from_name(FCode->Code, reinterpret_cast<PCRE2_SPTR>(name.constData()));
    return number > 0 ? number : -1;
}

bool TRegexMatcher::exec(QByteArrayView Text, qint64 Start, qint64 To, bool NotEmptyAtStart,
                         std::vector<qint64>& Groups) const {
    pcre2_match_data* data = scratch.Data(FCode->Pairs);
    pcre2_match_context* context = scratch.Context();
    uint32_t options = NotEmptyAtStart ? PCRE2_NOTEMPTY_ATSTART : 0;
    // The search ends at To, but "$" there only where a line really ends.
    if (To < Text.size() && Text[To] != '\r' && Text[To] != '\n') options |= PCRE2_NOTEOL;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(Text.data());
    const int rc =
        FCode->Jit ? pcre2_jit_match(FCode->Code, subject, size_t(To), size_t(Start), options, data, context)
                   : pcre2_match(FCode->Code, subject, size_t(To), size_t(Start), options, data, context);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) {
        if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
            rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY)
            throw ERegexError(
                QStringLiteral("Der reguläre Ausdruck ist für diesen Text zu aufwendig: die Suche "
                               "wurde abgebrochen."));
        throw ERegexError(
            QStringLiteral("Fehler bei der Suche mit dem regulären Ausdruck: %1").arg(reasonText(rc)));
    }
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    Groups.resize(size_t(FCode->Pairs) * 2);
    for (size_t i = 0; i < Groups.size(); ++i)
        Groups[i] = vector[i] == PCRE2_UNSET ? -1 : qint64(vector[i]);
    return true;
}

bool TRegexMatcher::acceptable(QByteArrayView Text, qint64 To, qint64 Start, qint64 End) const {
    // "$" sees a line end before the LF of CR LF too; between the two is no place in a line.
    if (Start == End && Start > 0 && Start < Text.size() && Text[Start - 1] == '\r' && Text[Start] == '\n')
        return false;
    if (!FWholeWords) return true;
    // The search stopped at To, so the wrapped pattern took the end for a delimiter.
    if (End < Text.size() && (!FWrapped || End == To) && IsWordByte(static_cast<unsigned char>(Text[End])))
        return false;
    if (!FWrapped && Start > 0 && IsWordByte(static_cast<unsigned char>(Text[Start - 1]))) return false;
    return true;
}

namespace {
// The start of the character after the one at Pos (never beyond Limit).
qint64 nextCharacter(QByteArrayView Text, qint64 Pos, qint64 Limit) {
    ++Pos;
    while (Pos < Limit && isContinuation(Text[Pos]))
        ++Pos;
    return Pos;
}
} // namespace

bool TRegexMatcher::FindFirst(QByteArrayView Text, qint64 From, qint64 To, bool NotEmptyAtFrom,
                              std::vector<qint64>& Groups) const {
    bool notEmpty = NotEmptyAtFrom;
    for (qint64 pos = From; pos <= To;) {
        if (!exec(Text, pos, To, notEmpty, Groups)) return false;
        if (acceptable(Text, To, Groups[0], Groups[1])) return true;
        pos = nextCharacter(Text, Groups[0], To);
        notEmpty = false;
    }
    return false;
}

bool TRegexMatcher::FindLast(QByteArrayView Text, qint64 From, qint64 To, bool NotEmptyAtTo,
                             std::vector<qint64>& Groups) const {
    // PCRE2 searches forward only. Every start in a window before To is tried, each found by searching
    // on from just after the previous one; the match that ends last wins, and of those the longest,
    // so that going backward finds "bar" in "foo bar" as going forward does. The window grows
    // backward while it holds no match, or while the winner begins at its edge and might begin
    // earlier still.
    std::vector<qint64> candidate;
    qint64 bestEnd = -1;
    for (qint64 window = 256;; window *= 4) {
        qint64 low = std::max(From, To - window);
        while (low > From && isContinuation(Text[low]))
            --low;
        bestEnd = -1;
        for (qint64 pos = low; pos <= To;) {
            if (!exec(Text, pos, To, false, candidate)) break;
            const qint64 start = candidate[0];
            const qint64 end = candidate[1];
            if (end > bestEnd && acceptable(Text, To, start, end) &&
                !(NotEmptyAtTo && start == To && end == To)) {
                Groups = candidate;
                bestEnd = end;
            }
            if (start >= To) break;
            pos = nextCharacter(Text, start, To);
        }
        if (low == From || (bestEnd >= 0 && Groups[0] > low)) return bestEnd >= 0;
    }
}

QString QuotePattern(const QString& Text) {
    QString out;
    out.reserve(Text.size() * 2);
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (QStringView(u"\\^$.|?*+()[]{}").contains(c)) out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

bool PatternMayMatchLineBreak(QByteArrayView Pattern) {
    // Escapes that may stand for CR or LF: \r \n \R \s \v, the negated classes \H \W \D, \X, \C,
    // \N{…}, characters by number (\x \o \c and digits, also back references), Unicode properties.
    static const char breakingEscapes[] = "rnRsvHWDXCNxocpPgk0123456789";
    const qsizetype n = Pattern.size();
    bool inClass = false;
    bool classStart = false; // just after "[" (or "[^"): a "]" here is a literal
    int previous = -1;       // the previous literal in a class, for ranges; -2 after an escape
    for (qsizetype i = 0; i < n; ++i) {
        const char c = Pattern[i];
        if (c == '\r' || c == '\n') return true;
        if (c == '\\') {
            if (i + 1 >= n) return true;
            const char d = Pattern[++i];
            if (d == 'Q') {
                qsizetype end = i + 1;
                while (end + 1 < n && !(Pattern[end] == '\\' && Pattern[end + 1] == 'E'))
                    ++end;
                if (end + 1 >= n) end = n;
                const QByteArrayView quoted = Pattern.sliced(i + 1, end - (i + 1));
                if (quoted.contains('\r') || quoted.contains('\n')) return true;
                i = end + 1;
                continue;
            }
            if (std::strchr(breakingEscapes, d)) return true;
            previous = -2;
            classStart = false;
            continue;
        }
        if (inClass) {
            if (c == ']' && !classStart) {
                inClass = false;
                continue;
            }
            classStart = false;
            if (c == '[' && i + 1 < n && Pattern[i + 1] == ':') return true; // a POSIX class
            if (c == '-' && previous != -1 && i + 1 < n && Pattern[i + 1] != ']') {
                const int high = static_cast<unsigned char>(Pattern[i + 1]);
                if (previous == -2 || high == '\\' || (previous <= '\r' && high >= '\n')) return true;
                previous = -1;
                ++i;
                continue;
            }
            previous = static_cast<unsigned char>(c);
            continue;
        }
        if (c == '[') {
            if (i + 1 < n && Pattern[i + 1] == '^') return true;
            inClass = true;
            classStart = true;
            previous = -1;
            continue;
        }
        if (c == '(' && i + 1 < n && Pattern[i + 1] == '*') return true; // (*CR), (*ANY) and the like
        if (c == '(' && i + 1 < n && Pattern[i + 1] == '?') {
            // Option letters: an "s" (dot matches line breaks) anywhere among them.
            for (qsizetype j = i + 2; j < n && (std::isalpha(static_cast<unsigned char>(Pattern[j])) ||
                                                Pattern[j] == '-' || Pattern[j] == '^');
                 ++j)
                if (Pattern[j] == 's') return true;
        }
    }
    return false;
}

bool PatternFindsAsciiOnly(QByteArrayView Pattern) {
    // Escapes of one ASCII character (punctuation taken literally, tab and the like, digits as a
    // class, anchors, \R, which is CR, LF or CR LF here, and references to groups, which are checked
    // themselves).
    static const char asciiEscapes[] = "tnrfeadAzZGKRkg";
    const qsizetype n = Pattern.size();
    bool inClass = false;
    bool classStart = false;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(Pattern[i]);
        if (c >= 0x80) return false;
        if (c == '\\') {
            if (i + 1 >= n) return false;
            const uchar d = uchar(Pattern[++i]);
            if (d == 'Q') {
                for (++i; i < n && !(Pattern[i] == '\\' && i + 1 < n && Pattern[i + 1] == 'E'); ++i)
                    if (uchar(Pattern[i]) >= 0x80) return false;
                ++i;
                continue;
            }
            if (d == 'E' || std::ispunct(d) ||
                (d != 0 && std::strchr(asciiEscapes, d) && !(inClass && d == 'R'))) {
                classStart = false;
                continue;
            }
            return false;
        }
        if (inClass) {
            if (c == ']' && !classStart)
                inClass = false;
            else if (c == '[' && i + 1 < n && Pattern[i + 1] == ':')
                return false; // a POSIX class
            classStart = false;
            continue;
        }
        switch (c) {
        case '.':
            return false;
        case '[':
            if (i + 1 < n && Pattern[i + 1] == '^') return false;
            inClass = true;
            classStart = true;
            break;
        case '(':
            // Plain groups, look-arounds, atomic groups and inline options; not verbs, conditions,
            // recursion or callouts.
            if (i + 1 < n && Pattern[i + 1] == '*') return false;
            if (i + 2 < n && Pattern[i + 1] == '?' && std::strchr("(R0123456789+-&PC|", Pattern[i + 2]) &&
                !(Pattern[i + 2] == '-' && i + 3 < n && std::isalpha(uchar(Pattern[i + 3]))))
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}
