/*
 * Writes recovery files and offers the ones left by earlier runs. WriteRecoveryFile encodes the
 * text twice: first only to measure the length for the header, then for real into an exclusively
 * created temporary file that is renamed over the target. TRecoveryOffers scans the folder, claims
 * an orphan before asking about it, and then hands back its decoded text, deletes it, or returns
 * it under its old name. Notes on unreadable orphans gather in FNotes and are told only once.
 */
#include "io/Recovery.h"

#include "document/RecoveryJournal.h"
#include "io/SafeWriter.h"
#include "io/TextCodec.h"
#include "platform/Instance.h"
#include "platform/NativeFileName.h"
#include "ui/Prompts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

void WriteRecoveryFile(const QString& Path, TRecoveryRecord Record, QByteArrayView Utf8) {
    // The charset is fixed before measuring, because the header records both it and the length.
    Record.TextCharset = TextCodec::LosslessCharset(Utf8, Record.Charset);
    // A counting pass with the same text, line break and charset as the real write below, so
    // TextLength equals the bytes that follow the header.
    qint64 length = 0;
    TextCodec::Encode(Utf8, Record.LineBreak, Record.TextCharset,
                      [&length](const char*, qsizetype Size) { length += Size; });
    Record.TextLength = length;
    const QByteArray header = RecoveryHeader(Record);
    // A new file of a name of its own first, then renamed over the old one: at any moment the name
    // holds a whole recovery file, the old or the new.
    const QFileInfo target(Path);
    // "/x/a.rec" gives "/x/.a.rec.neu".
    const QString temporary =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".neu");
    // A leftover from an earlier failed write goes first; otherwise CreateOnly would refuse the
    // name with EEXIST.
    RemoveFile(NativeFileName(temporary));
    TWriteOptions options;
    options.CreateOnly = true;
    options.NewFileMode = 0600;
    WriteFileSafely(
        temporary,
        [&](const TWriteSink& Sink) {
            Sink(header.constData(), header.size());
            TextCodec::Encode(Utf8, Record.LineBreak, Record.TextCharset, Sink);
        },
        options);
    // On failure the temporary file goes and Path keeps its previous content.
    if (const int error = ReplaceFile(NativeFileName(temporary), NativeFileName(Path))) {
        RemoveFile(NativeFileName(temporary));
        const TFileFault fault = TFileFault::System(error);
        throw ESaveError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2")
                             .arg(DisplayFileName(Path), fault.Reason),
                         Path, fault);
    }
}

