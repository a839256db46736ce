/*
 * Turns a folder and a selection of its files into listing text: ListFolderFiles supplies the
 * sorted names, WithPathDelimiter the folder that BuildListText puts before each name, and
 * OffsetValue the number the first block's index starts from.
 */
#include "tools/DirListing.h"

#include "common/ImageInfo.h"
#include "common/std/ConvertError.h"
#include "common/std/Format.h"
#include "common/std/NumberText.h"
#include "document/TextDocument.h"

#include <QDir>

QStringList ListFolderFiles(const QString& Folder) {
    // QDir with an empty path stands for the working directory, so an empty folder gives no names
    // instead of that directory's files.
    if (Folder.isEmpty()) return {};
    // QDir::Files without QDir::Hidden and QDir::System: regular files (and links to them) only.
    return QDir(Folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QString WithPathDelimiter(const QString& Folder) {
    // An empty folder stays empty rather than becoming "/".
    if (Folder.isEmpty() || Folder.endsWith(QLatin1Char('/'))) return Folder;
    return Folder + QLatin1Char('/');
}

QString BuildListText(const QString& Folder, const QStringList& SelectedFiles, const QString& Template,
                      const QStringList& Descriptions, int Offset) {
    const std::u16string format = TTextDocument::NormalizeLineBreaks(Template).toStdU16String();
    QString result;
    try {
        for (qsizetype k = 0; k < SelectedFiles.size(); ++k) {
            const QString& name = SelectedFiles[k];
            const QString path = Folder + name;
            int width = 0;
            int height = 0;
            GetImageDimensions(path, width, height);
            // Missing descriptions at the end give empty text: three selected files with two
            // description lines leave the third one's description empty.
            const QString description = k < Descriptions.size() ? Descriptions[k] : QString();
            // Offset + k is widened to 64 bits, so Offset 2147483647 with k 1 gives 2147483648
            // instead of wrapping.
            const vx::TVarRec args[] = {
                vx::TVarRec(qint64(Offset) + k),    vx::TVarRec(name.toStdU16String()),
                vx::TVarRec(path.toStdU16String()), vx::TVarRec(description.toStdU16String()),
                vx::TVarRec::IntegerOrText(width),  vx::TVarRec::IntegerOrText(height),
            };
            result += QString::fromStdU16String(vx::Format(format, args));
            result += QLatin1String("\r\n");
        }
    } catch (const vx::EConvertError& E) {
        return QString::fromStdU16String(E.Message());
    }
    // Removes the CR LF after the last block; with no selected files the text is empty and stays
    // so.
    result.chop(2);
    return result;
}

int OffsetValue(const QString& Text, int Default) {
    return vx::StrToIntDef(Text.toStdU16String(), Default);
}
