/*
 * Finds the words of natural language in a line, and the dictionary that a page asks for. The
 * scanner's constructor maps each highlighter attribute to a role once. ScanLine tokenizes the
 * line, joins adjacent natural-language tokens into runs and hands each run to addRun. addRun
 * decodes entities while keeping each character's byte offset, splits the run into words and drops
 * the ones that look like code. The attribute name seen last is kept across tokens and lines, so
 * an alt or title value is recognised after its name. PageLanguage, DictionaryFolders and
 * DictionaryFor pick a Hunspell dictionary from a page's lang attribute.
 */
#include "check/SpellWords.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstring>

namespace {
// HTML's Latin-1 entities in the order of their characters, from U+00A0 on.
const char* const latin1Entities =
    "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn sup2 "
    "sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave Aacute Acirc "
    "Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve "
    "Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc "
    "atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve "
    "oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";

struct TNamedChar {
    const char* Name;
    char32_t Code;
};
// The others that running text uses.
const TNamedChar otherEntities[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"ndash", 0x2013}, {"mdash", 0x2014}, {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E},  {"hellip", 0x2026}, {"euro", 0x20AC},
    {"OElig", 0x0152}, {"oelig", 0x0153}, {"thinsp", 0x2009}, {"zwnj", 0x200C},   {"zwj", 0x200D},
};

char32_t namedEntity(QByteArrayView Name) {
    for (const TNamedChar& e : otherEntities)
        if (Name == e.Name) return e.Code;
    // The Latin-1 names are separated by spaces and listed in character order, so name n (counted
    // from 0) stands for U+00A0 + n. For example, "copy" is the tenth name and gives U+00A9.
    char32_t code = 0xA0;
    for (const char* p = latin1Entities; *p; ++code) {
        const char* end = std::strchr(p, ' ');
        const qsizetype length = end ? end - p : qsizetype(std::strlen(p));
        if (Name == QByteArrayView(p, length)) return code;
        // This skips the name and its space. At the last name end is null, so p reaches the
        // terminating zero and the loop stops.
        p += length + (end ? 1 : 0);
    }
    // 0 means an unknown name; entityAt then rejects it and the '&' is read as an ordinary
    // character.
    return 0;
}

// The character of the entity at Text[P] ("&...;"), and its length; 0 when there is none.
int entityAt(QByteArrayView Text, qsizetype P, char32_t& Code) {
    qsizetype q = P + 1;
    const bool numeric = q < Text.size() && Text[q] == '#';
    const bool hex = numeric && q + 1 < Text.size() && (Text[q + 1] == 'x' || Text[q + 1] == 'X');
    // q now points at the first character of the body, after "&#x", "&#" or the bare "&".
    q += numeric ? (hex ? 2 : 1) : 0;
    const qsizetype name = q;
    // At most 12 alphanumerics are read, so a longer name never reaches a ';' and is no entity. A
    // decimal body that contains letters fails later in toUInt.
    while (q < Text.size() && q - name < 12 && (std::isalnum(static_cast<unsigned char>(Text[q]))))
        ++q;
    // For example, "&amp" without a ';', and "&;", both give 0.
    if (q == name || q >= Text.size() || Text[q] != ';') return 0;
    const QByteArrayView body = Text.sliced(name, q - name);
    bool ok = true;
    Code = numeric ? char32_t(body.toUInt(&ok, hex ? 16 : 10)) : namedEntity(body);
    // Zero, from an unknown name or "&#0;", is rejected, and so are values above the Unicode
    // range. For example, "&#228;" returns 6 with Code U+00E4.
    if (!ok || Code == 0 || Code > 0x10FFFF) return 0;
    return int(q + 1 - P);
}

bool isWordLetter(QChar C) {
    // Non-spacing marks count as letters, so a base letter followed by a combining accent stays
    // one word.
    return C.isLetter() || C.category() == QChar::Mark_NonSpacing;
}

// The characters of Text, with the byte offset of each; entities read as their characters when asked.
QString decode(QByteArrayView Text, std::vector<int>* Offsets, bool Entities) {
    QString out;
    out.reserve(Text.size());
    if (Offsets) Offsets->clear();
    qsizetype p = 0;
    while (p < Text.size()) {
        char32_t code = 0;
        // Only an '&' can start an entity; every other byte takes the UTF-8 path.
        int length = Entities && Text[p] == '&' ? entityAt(Text, p, code) : 0;
        QString piece;
        if (length > 0) {
            piece = QString::fromUcs4(&code, 1);
        } else {
            // One UTF-8 character: a lead byte and its continuation bytes.
            length = 1;
            // Reading ahead over bytes of the form 10xxxxxx keeps each encoded character in one
            // piece.
            while (p + length < Text.size() && (static_cast<unsigned char>(Text[p + length]) & 0xC0) == 0x80)
                ++length;
            piece = QString::fromUtf8(Text.sliced(p, length));
        }
        // A character outside the BMP becomes two UTF-16 units, and both get the same offset. This
        // keeps Offsets parallel to the returned string.
        for (qsizetype i = 0; i < piece.size(); ++i)
            if (Offsets) Offsets->push_back(int(p));
        out += piece;
        p += length;
    }
    // The extra entry lets offsets[end] - offsets[start] give a word's byte length even when the
    // word ends the text.
    if (Offsets) Offsets->push_back(int(Text.size()));
    return out;
}
} // namespace

