#include "io/uIO.h"

#include "document/TextDocument.h"
#include "document/TextView.h"
#include "io/Recovery.h"
#include "io/SafeWriter.h"
#include "io/TextFileReader.h"
#include "platform/Instance.h"
#include "platform/NativeFileName.h"
#include "ui/Exceptions.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QScopeGuard>

#include <memory>
#include <utility>
#include <vector>

using namespace TextCodec;

namespace {
[[noreturn]] void openError(const QString& FileName, const QString& Reason) {
    throw EFileError(
        QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(DisplayFileName(FileName), Reason));
}
} // namespace

TIO::TIO(TTextDocument& Document, TFileState& File) : FDocument(Document), FFile(File) {}

void TIO::update() {
    emit OnUpdate(this);
}

void TIO::clearDocument(const QString& FileName) {
    FFile.SetFileName(FileName);
    FFile.SetFileTime(0);
    // A named document without a file: a file that appears under its name is another program's.
    FFile.SetIdentity(FileName.isEmpty() ? std::nullopt : std::optional(TFileIdentity()), FileName);
    FDocument.Clear();
    FFile.SetLineBreak(lbDos);
    FFile.SetCharset(csCp1252);
}

// ---- lifecycle ----

bool TIO::CloseQuery() {
    if (!FDocument.Modified()) return true;
    const QString fileName = FFile.FileName();
    const QString question =
        fileName.isEmpty()
            ? QStringLiteral(
                  "Der Text in der unbenannten Datei wurde verändert.\r\n\r\nÄnderungen speichern?")
            : QStringLiteral("Der Text in der Datei \"%1\" wurde verändert.\r\n\r\nÄnderungen speichern?")
                  .arg(DisplayFileName(fileName));
    switch (Prompts().MessageDlg(question, mtWarning, mbYesNoCancel)) {
    case mrYes:
        return Save();
    case mrNo:
        return true;
    default:
        return false;
    }
}

void TIO::NewDocument() {
    clearDocument(QString());
    update();
}

void TIO::OpenFile(const QString& Path) {
    // A full path: the questions name it, and the document's folder stays known.
    const QString path = AbsoluteFileName(Path);
    const std::optional<TRecovered> recovered = FRecovery ? FRecovery->AskFor(path) : std::nullopt;
    TFileStatus status;
    // Anything but a missing file is read, so that what stands in the way is reported.
    if (StatusOf(NativeFileName(path), status) != 0 || status.Kind != TFileKind::Missing) {
        const QString previous = FFile.FileName();
        FFile.SetFileName(path);
        bool loaded;
        try {
            loaded = LoadFromFile();
        } catch (...) {
            // Nothing was read: the window keeps its document under its old name, and a recovery of the
            // file stays for later.
            if (FFile.FileName() == path) FFile.SetFileName(previous);
            if (recovered) FRecovery->Untaken(*recovered);
            throw;
        }
        // Stopped by the user: an empty unnamed document, already reported.
        if (!loaded) return;
        RememberFileTime();
    } else {
        Prompts().MessageDlg(QStringLiteral("Die Datei \"") + DisplayFileName(path) +
                                 QStringLiteral("\" konnte nicht gefunden werden!\r\n\r\n"
                                                "Speichern um die Datei zu erzeugen!"),
                             mtWarning, mbOK);
        clearDocument(path);
    }
    FDocument.SetModified(false);
    if (recovered) takeRecovered(*recovered);
    update();
}

void TIO::RecoverUnnamed() {
    if (!FRecovery) return;
    if (const std::optional<TRecovered> recovered = FRecovery->AskUnnamed()) {
        NewDocument();
        takeRecovered(*recovered);
        update();
    }
}

void TIO::SetRecovery(TRecoveryOffers* Offers, TTextView* View) {
    FRecovery = Offers;
    FRecoveryView = View;
}

