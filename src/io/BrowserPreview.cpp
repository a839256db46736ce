/*
 * Shows the document in the desktop's browser through OpenUrl. An unnamed or modified document is
 * first encoded into a hidden, randomly numbered file created exclusively, and each copy written
 * is recorded in FCopies so the destructor can remove it. A saved, unmodified document is handed
 * over as its own file. Each Show on a modified document writes a fresh copy.
 */
#include "io/BrowserPreview.h"

#include "document/FileState.h"
#include "document/TextDocument.h"
#include "io/SafeWriter.h"
#include "io/TextCodec.h"
#include "platform/NativeFileName.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

TBrowserPreview::TBrowserPreview(const TTextDocument& Document, const TFileState& File)
    : OpenUrl([](const QUrl& Url) { return QDesktopServices::openUrl(Url); }), FDocument(Document),
      FFile(File) {}

// Removes each recorded copy; a failed removal is ignored.
TBrowserPreview::~TBrowserPreview() {
    for (const QString& copy : FCopies)
        QFile::remove(copy);
}

QString TBrowserPreview::Show() {
    QString shown = FFile.FileName();
    if (shown.isEmpty() || FDocument.Modified()) {
        // A hidden name of its own beside the file, with the file's ending so the browser knows the kind.
        const QFileInfo info(shown.isEmpty() ? QStringLiteral("unbenannt.html") : shown);
        const QString folder = shown.isEmpty() ? QDir::tempPath() : info.absolutePath();
        // "/home/u/seite.html" gives ".html" here, and the loop below then builds names like
        // "/home/u/.seite.vorschau-042017.html"; a name without a suffix gets no ending.
        const QString ending = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        TWriteOptions options;
        options.CreateOnly = true;
        options.NewFileMode = 0600;
        // The first attempt is 0 and an EEXIST at attempt 20 is rethrown, so at most 21 names are
        // tried; any other fault is rethrown at once.
        for (int attempt = 0;; ++attempt) {
            shown = QStringLiteral("%1/.%2.vorschau-%3%4")
                        .arg(folder, info.completeBaseName())
                        .arg(QRandomGenerator::global()->generate() % 1000000, 6, 10, QLatin1Char('0'))
                        .arg(ending);
            try {
                WriteFileSafely(
                    shown,
                    [this](const TWriteSink& Sink) {
                        // Captures this: the document and file state are held by reference and
                        // must outlive the preview.
                        TextCodec::Encode(FDocument.Utf8View(), FFile.LineBreak(), FFile.Charset(), Sink);
                    },
                    options);
                break;
            } catch (const ESaveError& E) {
                // Another file of that name: try another name.
                if (E.Fault().Code != EEXIST || attempt >= 20) throw;
            }
        }
        // Recorded only after a complete write, so the destructor never removes a name it did not
        // create.
        FCopies << shown;
    }
    if (!OpenUrl(QUrl::fromLocalFile(shown)))
        throw EFileError(QStringLiteral("Die Datei \"%1\" kann nicht im Browser geöffnet werden.")
                             .arg(QDir::toNativeSeparators(DisplayFileName(shown))));
    return shown;
}