QString DecodeEntities(QByteArrayView Text, std::vector<int>* Offsets) {
    return decode(Text, Offsets, true);
}

TSpellScanner::TSpellScanner(const TSynCustomHighlighter* Highlighter, bool Strings)
    : FHighlighter(Highlighter) {
    if (!Highlighter) return;
    // INI files have "text" too, but it is values, not sentences.
    const bool markupText = Highlighter->Name() != QLatin1String("SynIni");
    for (int i = 0; i < Highlighter->AttributeCount(); ++i) {
        const TSynHighlighterAttributes* a = Highlighter->Attribute(i);
        TRole role = rCode;
        // Comments count as text, except the attribute named DirectiveAttri.
        if (a->Kind == TTokenKind::Comment && a->Name != QLatin1String("DirectiveAttri"))
            role = rText;
        else if ((a->Name == QLatin1String("TextAttri") && markupText) ||
                 a->Name == QLatin1String("AndAttri") || a->Name == QLatin1String("EntityRefAttri"))
            role = rText;
        else if (a->Name == QLatin1String("IdentifierAttri") || a->Name == QLatin1String("AttributeAttri"))
            role = rName;
        else if ((a->Name == QLatin1String("ValueAttri") && a->Kind == TTokenKind::String) ||
                 a->Name == QLatin1String("AttributeValueAttri"))
            role = rValue;
        else if (a->Kind == TTokenKind::String && Strings)
            role = rString;
        // FRoles is indexed by attribute number, which ScanLine looks up for each token.
        FRoles.push_back(role);
    }
}

void TSpellScanner::ScanLine(const char* Line, int Length, TSynRange& State, std::vector<TSpellWord>& Words) {
    if (!FHighlighter) {
        // Without a highlighter the whole line is one run, and State is left unchanged.
        addRun(Line, 0, Length, Words);
        return;
    }
    FTokens.Clear();
    // The end state feeds the next line, so lines must be scanned in order, starting from a known
    // state.
    State = FHighlighter->TokenizeLine(Line, Length, State, FTokens);
    int runStart = -1, runEnd = -1;
    auto flush = [&] {
        if (runStart >= 0) addRun(Line, runStart, runEnd, Words);
        runStart = runEnd = -1;
    };
    for (const TSynToken& t : FTokens.Items) {
        // An attribute index beyond the role table is treated as code.
        const TRole role = t.Attribute < int(FRoles.size()) ? FRoles[std::size_t(t.Attribute)] : rCode;
        bool natural = role == rText || role == rString;
        if (role == rName) {
            // The name is stored as lower-case bytes so that the next value token can be judged.
            // It stays set until another name token replaces it.
            FAttributeName = QByteArray(Line + t.Start, t.Length).toLower();
        } else if (role == rValue) {
            // A value counts as natural only after alt or title: alt="Ein Bild" is checked,
            // href="…" is not.
            natural = FAttributeName == "alt" || FAttributeName == "title";
        }
        if (!natural) {
            // Blanks between the tokens of a tag keep the attribute's name for its value.
            flush();
            continue;
        }
        // A gap between natural tokens, where a skipped token lay, starts a new run, so a word
        // never joins text from both sides.
        if (runStart >= 0 && t.Start != runEnd) flush();
        if (runStart < 0) runStart = t.Start;
        runEnd = t.Start + t.Length;
    }
    flush();
}

