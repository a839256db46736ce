#include "io/uIO.h"

#include "platform/Instance.h"
#include "shell/base/Exceptions.h"
#include "shell/base/MenuItems.h"
#include "shell/base/Prompts.h"
#include "shell/base/SynEdit.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace TextCodec;

namespace {
// Files are read into memory as a whole; from 2 GiB on they are refused.
constexpr qint64 maxFileSize = qint64(1) << 31;

QString systemReason(int Code) {
    return QString::fromLocal8Bit(std::strerror(Code));
}

[[noreturn]] void openError(const QString& FileName, const QString& Reason) {
    throw EFileError(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(FileName, Reason));
}

[[noreturn]] void createError(const QString& FileName, const QString& Reason) {
    throw EFileError(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. %2").arg(FileName, Reason));
}

QString tooLarge() {
    return QStringLiteral("Die Datei ist 2 GiB groß oder größer.");
}
QString outOfMemory() {
    return QStringLiteral("Nicht genug Arbeitsspeicher.");
}

// Opens a file for reading, or raises the open error.
void openForReading(QFile& File) {
    const QString fileName = File.fileName();
    if (QFileInfo(fileName).isDir()) openError(fileName, systemReason(EISDIR));
    if (!File.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) openError(fileName, File.errorString());
    if (File.size() >= maxFileSize) openError(fileName, tooLarge());
}

// Reads the file from its start in pieces for the codec, so a large file is never held in memory as a
// whole.
void readPieces(QFile& File, const std::function<void(QByteArrayView Piece)>& Piece) {
    const QString fileName = File.fileName();
    if (!File.seek(0)) openError(fileName, File.errorString());
    qint64 total = 0;
    const auto read = [&](char* Buffer, qsizetype Room) {
        const qint64 n = File.read(Buffer, Room);
        if (n < 0) openError(fileName, File.errorString());
        // The size may have changed since opening, or be unknown, as for the system's own files.
        total += n;
        if (total >= maxFileSize) openError(fileName, tooLarge());
        return qsizetype(n);
    };
    ReadPieces(qsizetype(1) << 20, read, Piece);
}

// Read-only for everybody, root included, when nobody may write it: as a read-only file is elsewhere.
bool isReadOnly(const QFileInfo& Info) {
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return !Info.isWritable() || !(Info.permissions() & anyWrite);
}
} // namespace

TIO::TIO(TSynEdit* Editor, TShare& Share) : FEditor(Editor), FShare(Share) {}

void TIO::update() {
    if (OnUpdate) OnUpdate(this);
}

void TIO::clearDocument(const QString& FileName) {
    FShare.SetFileName(FileName);
    FFileTime = 0;
    FEditor->ClearAll();
    FLineBreak = lbDos;
    FCharset = csCp1252;
}

// ---- lifecycle ----

bool TIO::CloseQuery() {
    if (!FEditor->Modified()) return true;
    const QString fileName = FShare.FileName();
    const QString question =
        fileName.isEmpty()
            ? QStringLiteral(
                  "Der Text in der unbenannten Datei wurde verändert.\r\n\r\nÄnderungen speichern?")
            : QStringLiteral("Der Text in der Datei \"%1\" wurde verändert.\r\n\r\nÄnderungen speichern?")
                  .arg(fileName);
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
    const QString path = Path.isEmpty() ? Path : QFileInfo(Path).absoluteFilePath();
    if (QFileInfo::exists(path)) {
        const QString previous = FShare.FileName();
        FShare.SetFileName(path);
        try {
            LoadFromFile();
        } catch (...) {
            // Nothing was read: the window keeps its document under its old name.
            if (FShare.FileName() == path) FShare.SetFileName(previous);
            throw;
        }
        RememberFileTime();
    } else {
        Prompts().MessageDlg(QStringLiteral("Die Datei \"") + path +
                                 QStringLiteral("\" konnte nicht gefunden werden!\r\n\r\n"
                                                "Speichern um die Datei zu erzeugen!"),
                             mtWarning, mbOK);
        clearDocument(path);
    }
    FEditor->SetModified(false);
    update();
}

void TIO::Reload() {
    if (!CloseQuery()) return;
    LoadFromFile();
    RememberFileTime();
    FEditor->SetModified(false);
    update();
}

bool TIO::Save() {
    if (FShare.FileName().isEmpty()) return SaveAs();
    if (!SaveToFile()) return false;
    RememberFileTime();
    FEditor->SetModified(false);
    return true;
}

bool TIO::SaveAs() {
    TFileDialogOptions options;
    options.Title = QStringLiteral("Speichern unter...");
    options.FileName = FShare.FileName();
    options.OverwritePrompt = true;
    QString chosen;
    if (!Prompts().SaveFileName(options, chosen) || chosen.isEmpty()) return false;
    FShare.SetFileName(QFileInfo(chosen).absoluteFilePath());
    const bool saved = Save();
    update();
    return saved;
}

void TIO::CheckExternalChange() {
    // Any other time than the one this window read or wrote is a change; a vanished file is none.
    const TFileTime time = ReadFileTime();
    if (time == 0 || time == FFileTime) return;
    FFileTime = time; // each change is reported once, whatever the answer
    if (Prompts().MessageDlg(QStringLiteral("Datei wurde verändert. Neuladen?"), mtConfirmation, mbYesNo) ==
        mrYes)
        Reload();
}

void TIO::OpenInNewInstance(const QString& Argument) {
    StartNewInstance(Argument);
}

TIO::TFileTime TIO::ReadFileTime() const {
    const QString fileName = FShare.FileName();
    if (fileName.isEmpty()) return 0;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(
        std::filesystem::path(QFile::encodeName(fileName).toStdString()), error);
    if (error) return 0;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

void TIO::RememberFileTime() {
    FFileTime = ReadFileTime();
}

// ---- codec ----

void TIO::LoadFromFile() {
    QFile file(FShare.FileName());
    openForReading(file);
    // Once to decide the style and encoding, once more to decode straight into the editor's buffer.
    TScanner scanner;
    try {
        readPieces(file, [&scanner](QByteArrayView Piece) { scanner.Add(Piece); });
    } catch (const std::bad_alloc&) {
        openError(file.fileName(), outOfMemory());
    }
    const TFormat format = scanner.Format();
    bool loaded = false;
    try {
        loaded = FEditor->LoadUtf8(scanner.DecodedSize(), [&](const TSynEdit::TUtf8Sink& Append) {
            TDecoder decoder(format.Charset, Append, scanner.DecodedSize());
            readPieces(file, [&decoder](QByteArrayView Piece) { decoder.Add(Piece); });
            decoder.Finish();
        });
    } catch (...) {
        loaded = false;
        abandonDocument();
        throw;
    }
    if (!loaded) {
        abandonDocument();
        openError(file.fileName(), outOfMemory());
    }
    FLineBreak = format.LineBreak;
    FCharset = format.Charset;
}

// The editor gave up its text half-way: an unnamed document, so nothing half-read can be saved over
// the file.
void TIO::abandonDocument() {
    clearDocument(QString());
    update();
}

bool TIO::SaveToFile() {
    const QString fileName = FShare.FileName();
    const QFileInfo info(fileName);
    if (info.exists() && isReadOnly(info)) createError(fileName, systemReason(EACCES));
    if (FCharset == csCp1252 && FirstUnencodable(FEditor->Utf8View()) >= 0) {
        const int answer = Prompts().MessageDlg(
            QStringLiteral("Der Text enthält Zeichen, die Codepage 1252 nicht darstellen kann.\r\n\r\n"
                           "Ja: als UTF-8 speichern\r\n"
                           "Nein: diese Zeichen durch \"?\" ersetzen\r\n"
                           "Abbrechen: nicht speichern"),
            mtWarning, mbYesNoCancel, mbYes);
        if (answer == mrYes) {
            FCharset = csUtf8;
            update();
        } else if (answer != mrNo) {
            return false;
        }
    }
    // Written beside the file and renamed over it, so a failure leaves the old file as it was; where the
    // folder is closed to us but the file is not, written in place.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) createError(fileName, file.errorString());
    Encode(FEditor->Utf8View(), FLineBreak, FCharset,
           [&file](const char* Data, qsizetype Size) { file.write(Data, Size); });
    if (!file.commit()) createError(fileName, file.errorString());
    return true;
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
        FLineBreak = lbDos;
        break;
    case 1:
        FLineBreak = lbUnix;
        break;
    case 2:
        FLineBreak = lbMac;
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
    if (tag >= csCp1252 && tag <= csUtf8Bom) FCharset = quint8(tag);
    update();
}
