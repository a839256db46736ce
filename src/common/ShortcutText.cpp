/*
 * Converts shortcuts between German text such as "Strg+Umsch+S" and Qt's combined key values,
 * using keyNames and modifierNames as the shared tables for both directions. TextToShortCut strips
 * modifier prefixes and hands what is left to keyFromName. ShortCutToText masks the modifiers off,
 * names the key with keyToName and puts the modifier names in front. TGermanShortcutTranslator
 * answers Qt's "QShortcut" lookups from the same tables, so the texts Qt builds for menus use the
 * same words the parser accepts.
 */
#include "common/ShortcutText.h"

#include <QCoreApplication>
#include <QTranslator>
#include <array>

namespace {
struct TKeyName {
    Qt::Key Key;
    const char* German;
    const char* QtName;  // Qt's own name of the key in its shortcut texts
};

// The first entry of a key is the one written; later ones are accepted when parsing.
const std::array<TKeyName, 18> keyNames{{
    {Qt::Key_Return, "Eingabe", "Return"},
    {Qt::Key_Enter, "Eingabe", "Enter"},
    {Qt::Key_Space, "Leertaste", "Space"},
    {Qt::Key_Tab, "Tab", "Tab"},
    {Qt::Key_Escape, "Esc", "Esc"},
    {Qt::Key_Backspace, "Rück", "Backspace"},
    {Qt::Key_Insert, "Einfg", "Ins"},
    {Qt::Key_Delete, "Entf", "Del"},
    {Qt::Key_Home, "Pos1", "Home"},
    {Qt::Key_End, "Ende", "End"},
    {Qt::Key_PageUp, "BildAuf", "PgUp"},
    {Qt::Key_PageDown, "BildAb", "PgDown"},
    {Qt::Key_Left, "Links", "Left"},
    {Qt::Key_Right, "Rechts", "Right"},
    {Qt::Key_Up, "Auf", "Up"},
    {Qt::Key_Down, "Nach unten", "Down"},
    {Qt::Key_Backtab, "Tab", "Backtab"},
    {Qt::Key_Pause, "Pause", "Pause"},
}};

struct TModifierName {
    Qt::KeyboardModifier Modifier;
    const char* German;
    const char* QtName;
};
// Written in this order.
const std::array<TModifierName, 3> modifierNames{{
    {Qt::ControlModifier, "Strg", "Ctrl"},
    {Qt::ShiftModifier, "Umsch", "Shift"},
    {Qt::AltModifier, "Alt", "Alt"},
}};

// Tries the German names first, case-insensitively, so "eingabe" gives Key_Return as the first
// match. Then it tries F1 to F12 without a leading zero, so "F01" and "F13" give 0, and then a
// single character. A lone "F" is the letter F, because the function-key branch needs two
// characters.
int keyFromName(const QString& Name) {
    if (Name.isEmpty())
        return 0;
    for (const TKeyName& k : keyNames)
        if (Name.compare(QString::fromUtf8(k.German), Qt::CaseInsensitive) == 0)
            return k.Key;
    if (Name.size() >= 2 && (Name[0] == QLatin1Char('F') || Name[0] == QLatin1Char('f'))) {
        bool ok = false;
        const int n = Name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12 && !Name.mid(1).startsWith(QLatin1Char('0')))
            return Qt::Key_F1 + n - 1;
        return 0;
    }
    if (Name.size() == 1) {
        const QChar c = Name[0].toUpper();
        const ushort u = c.unicode();
        // Printable ASCII: Qt's key codes of these keys are their upper-case character codes.
        if (u > 0x20 && u < 0x7F)
            return u;
        // Other Latin-1 letters of German keyboards (Ä, Ö, Ü) have key codes equal to their codes.
        if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
            return u;
    }
    return 0;
}

// Works the other way from keyFromName: a key listed twice gets its first entry, so both
// Key_Backtab and Key_Tab are written "Tab". A key with no name gives an empty string.
QString keyToName(int Key) {
    for (const TKeyName& k : keyNames)
        if (k.Key == Key)
            return QString::fromUtf8(k.German);
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(Key - Qt::Key_F1 + 1);
    if ((Key > 0x20 && Key < 0x7F) || (Key >= 0xC0 && Key <= 0xDE))
        return QString(QChar(Key));
    return QString();
}

// Overrides Qt's own shortcut words ("Ctrl", "Shift", "PgUp", …) with the German names above.
class TGermanShortcutTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // An empty answer means no translation, so Qt goes on to the other installed translators
        // and finally to its own word.
        if (!context || !sourceText || qstrcmp(context, "QShortcut") != 0)
            return QString();
        for (const TModifierName& m : modifierNames)
            if (qstrcmp(sourceText, m.QtName) == 0)
                return QString::fromUtf8(m.German);
        for (const TKeyName& k : keyNames)
            if (qstrcmp(sourceText, k.QtName) == 0)
                return QString::fromUtf8(k.German);
        return QString();
    }
};
} // namespace

TShortCut TextToShortCut(const QString& Text) {
    QString rest = Text;
    int modifiers = 0;
    // Strip modifier prefixes; "Strg++" leaves "+" as the key.
    for (bool found = true; found;) {
        // The loop repeats until a pass strips nothing, which allows any order and repeated
        // prefixes: "Umsch+Strg+s" ends as Shift|Ctrl|'S'.
        found = false;
        for (const TModifierName& m : modifierNames) {
            const QString prefix = QString::fromUtf8(m.German) + QLatin1Char('+');
            // The size test keeps at least one character after a prefix, so "Strg+" alone is not
            // stripped and then gives 0.
            if (rest.size() > prefix.size() && rest.startsWith(prefix, Qt::CaseInsensitive)) {
                modifiers |= m.Modifier;
                rest = rest.mid(prefix.size());
                found = true;
            }
        }
    }
    const int key = keyFromName(rest);
    if (key == 0)
        return 0;
    return key | modifiers;
}

QString ShortCutToText(TShortCut ShortCut) {
    if (ShortCut == 0)
        return QString();
    // Any modifier bit outside modifierNames, such as Meta, is masked off here and never written.
    // A key without a name gives an empty text even when modifiers are set.
    const QString key = keyToName(ShortCut & ~int(Qt::KeyboardModifierMask));
    if (key.isEmpty())
        return QString();
    QString out;
    for (const TModifierName& m : modifierNames)
        if (ShortCut & m.Modifier)
            out += QString::fromUtf8(m.German) + QLatin1Char('+');
    return out + key;
}

QKeySequence ShortCutToKeySequence(TShortCut ShortCut) {
    return ShortCut ? QKeySequence(ShortCut) : QKeySequence();
}

TShortCut KeySequenceToShortCut(const QKeySequence& Sequence) {
    if (Sequence.isEmpty())
        return 0;
    // Only the first chord of a multi-key sequence is kept.
    return Sequence[0].toCombined();
}

// The application is the translator's parent, so it owns the translator and deletes it when it is
// destroyed.
void InstallGermanShortcutNames(QCoreApplication* App) {
    // Installed last, so it is asked before Qt's own German translation.
    App->installTranslator(new TGermanShortcutTranslator(App));
}