QString RecoveryTimeText(const QDateTime& Time) {
    return Time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

namespace {
const QString unnamedName = QStringLiteral("unbenannte Datei");

// What became of the file on disk since the recovery was written; empty when nothing did.
QString diskNote(const TRecoveryRecord& Record) {
    // No name or no recorded disk state: there is nothing to compare.
    if (Record.FileName.isEmpty() || !Record.DiskFile) return QString();
    TFileStatus now;
    if (StatusOf(Record.FileName, now) != 0) return QString();
    // "No longer there" only when the file existed at recording time; a file that was missing then
    // and is still missing gets no note.
    if (!now.Identity.Exists && Record.DiskFile->Exists)
        return QStringLiteral("\r\n\r\nDie Datei gibt es inzwischen nicht mehr.");
    if (now.Identity != *Record.DiskFile)
        return QStringLiteral("\r\n\r\nDie Datei wurde seitdem von einem anderen Programm geändert.");
    return QString();
}
} // namespace

TRecoveryOffers::TRecoveryOffers(const QString& Folder, TRecoveryJournal& Journal)
    : FFolder(Folder), FJournal(Journal) {
    // The new instance finds Path in RecoveryEnvironment, which its AskUnnamed reads.
    StartWindow = [](const QString& Path) {
        StartNewInstanceWith(QString::fromLatin1(RecoveryEnvironment), Path);
    };
}

// The result starts with "\r\n\r\n", which AskUnnamed strips with mid(4) when the notes stand
// alone.
QString TRecoveryOffers::takeNotes() {
    if (FNotesTold || FNotes.isEmpty()) return QString();
    FNotesTold = true;
    return QStringLiteral("\r\n\r\n") + FNotes.join(QStringLiteral("\r\n"));
}

std::optional<TRecovered> TRecoveryOffers::ask(const TOrphanRecovery& Orphan, const QString& Name,
                                               bool& Stop) {
    // Stop becomes true only through keepForLater; a failed claim returns nullopt with Stop false,
    // so the caller goes on to the next recovery.
    Stop = false;
    TRecovered recovered;
    recovered.Original = Orphan.Path;
    // Another window that starts now gets no chance at the same file.
    if (!ClaimRecovery(Orphan.Path, recovered.Claimed)) return std::nullopt;
    const QString question =
        QStringLiteral("Für \"%1\" gibt es ungesicherte Änderungen vom %2. Wiederherstellen?")
            .arg(Name, RecoveryTimeText(Orphan.Record.Time)) +
        diskNote(Orphan.Record) + takeNotes();
    // Gives the claimed file its original name back so a later start offers it again.
    const auto keepForLater = [&] {
        ReturnRecovery(recovered.Claimed, Orphan.Path);
        Stop = true;
        return std::nullopt;
    };
    switch (Prompts().MessageDlg(question, mtConfirmation, mbYesNoCancel, mbYes)) {
    case mrYes: {
        QByteArray bytes;
        QString note;
        if (!ReadRecoveryFile(recovered.Claimed, recovered.Record, bytes, &note)) {
            Prompts().MessageDlg(note, mtWarning, mbOK);
            return keepForLater();
        }
        // Decoded with the charset the file's header names.
        recovered.Utf8 = TextCodec::Decode(bytes, recovered.Record.TextCharset);
        return recovered;
    }
    // A confirmed discard deletes the claimed file and leaves Stop false, so AskFor goes on to the
    // next, older recovery.
    case mrNo:
        if (Prompts().MessageDlg(
                QStringLiteral(
                    "Die ungesicherten Änderungen an \"%1\" werden endgültig verworfen. Fortfahren?")
                    .arg(Name),
                mtWarning, mbYesNo, mbNo) == mrYes) {
            RemoveFile(NativeFileName(recovered.Claimed));
            return std::nullopt;
        }
        return keepForLater();
    // Cancel, or a closed dialog, keeps the recovery and stops further questions.
    default:
        return keepForLater();
    }
}

std::optional<TRecovered> TRecoveryOffers::AskFor(const QString& FileName) {
    if (FFolder.isEmpty()) return std::nullopt;
    const QList<TOrphanRecovery> orphans = OrphanRecoveries(FFolder);
    const QByteArray name = NativeFileName(FileName);
    QList<TOrphanRecovery> matching;
    for (const TOrphanRecovery& o : orphans) {
        if (!o.Readable && !FNotes.contains(o.Note)) FNotes << o.Note;
        // Prepending reverses the order of the folder's listing; names are compared as native
        // bytes.
        if (o.Readable && o.Record.FileName == name) matching.prepend(o); // newest first
    }
    for (const TOrphanRecovery& o : matching) {
        bool stop = false;
        if (auto recovered = ask(o, DisplayFileName(FileName), stop)) return recovered;
        if (stop) break;
    }
    return std::nullopt;
}

std::optional<TRecovered> TRecoveryOffers::AskUnnamed() {
    if (FFolder.isEmpty()) return std::nullopt;
    // A window started for one recovery: that one only, and its own windows start as any other.
    const QString only = qEnvironmentVariable(RecoveryEnvironment);
    qunsetenv(RecoveryEnvironment);
    const QList<TOrphanRecovery> orphans = OrphanRecoveries(FFolder);
    QList<TOrphanRecovery> unnamed;
    for (const TOrphanRecovery& o : orphans) {
        if (!o.Readable && !FNotes.contains(o.Note)) FNotes << o.Note;
        if (o.Readable && o.Record.FileName.isEmpty() && (only.isEmpty() || o.Path == only)) unnamed << o;
    }
    if (!only.isEmpty()) FNotesTold = true; // the first window tells them
    std::optional<TRecovered> recovered;
    if (!unnamed.isEmpty()) {
        // Every unnamed recovery but the first gets a window of its own; only the first is asked
        // here.
        for (qsizetype i = 1; i < unnamed.size(); ++i)
            StartWindow(unnamed[i].Path);
        bool stop = false;
        // Stop is not used: this window asks only once.
        recovered = ask(unnamed.first(), unnamedName, stop);
    }
    // Damaged files are told also when nothing is asked.
    if (const QString notes = takeNotes(); !notes.isEmpty())
        Prompts().MessageDlg(notes.mid(4), mtWarning, mbOK);
    return recovered;
}

void TRecoveryOffers::Taken(const TRecovered& Recovered) {
    // The claimed file goes only once this run's own holds the text.
    if (FJournal.WriteNow()) RemoveFile(NativeFileName(Recovered.Claimed));
}

// Restores the original name, so a later start finds the recovery again.
void TRecoveryOffers::Untaken(const TRecovered& Recovered) {
    ReturnRecovery(Recovered.Claimed, Recovered.Original);
}