// The recovered text replaces the file's as one step, so the document is modified and Undo brings back
// the file as it is on disk. The format is the one the text had; the file is taken as the one that run
// knew, so that saving over a file another program changed since is asked about.
void TIO::takeRecovered(const TRecovered& Recovered) {
    const TRecoveryRecord& r = Recovered.Record;
    FFile.SetLineBreak(r.LineBreak);
    FFile.SetCharset(r.Charset);
    if (!FFile.FileName().isEmpty() && r.DiskFile) FFile.SetIdentity(r.DiskFile, FFile.FileName());
    FDocument.ReplaceBytes(0, FDocument.ByteLength(), Recovered.Utf8);
    if (FRecoveryView) FRecoveryView->SetCaretPosition(qBound<qint64>(0, r.Caret, FDocument.ByteLength()));
    FRecovery->Taken(Recovered);
}

void TIO::Reload() {
    if (!CloseQuery()) return;
    if (!LoadFromFile()) return;
    RememberFileTime();
    FDocument.SetModified(false);
    update();
}

bool TIO::Save() {
    if (FFile.FileName().isEmpty()) return SaveAs();
    if (!confirmOverwrite()) return false;
    if (!SaveToFile()) return false;
    RememberFileTime();
    FDocument.SetModified(false);
    return true;
}

bool TIO::SaveAs() {
    TFileDialogOptions options;
    options.Title = QStringLiteral("Speichern unter...");
    options.FileName = FFile.FileName();
    options.OverwritePrompt = true;
    QString chosen;
    if (!Prompts().SaveFileName(options, chosen) || chosen.isEmpty()) return false;
    FFile.SetFileName(AbsoluteFileName(chosen));
    // Replacing a file of that name was asked about in the dialog.
    FFile.SetIdentity(std::nullopt, FFile.IdentityName());
    const bool saved = Save();
    update();
    return saved;
}

void TIO::CheckExternalChange() {
    // Any other time than the one this window read or wrote is a change; a vanished file is none.
    const TFileTime time = ReadFileTime();
    if (time == 0 || time == FFile.FileTime()) return;
    FFile.SetFileTime(time); // each change is reported once, whatever the answer
    if (Prompts().MessageDlg(QStringLiteral("Datei wurde verändert. Neuladen?"), mtConfirmation, mbYesNo) ==
        mrYes)
        Reload();
}

void TIO::OpenInNewInstance(const QString& Argument) {
    StartNewInstance(Argument);
}

TIO::TFileTime TIO::ReadFileTime() const {
    const QString fileName = FFile.FileName();
    if (fileName.isEmpty()) return 0;
    TFileStatus status;
    if (StatusOf(NativeFileName(fileName), status) != 0) return 0;
    return status.Identity.ModifiedNs;
}

// Another program's change since this window read or wrote the file is not overwritten unasked. A file
// that is gone loses nothing by being written; a name chosen in the save dialog was asked about there.
bool TIO::confirmOverwrite() {
    const QString fileName = FFile.FileName();
    const std::optional<TFileIdentity>& identity = FFile.Identity();
    if (!identity || FFile.IdentityName() != fileName) return true;
    TFileStatus now;
    if (StatusOf(NativeFileName(fileName), now) != 0) return true; // the writer reports what is wrong
    if (!now.Identity.Exists || now.Identity == *identity) return true;
    return Prompts().MessageDlg(QStringLiteral("Die Datei \"%1\" wurde seit dem Öffnen von einem anderen "
                                               "Programm geändert. Trotzdem speichern?")
                                    .arg(DisplayFileName(fileName)),
                                mtWarning, mbYesNo, mbNo) == mrYes;
}

void TIO::remember(const TFileIdentity& Identity) {
    FFile.SetIdentity(Identity, FFile.FileName());
}

void TIO::RememberFileTime() {
    FFile.SetFileTime(ReadFileTime());
}

// ---- codec ----

