/*
 * Wraps a Hunspell speller behind one mutex so the checker's worker and the window can share it,
 * and caches each answer per word. It also keeps the user's word list as a UTF-8 file of one word
 * per line. Load builds the dictionary from the first folder that holds both its .aff and .dic
 * files. Correct, Suggestions and Accept convert each word to the dictionary's encoding before
 * asking Hunspell. Accept writes into the same cache that Correct reads, so an accepted word
 * counts as correct at once.
 */
#include "check/SpellDictionary.h"

#include "io/SafeWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <hunspell/hunspell.hxx>

std::unique_ptr<TSpellDictionary> TSpellDictionary::Load(const QString& Name, const QStringList& Folders) {
    for (const QString& folder : Folders) {
        const QString base = folder + QLatin1Char('/') + Name;
        // A folder with only one of the two files is skipped, and the search goes on in the next
        // folder.
        if (!QFileInfo::exists(base + QLatin1String(".aff")) ||
            !QFileInfo::exists(base + QLatin1String(".dic")))
            continue;
        auto speller =
            std::make_unique<Hunspell>(QFile::encodeName(base + QLatin1String(".aff")).constData(),
                                       QFile::encodeName(base + QLatin1String(".dic")).constData());
        return std::unique_ptr<TSpellDictionary>(new TSpellDictionary(Name, std::move(speller)));
    }
    return nullptr;
}

TSpellDictionary::TSpellDictionary(QString Name, std::unique_ptr<Hunspell> Speller)
    : FName(std::move(Name)), FSpeller(std::move(Speller)) {
    // The dictionaries of the system are UTF-8; older ones name a code page, which Qt reads for Latin-1.
    const QByteArray encoding = QByteArray::fromStdString(FSpeller->get_dict_encoding()).toUpper();
    // An empty encoding name counts as UTF-8. Any other name makes words pass through Latin-1.
    FUtf8 = encoding.isEmpty() || encoding == "UTF-8";
}

TSpellDictionary::~TSpellDictionary() = default;

std::string TSpellDictionary::encode(const QString& Word) const {
    return FUtf8 ? Word.toStdString() : Word.toLatin1().toStdString();
}

QString TSpellDictionary::decodeWord(const std::string& Word) const {
    return FUtf8 ? QString::fromStdString(Word) : QString::fromLatin1(Word.data(), qsizetype(Word.size()));
}

bool TSpellDictionary::Correct(const QString& Word) {
    std::lock_guard lock(FLock);
    const auto known = FKnown.constFind(Word);
    if (known != FKnown.cend()) return *known;
    // A word the code page cannot hold is no word of its dictionary.
    const bool correct =
        (FUtf8 || Word == QString::fromLatin1(Word.toLatin1())) && FSpeller->spell(encode(Word));
    // False answers are cached too, so a word repeated through a long text costs one Hunspell
    // call.
    FKnown.insert(Word, correct);
    return correct;
}

QStringList TSpellDictionary::Suggestions(const QString& Word, int Max) {
    std::lock_guard lock(FLock);
    QStringList result;
    for (const std::string& s : FSpeller->suggest(encode(Word))) {
        // Hunspell returns its whole list; only the first Max entries are decoded.
        if (result.size() >= Max) break;
        result << decodeWord(s);
    }
    return result;
}

void TSpellDictionary::Accept(const QString& Word) {
    std::lock_guard lock(FLock);
    FSpeller->add(encode(Word));
    // This overwrites any false answer cached earlier, so Correct returns true without asking
    // Hunspell again.
    FKnown.insert(Word, true);
    // A word at the start of a sentence is capitalised.
    if (!Word.isEmpty() && Word[0].isLower()) {
        // For example, "haus" also adds "Haus". A word that already starts with a capital gets no
        // lower-case twin.
        const QString capital = Word[0].toUpper() + Word.mid(1);
        FSpeller->add(encode(capital));
        FKnown.insert(capital, true);
    }
}

QString UserWordsFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/org.vellumix/Vellumix/woerter.txt");
}

QStringList ReadUserWords(const QString& FileName) {
    QFile file(FileName);
    // A missing or unreadable file gives an empty list, which AddUserWord then extends.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList words;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Trimming drops a trailing carriage return and blanks; empty lines are skipped.
        const QString word = QString::fromUtf8(line).trimmed();
        if (!word.isEmpty()) words << word;
    }
    return words;
}

void AddUserWord(const QString& FileName, const QString& Word) {
    QStringList words = ReadUserWords(FileName);
    // The comparison is exact, so a word that differs only in case becomes a new line.
    if (words.contains(Word)) return;
    words << Word;
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    // The file is read again on each call and then rewritten whole, ending with a line break, so
    // lines added to it elsewhere are kept.
    WriteFileSafely(FileName, (words.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}
