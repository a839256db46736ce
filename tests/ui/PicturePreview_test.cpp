// The picture-open dialog: the formats the program reads as its filter, and a preview with the size of
// the selected picture.

#include "support/VxTest.h"
#include "tools/ModalDriver.h"
#include "ui/Prompts.h"

#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The filter is a flat list of label and pattern pairs joined by '|', with patterns inside one
// entry joined by ';'. The first pair covers all readable pictures.
TEST(PictureFileFilter, AllReadableFormatsFirstThenOneEntryEach) {
    const QStringList parts = PictureFileFilter().split(QLatin1Char('|'));
    // At least two pairs, and an even count so that every label has its pattern.
    ASSERT_GE(parts.size(), 4);
    ASSERT_EQ(parts.size() % 2, 0);
    EXPECT_EQ(parts[0], QStringLiteral("Alle Bilder"));
    const QStringList all = parts[1].split(QLatin1Char(';'));
    // Every format Qt's image reader reports must be in the "all pictures" list, plus the fixed
    // endings checked below.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        EXPECT_TRUE(all.contains(QStringLiteral("*.") + QString::fromLatin1(format))) << format.constData();
    for (const char* ending : {"*.bmp", "*.ico", "*.gif", "*.png", "*.jpg", "*.jpeg", "*.wmf", "*.emf"})
        EXPECT_TRUE(all.contains(QLatin1String(ending))) << ending;
    // One entry per format; JPEG's two endings share one.
    QStringList entries;
    // The pairs after the first become "label=patterns" strings, so each can be matched as a
    // whole.
    for (int i = 2; i + 1 < parts.size(); i += 2)
        entries << parts[i] + QLatin1Char('=') + parts[i + 1];
    EXPECT_TRUE(entries.contains(QStringLiteral("PNG-Dateien=*.png"))) << entries.join(' ').toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("JPG-Dateien=*.jpg;*.jpeg")));
    EXPECT_EQ(entries.filter(QStringLiteral("*.jpeg")).size(), 1);
    // Every pattern of the "all" list has an entry of its own, except that *.jpeg shares JPG's
    // entry. One more shared entry is expected when *.tiff is listed.
    EXPECT_EQ(entries.size(), all.size() - 1 - (all.contains(QStringLiteral("*.tiff")) ? 1 : 0));
}

TEST(PicturePreview, ShowsTheSelectedPictureAndItsSize) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString small = folder.filePath(QStringLiteral("klein.png"));
    const QString large = folder.filePath(QStringLiteral("gross.jpg"));
    const QString text = folder.filePath(QStringLiteral("notiz.txt"));
    // The picture's contents are never filled in, since only its size is checked.
    QImage(40, 30, QImage::Format_RGB32).save(small);
    QImage(800, 400, QImage::Format_RGB32).save(large);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A file that is not a picture, to check what the preview shows for it.
    file.write("kein Bild");
    file.close();

    TFileDialogOptions options;
    options.Title = QStringLiteral("Bild wählen");
    options.Filter = PictureFileFilter();
    options.PicturePreview = true;
    options.InitialDir = folder.path();

    // The driver runs this with the dialog once the modal dialog is shown; Ran() later tells
    // whether that happened.
    TModalDriver driver([&](QDialog* Dialog) {
        auto* dialog = qobject_cast<QFileDialog*>(Dialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), options.Title);
        // The dialog shows filters as "label (patterns)", so the pipe-form entry must come through
        // converted, with the "all pictures" entry first.
        EXPECT_TRUE(dialog->nameFilters().value(0).startsWith(QStringLiteral("Alle Bilder (")));
        auto* size = dialog->findChild<QLabel*>(QStringLiteral("PictureSize"));
        auto* image = dialog->findChild<QLabel*>(QStringLiteral("PictureImage"));
        ASSERT_TRUE(size && image);
        // The preview updates after the selection changes, so this waits up to five seconds for
        // the size label to show the expected text.
        const auto shows = [&](const QString& File, const QString& SizeText) {
            dialog->selectFile(File);
            EXPECT_TRUE(QTest::qWaitFor([&] { return size->text() == SizeText; }, 5000))
                << File.toStdString() << ": " << size->text().toStdString();
        };
        shows(small, QStringLiteral("40 x 30"));
        EXPECT_EQ(image->pixmap().size(), QSize(40, 30)) << "small pictures keep their size";
        shows(large, QStringLiteral("800 x 400"));
        const QSize shown = image->pixmap().size();
        // A picture wider than the preview is scaled down to fit its width, to more than half of
        // it, keeping the 2:1 ratio.
        EXPECT_TRUE(shown.width() <= image->width() && shown.width() > image->width() / 2 &&
                    shown.height() == shown.width() / 2)
            << shown.width() << "x" << shown.height();
        // The text file is hidden by the picture filter, so the filter is widened first to let it
        // be selected.
        dialog->setNameFilter(QStringLiteral("Alle Dateien (*)"));
        // A file that cannot be read as a picture shows "(Keine)" and an empty image.
        shows(text, QStringLiteral("(Keine)"));
        EXPECT_TRUE(image->pixmap().isNull());
        dialog->selectFile(small);
        static_cast<QDialog*>(dialog)->accept();
    });
    QString chosen;
    TQtPrompts prompts;
    EXPECT_TRUE(prompts.OpenFileName(options, chosen));
    EXPECT_TRUE(driver.Ran());
    EXPECT_EQ(chosen, small);
}

TEST(PicturePreview, OnlyWhereAsked) {
    TModalDriver driver([](QDialog* Dialog) {
        // Without PicturePreview the dialog carries no preview widget. Rejecting makes
        // OpenFileName return false.
        EXPECT_EQ(Dialog->findChild<QWidget*>(QStringLiteral("PicturePreview")), nullptr);
        Dialog->reject();
    });
    QString chosen;
    TQtPrompts prompts;
    EXPECT_FALSE(prompts.OpenFileName(TFileDialogOptions(), chosen));
    EXPECT_TRUE(driver.Ran());

    // Scripted prompts tell the tests which kind of dialog was asked for.
    TScriptedPrompts scripted;
    TFileDialogOptions options;
    options.Filter = PictureFileFilter();
    options.PicturePreview = true;
    // The next text question is answered as accepted, with this path.
    scripted.AnswerText(true, QStringLiteral("/bilder/a.png"));
    EXPECT_TRUE(scripted.OpenFileName(options, chosen));
    EXPECT_EQ(chosen, QStringLiteral("/bilder/a.png"));
    ASSERT_EQ(scripted.Asked.size(), 1);
    EXPECT_TRUE(scripted.Asked[0].PicturePreview);
    EXPECT_EQ(scripted.Asked[0].Filter, options.Filter);
}
