/*
 * Tests TBrowserPreview, which shows a document through its replaceable OpenUrl function and
 * returns the path it handed over. A saved, unmodified document is shown as its own file. A
 * modified one is written to a copy in the same folder, in the file state's charset and line
 * breaks. An unnamed one is written to a copy in the temporary folder. The preview lists the
 * copies it made and removes them when it is destroyed.
 */
#include "document/FileState.h"
#include "document/PlainDocument.h"
#include "io/BrowserPreview.h"
#include "io/TextCodec.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(BrowserPreview, SavedFileItselfModifiedOrUnnamedAsACopyThatGoesWithThePreview) {
    QTemporaryDir dir;
    const QString page = dir.filePath("seite.html");
    const QByteArray onDisk = "<p>gespeichert</p>\r\n";
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(page), onDisk));
    TPlainDocument document;
    TFileState file;
    document.LoadText(QStringLiteral("<p>gespeichert</p>"));
    document.SetModified(false);
    file.SetFileName(page);
    // Both settings shape the copy's bytes: CRLF line breaks, and "ä" as the single Windows-1252
    // byte 0xE4.
    file.SetLineBreak(lbDos);
    file.SetCharset(csCp1252);

    QList<QUrl> opened;
    QStringList copies;
    {
        TBrowserPreview preview(document, file);
        // Replaces the desktop opener so no browser starts, and records every URL handed over.
        preview.OpenUrl = [&](const QUrl& Url) {
            opened << Url;
            return true;
        };
        // Saved and unchanged: the file itself.
        EXPECT_EQ(preview.Show(), page);
        // Modified: a copy beside it, in the document's encoding and line breaks, with the same ending.
        document.LoadText(QStringLiteral("<p>geändert</p>\r\n<img src=\"bild.png\">"));
        document.SetModified(true);
        const QString copy = preview.Show();
        // The copy sits beside the page, with the same extension, so relative references such as
        // bild.png resolve as they would from the page itself.
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(page).absolutePath());
        EXPECT_TRUE(copy.endsWith(".html"));
        EXPECT_EQ(ReadRawFile(QFile::encodeName(copy)),
                  QByteArray("<p>ge\xE4ndert</p>\r\n<img src=\"bild.png\">"));
        // The document's file is not saved, and stays modified.
        EXPECT_EQ(ReadRawFile(QFile::encodeName(page)), onDisk);
        EXPECT_TRUE(document.Modified());
        // Unnamed: a copy in the temporary folder.
        file.SetFileName(QString());
        const QString unnamed = preview.Show();
        // Compared through absoluteFilePath, because QDir::tempPath may differ in form from the
        // path the preview builds.
        EXPECT_EQ(QFileInfo(unnamed).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_EQ(opened, (QList<QUrl>{QUrl::fromLocalFile(page), QUrl::fromLocalFile(copy),
                                       QUrl::fromLocalFile(unnamed)}));
        copies = preview.Copies();
        // The saved page is not a copy: Copies lists only the two files the preview wrote.
        ASSERT_EQ(copies, (QStringList{copy, unnamed}));
        for (const QString& c : copies)
            EXPECT_TRUE(QFileInfo::exists(c));

        // A desktop that cannot open it says so.
        preview.OpenUrl = [](const QUrl&) { return false; };
        // When OpenUrl returns false, Show throws instead of returning a path.
        EXPECT_THROW(preview.Show(), std::exception);
        // The list is read again after the failed call, so the check below covers every copy the
        // preview holds at destruction.
        copies = preview.Copies();
    }
    // Leaving the block destroys the preview, which must remove all its copies while the saved
    // page stays unchanged.
    for (const QString& c : copies)
        EXPECT_FALSE(QFileInfo::exists(c)) << c.toStdString();
    EXPECT_EQ(ReadRawFile(QFile::encodeName(page)), onDisk);
}