bool TIO::LoadFromFile() {
    const QString fileName = FFile.FileName();
    TFileHandle file;
    TFileStatus status;
    // Never waits: a FIFO or a device on the command line is refused at once.
    if (const TFileFault fault = OpenForReading(NativeFileName(fileName), file, status))
        openError(fileName, fault.Reason);
    if (status.Identity.Size >= TTextFileReader::MaxFileSize)
        openError(fileName, TTextFileReader::TooLarge());
    TTextFileReader reader(file, status.Identity.Size,
                           [&fileName](const QString& Reason) { openError(fileName, Reason); });
    TReadProgress* progress = ReadProgress;
    if (progress) {
        progress->ReadStarted();
        reader.Progress = [progress](qint64 Done, qint64 Total) { return progress->ReadStep(Done, Total); };
    }
    const auto finished = qScopeGuard([progress] {
        if (progress) progress->ReadFinished();
    });
    bool read = reader.Start();
    try {
        read = read && reader.Read(FDocument);
    } catch (...) {
        abandonDocument();
        throw;
    }
    if (!read) {
        abandonDocument();
        return false;
    }
    const TFormat format = reader.Format();
    FFile.SetLineBreak(format.LineBreak);
    FFile.SetCharset(format.Charset);
    remember(status.Identity);
    return true;
}

// The document gave up its text half-way: an unnamed document, so nothing half-read can be saved over
// the file.
void TIO::abandonDocument() {
    clearDocument(QString());
    update();
}

bool TIO::SaveToFile() {
    bool replace = false;
    if (FFile.Charset() == csCp1252 && FirstUnencodable(FDocument.Utf8View()) >= 0) {
        const int answer = Prompts().MessageDlg(
            QStringLiteral("Der Text enthält Zeichen, die Codepage 1252 nicht darstellen kann.\r\n\r\n"
                           "Ja: als UTF-8 speichern\r\n"
                           "Nein: diese Zeichen durch \"?\" ersetzen\r\n"
                           "Abbrechen: nicht speichern"),
            mtWarning, mbYesNoCancel, mbYes);
        if (answer == mrYes) {
            FFile.SetCharset(csUtf8);
            update();
        } else if (answer == mrNo) {
            replace = true;
        } else {
            return false;
        }
    }
    remember(WriteFileSafely(FFile.FileName(), [this](const TWriteSink& Sink) {
        Encode(FDocument.Utf8View(), FFile.LineBreak(), FFile.Charset(), Sink);
    }));
    // What the file holds now is what the document holds.
    if (replace) replaceUnencodable();
    return true;
}

// The characters written as "?" become "?" in the document too, as one step the user can undo.
void TIO::replaceUnencodable() {
    std::vector<std::pair<qsizetype, qsizetype>> found;
    ForEachUnencodable(FDocument.Utf8View(),
                       [&found](qsizetype Start, qsizetype Length) { found.emplace_back(Start, Length); });
    if (found.empty()) return;
    FDocument.BeginUndoGroup();
    FDocument.BeginBulkChange();
    // From the end, so the positions still to come stay valid.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        FDocument.ReplaceBytes(it->first, it->first + it->second, QByteArrayLiteral("?"));
    FDocument.EndBulkChange();
    FDocument.EndUndoGroup();
}

// ---- menu handlers ----

void TIO::NewMenuClick(QObject*) {
    if (CloseQuery()) NewDocument();
}

void TIO::OpenMenuClick(QObject*) {
    if (!CloseQuery()) return;
    TFileDialogOptions options;
    options.Title = QStringLiteral("Öffnen...");
    QString chosen;
    if (Prompts().OpenFileName(options, chosen) && !chosen.isEmpty()) OpenFile(chosen);
}

void TIO::ReloadMenuClick(QObject*) {
    Reload();
}
void TIO::SaveMenuClick(QObject*) {
    Save();
}
void TIO::SaveAsMenuClick(QObject*) {
    SaveAs();
}

void TIO::LineBreakMenuClick(QObject* Sender) {
    const auto* entry = qobject_cast<const QAction*>(Sender);
    if (!entry) return;
    switch (MenuTag(entry)) {
    case 0:
        FFile.SetLineBreak(lbDos);
        break;
    case 1:
        FFile.SetLineBreak(lbUnix);
        break;
    case 2:
        FFile.SetLineBreak(lbMac);
        break;
    default:
        break;
    }
    update();
}

void TIO::CharsetMenuClick(QObject* Sender) {
    const auto* entry = qobject_cast<const QAction*>(Sender);
    if (!entry) return;
    const int tag = MenuTag(entry);
    if (tag >= csCp1252 && tag <= csUtf8Bom) FFile.SetCharset(quint8(tag));
    update();
}
