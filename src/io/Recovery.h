#pragma once
// Recovery files as the document manager writes and reads them: the journal's writer (the codec and
// the safe writer), and the offer of the unsaved work of runs that ended without saving, asked about
// where a document is opened.

#include "document/RecoveryFiles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TRecoveryJournal;

// The journal's writer: Record's header and the document text Utf8 as the document's file would hold
// it (its line breaks, its encoding, or UTF-8 when code page 1252 cannot hold a character), written
// beside Path, made durable and renamed over it, for this user only (0600). Raises ESaveError.
void WriteRecoveryFile(const QString& Path, TRecoveryRecord Record, QByteArrayView Utf8);

// The environment variable through which a window started for one unnamed recovery learns its file.
inline constexpr char RecoveryEnvironment[] = "VELLUMIX_RECOVERY";

// A recovery the user took back: the text to load (document text) and what it says of the document.
struct TRecovered {
    TRecoveryRecord Record;
    QByteArray Utf8;
    QString Claimed;  // the file, now this run's until the journal holds the text
    QString Original; // its name before
};

class TRecoveryOffers {
public:
    // Folder: the recovery folder (empty: nothing is ever offered). Journal: this run's, which takes
    // over a recovered text.
    TRecoveryOffers(const QString& Folder, TRecoveryJournal& Journal);

    // Before FileName is opened: the recoveries of that file whose run ended are asked about, newest
    // first: "Ja" gives the text (the file stays this run's until the journal holds the text: Taken),
    // "Nein" drops the recovery after a second question, "Abbrechen" keeps it for later.
    std::optional<TRecovered> AskFor(const QString& FileName);
    // At a start without a file: the unnamed recoveries, one window each: this one asks about the
    // oldest, a further window of the program is started for each other (StartWindow). A window that
    // was started for one recovery asks only about that one.
    std::optional<TRecovered> AskUnnamed();
    // The recovered text is in the document: once the journal holds it, the claimed file goes.
    void Taken(const TRecovered& Recovered);
    // The text could not be taken after all: the file is kept for a later start.
    void Untaken(const TRecovered& Recovered);

    // Starts another window of the program for the recovery file Path; tests record instead.
    std::function<void(const QString& Path)> StartWindow;

private:
    std::optional<TRecovered> ask(const TOrphanRecovery& Orphan, const QString& Name, bool& Stop);
    QString takeNotes();

    QString FFolder;
    TRecoveryJournal& FJournal;
    QStringList FNotes; // damaged and foreign files, told once with the next question
    bool FNotesTold = false;
};

// The question's date: "05.03.2025 14:03:27", local time.
QString RecoveryTimeText(const QDateTime& Time);
