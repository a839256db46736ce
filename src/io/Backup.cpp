#include "io/Backup.h"

#include "io/SafeWriter.h"
#include "platform/NativeFileName.h"

#include <cerrno>
#include <limits>
#include <memory>

namespace {
QString numberText(int Number) {
    return QString::number(Number).rightJustified(3, QLatin1Char('0'));
}

// Names the file that failed: the document or its copy.
[[noreturn]] void backupError(const QString& FileName, const TFileFault& Fault) {
    const QString file = DisplayFileName(FileName);
    if (Fault.Code == 0) throw EFileError(QStringLiteral("Datei \"%1\": %2").arg(file, Fault.Reason));
    throw Exception(QStringLiteral("Systemfehler.  Code: %1.\r\n%2\r\nDatei: \"%3\"")
                        .arg(QString::number(Fault.Code), Fault.Reason, file));
}
} // namespace

QString BackupName(const QString& FileName, int Number) {
    return QStringLiteral("%1.bak.%2").arg(FileName, numberText(Number));
}

int CreateNumberedBackup(const QString& FileName) {
    // The file in its state on disk, copied through the safe writer: a copy that could not be made
    // completely is not left behind.
    TFileHandle source;
    TFileStatus status;
    if (const TFileFault fault = OpenForReading(NativeFileName(FileName), source, status))
        backupError(FileName, fault);
    const auto copy = [&](const TWriteSink& Sink) {
        constexpr qsizetype piece = qsizetype(1) << 20;
        const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(piece));
        for (qint64 at = 0;;) {
            qsizetype got = 0;
            if (const int error = source.ReadAt(at, buffer.get(), piece, got)) {
                const TFileFault fault = TFileFault::System(error);
                throw ESaveError(fault.Reason, FileName, fault);
            }
            if (got == 0) return;
            Sink(buffer.get(), got);
            at += got;
        }
    };
    TWriteOptions options;
    options.CreateOnly = true; // never over an existing file, not even one that appears meanwhile
    options.NewFileMode = status.Mode;
    options.ModifiedNs = status.Identity.ModifiedNs;
    for (int number = 0; number < std::numeric_limits<int>::max(); ++number) {
        const QString name = BackupName(FileName, number);
        // A dangling link counts as taken: following it would create a file elsewhere.
        TFileStatus taken;
        if (LinkStatusOf(NativeFileName(name), taken) == 0 && taken.Kind != TFileKind::Missing) continue;
        try {
            WriteFileSafely(name, copy, options);
            return number;
        } catch (const ESaveError& E) {
            if (E.Fault().Code == EEXIST && E.FileName() == name) continue; // taken in the meantime
            backupError(E.FileName(), E.Fault());
        }
    }
    backupError(FileName, TFileFault::System(EEXIST));
}

QString BackupStatusText(const QString& FileName, int Number) {
    const QString shown = DisplayFileName(FileName);
    const qsizetype slash = shown.lastIndexOf(QLatin1Char('/'));
    return QStringLiteral("Backup \"%1.bak.%2\" erstellt in \"%3\"")
        .arg(shown.mid(slash + 1), numberText(Number), shown.left(slash + 1));
}
