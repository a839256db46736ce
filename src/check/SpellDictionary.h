#pragma once
// One Hunspell dictionary, safe to use from the spell checker's worker and the window at once, and
// the user's own word list.

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class Hunspell;

class TSpellDictionary {
public:
    // Loads Name ("de_DE") from the first of Folders that has it; nullptr when none has.
    static std::unique_ptr<TSpellDictionary> Load(const QString& Name, const QStringList& Folders);
    ~TSpellDictionary();

    const QString& Name() const { return FName; }
    // Whether the dictionary knows the word (or the user accepted it).
    bool Correct(const QString& Word);
    // Up to Max suggestions, best first.
    QStringList Suggestions(const QString& Word, int Max = 8);
    // A word the dictionary takes as correct from now on (the user's list, words ignored).
    void Accept(const QString& Word);

private:
    TSpellDictionary(QString Name, std::unique_ptr<Hunspell> Speller);
    std::string encode(const QString& Word) const;
    QString decodeWord(const std::string& Word) const;

    QString FName;
    std::unique_ptr<Hunspell> FSpeller;
    bool FUtf8 = true;
    std::mutex FLock;
    QHash<QString, bool> FKnown; // words asked before and the answer
};

// The user's word list: $XDG_CONFIG_HOME/org.vellumix/Vellumix/woerter.txt.
QString UserWordsFile();
// Its words, one per line; none when it does not exist.
QStringList ReadUserWords(const QString& FileName);
// Adds Word to the list (creating its folder and the file); raises ESaveError when it cannot be written.
void AddUserWord(const QString& FileName, const QString& Word);