void TSpellScanner::addRun(const char* Line, int From, int To, std::vector<TSpellWord>& Words) const {
    std::vector<int> offsets;
    // Plain text is taken as it is; in a page or a program "&auml;" means "ä".
    const QString s = decode(QByteArrayView(Line + From, To - From), &offsets, FHighlighter != nullptr);
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        if (!isWordLetter(s[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // upperInside records a capital that follows a lower-case letter, as in camelCase.
        // lowerSeen rules out words written all in capitals.
        bool upperInside = false, lowerSeen = false;
        while (i < n) {
            if (isWordLetter(s[i])) {
                if (s[i].isUpper() && i > start && lowerSeen) upperInside = true;
                if (s[i].isLower()) lowerSeen = true;
                ++i;
            } else if ((s[i] == QLatin1Char('-') || s[i] == QLatin1Char('\'') || s[i] == QChar(0x2019)) &&
                       i + 1 < n && isWordLetter(s[i + 1])) {
                ++i;
            } else {
                break;
            }
        }
        // Names of code, files, addresses and numbers are no words: "fooBar", "x_1", "seite.html",
        // "a@b", "C3PO"; neither are abbreviations in capitals and single letters.
        const QChar before = start > 0 ? s[start - 1] : QChar();
        const QChar after = i < n ? s[i] : QChar();
        const QChar afterNext = i + 1 < n ? s[i + 1] : QChar();
        const QChar beforePrev = start > 1 ? s[start - 2] : QChar();
        auto joins = [](QChar C) { return C.isDigit() || QStringView(u"_/@\\#$%").contains(C); };
        // A dot between letters or digits marks a file name or address: in "seite.html", "seite"
        // fails through afterNext and "html" through beforePrev. A sentence's final period is
        // followed by a blank, so the word before it passes.
        const bool code = joins(before) || joins(after) ||
                          (after == QLatin1Char('.') && (afterNext.isLetterOrNumber())) ||
                          (before == QLatin1Char('.') && beforePrev.isLetterOrNumber());
        // For example, "ABC" has no lower-case letter, "fooBar" has an inner capital and "a" is a
        // single character, so all three are skipped.
        if (code || upperInside || !lowerSeen || i - start < 2) continue;
        // The offsets map the word back to bytes. "&auml;rger" decodes to "ärger" with offsets 0
        // and 10, so Length is 10 while Text has five characters; From shifts Start to line bytes.
        Words.push_back({From + offsets[std::size_t(start)],
                         offsets[std::size_t(i)] - offsets[std::size_t(start)], s.mid(start, i - start)});
    }
}

QString PageLanguage(QByteArrayView Head) {
    static const QRegularExpression htmlTag(QStringLiteral("<html\\b[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lang(
        QStringLiteral("\\b(?:xml:)?lang\\s*=\\s*[\"']?([A-Za-z]{2,3}(?:[-_][A-Za-z0-9]{2,8})?)"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the first <html …> tag is searched; a lang on any other element is ignored.
    const QString head = QString::fromUtf8(Head);
    const QRegularExpressionMatch tag = htmlTag.match(head);
    if (!tag.hasMatch()) return QString();
    const QRegularExpressionMatch m = lang.match(tag.captured());
    // For example, lang="de_AT" gives "de-at".
    return m.hasMatch() ? m.captured(1).toLower().replace(QLatin1Char('_'), QLatin1Char('-')) : QString();
}

QStringList DictionaryFolders() {
    const QByteArray path = qgetenv("DICPATH");
    // Empty parts are skipped, so "a::b" gives two folders.
    if (!path.isNull()) return QString::fromLocal8Bit(path).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/local/share/hunspell")};
}

QString DictionaryFor(const QString& Language, const QStringList& Folders) {
    auto installed = [&](const QString& Name) {
        for (const QString& folder : Folders)
            if (QFileInfo::exists(folder + QLatin1Char('/') + Name + QLatin1String(".aff")) &&
                QFileInfo::exists(folder + QLatin1Char('/') + Name + QLatin1String(".dic")))
                return true;
        return false;
    };
    const QStringList parts = Language.split(QLatin1Char('-'));
    const QString language = parts.value(0).toLower();
    if (language.isEmpty()) return QString();
    QStringList candidates;
    // Candidates run from most to least specific, and the first installed one wins. For "de-ch"
    // the order is de_CH, then de_DE, then de_DE again as the language's own region.
    if (parts.size() > 1) candidates << language + QLatin1Char('_') + parts[1].toUpper();
    if (language == QLatin1String("de")) candidates << QStringLiteral("de_DE");
    // For en, en_US is tried before en_GB.
    if (language == QLatin1String("en")) candidates << QStringLiteral("en_US") << QStringLiteral("en_GB");
    // Every language also tries its own code as the region, so fr gives fr_FR.
    candidates << language + QLatin1Char('_') + language.toUpper();
    for (const QString& name : candidates)
        if (installed(name)) return name;
    // Any other region of the language.
    for (const QString& folder : Folders) {
        const QStringList found =
            QDir(folder).entryList({language + QLatin1String("_*.aff")}, QDir::Files, QDir::Name);
        for (const QString& aff : found)
            if (installed(aff.chopped(4))) return aff.chopped(4);
    }
    return QString();
}
