/*
 * Finds the text under the caret and decides how to open it. Names with a known ending open in a
 * new window, and everything else goes to the desktop as a URL. Dropped files with known endings
 * are split between this window and new ones. The file tests come in as callbacks, so no widget is
 * involved.
 */
#include "view/OpenSelection.h"

#include "common/std/FileNames.h"

#include <QDir>
#include <QRegularExpression>

namespace {
// Views the QString's UTF-16 buffer without copying; the view is valid only while S lives
// unchanged.
std::u16string_view view(const QString& S) {
    return std::u16string_view(reinterpret_cast<const char16_t*>(S.utf16()), std::size_t(S.size()));
}

// An address with a scheme ("https:", "mailto:") or one that starts like a web address.
bool isAddress(const QString& Text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(Text).hasMatch() || Text.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}
} // namespace

QString TextUnderCaret(const QString& Line, int Column) {
    // Quotes are tried before the blank, so a quoted name with blanks wins: in `x "a b" y` at
    // Column 4, before is 2, after is 6 and the text is "a b". Two adjacent delimiters give empty
    // text, and the next delimiter is tried.
    for (const QChar delimiter : {QLatin1Char('"'), QLatin1Char('\''), QLatin1Char(' ')}) {
        // The last delimiter before the caret and the first one at or after it.
        const qsizetype before = Column > 0 ? Line.lastIndexOf(delimiter, Column - 1) : -1;
        const qsizetype after = Line.indexOf(delimiter, Column);
        if (before < 0 || after < 0) continue;
        const QString text = Line.mid(before + 1, after - before - 1);
        if (!text.isEmpty()) return text;
    }
    return QString();
}

TOpenTarget DecideOpenSelection(const QString& Text, const TFileTest& Known, const TFileTest& Exists,
                                const QString& DocumentFileName) {
    TOpenTarget target;
    const QString folder = QString::fromStdU16String(
        vx::IncludeTrailingPathDelimiter(vx::ExtractFilePath(view(DocumentFileName))));
    // Without a document file name there is no folder to try, so inFolder stays empty and the
    // fallback below is skipped.
    const QString inFolder = DocumentFileName.isEmpty() ? QString() : folder + Text;
    bool known = Known(Text);
    QString fileName = Text;
    // A known name not found as written counts only if it exists beside the document, and then
    // that path is the one opened.
    if (known && !Exists(Text)) {
        known = !inFolder.isEmpty() && Exists(inFolder);
        fileName = inFolder;
    }
    if (known) {
        target.Kind = TOpenTarget::NewInstance;
        target.FileName = fileName;
        return target;
    }
    target.Kind = TOpenTarget::Desktop;
    if (isAddress(Text)) {
        target.Url = QUrl::fromUserInput(Text);
    } else {
        // A file or folder: where it is found, here or beside the document; else as written.
        const QString local = (!Exists(Text) && !inFolder.isEmpty() && Exists(inFolder)) ? inFolder : Text;
        // A relative name is made absolute against the current folder before it becomes a file
        // URL.
        target.Url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(local));
    }
    return target;
}

TDropPlan PlanDroppedFiles(const QStringList& Files, const TFileTest& Known) {
    TDropPlan plan;
    for (const QString& file : Files) {
        // Unknown files are skipped, so an empty OpenHere means no dropped file was known.
        if (!Known(file)) continue;
        if (plan.OpenHere.isEmpty())
            plan.OpenHere = file;
        else
            plan.NewInstances << file;
    }
    return plan;
}
