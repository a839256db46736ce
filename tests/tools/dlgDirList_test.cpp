/*
 * Tests the folder listing dialog on a temporary folder holding a 17x9 blue PNG and two one-byte
 * files. Tests set the format, offset and description fields and select rows of the file list.
 * They then compare ListText, which joins entries with CR LF, and the preview memo, which shows
 * the same text with plain line breaks. Folder choice goes through scripted prompts, and the last
 * test checks that the dialog's tooltip settings are restored.
 */
#include "support/VxTest.h"
#include "tools/DirListing.h"
#include "tools/dlgDirList.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {
class DirListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Only this file is a picture, so only it reports a real size (17x9); the others give 0x0.
        QImage picture(17, 9, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("a.png"))));
        touch(QStringLiteral("b.txt"));
        touch(QStringLiteral("C.html"));
        dialog = std::make_unique<TDirListDialog>();
        dialog->SetFolder(dir.path());
    }
    // An ASSERT in this void helper ends only the helper; the test goes on but is marked failed.
    void touch(const QString& Name) {
        QFile f(dir.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QStringList files() const {
        QStringList out;
        for (int i = 0; i < dialog->FilesListBox->count(); ++i)
            out << dialog->FilesListBox->item(i)->text();
        return out;
    }
    // Selects exactly the given rows and clears every other row.
    void select(const QList<int>& Rows) {
        for (int i = 0; i < dialog->FilesListBox->count(); ++i)
            dialog->FilesListBox->item(i)->setSelected(Rows.contains(i));
    }

    QTemporaryDir dir;
    std::unique_ptr<TDirListDialog> dialog;
};
} // namespace

// The hidden file and the subfolder appear only after SetUp, so the folder is loaded again. The
// expected order ignores letter case, which puts C.html after b.txt.
TEST_F(DirListTest, FolderShowsItsVisibleRegularFilesSortedAndAllSelected) {
    touch(QStringLiteral(".hidden"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    dialog->SetFolder(dir.path());
    EXPECT_EQ(dialog->DirEdit->text(), dir.path() + QLatin1Char('/'));
    EXPECT_EQ(files(), QStringList({"a.png", "b.txt", "C.html"}));
    EXPECT_EQ(dialog->FilesListBox->selectedItems().size(), 3);
    EXPECT_TRUE(dialog->PreviewMemo->toPlainText().isEmpty());
}

// Offset 1 numbers the first selected file 1, and .3d pads to three digits, so rows 0 and 1 become
// 001 and 002.
TEST_F(DirListTest, IndexWithPrecisionAndOffset) {
    select({0, 1});
    dialog->OffsetEdit->setText(QStringLiteral("1"));
    dialog->FormatMemo->setPlainText(QStringLiteral("%0:.3d %1:s"));
    EXPECT_EQ(dialog->ListText(), QStringLiteral("001 a.png\r\n002 b.txt"));
    EXPECT_EQ(dialog->PreviewMemo->toPlainText(), QStringLiteral("001 a.png\n002 b.txt"));
}

TEST_F(DirListTest, ArgumentsPathDescriptionsAndPictureSizes) {
    dialog->DescMemo->setPlainText(QStringLiteral("Alpha\nBeta"));
    // Sizes work as numbers and as text; a template of several lines repeats per file.
    dialog->FormatMemo->setPlainText(QStringLiteral("[%3:s] %4:dx%5:s\n%2:s"));
    const QString folder = dir.path() + QLatin1Char('/');
    EXPECT_EQ(
        dialog->ListText(),
        QStringLiteral("[Alpha] 17x9\r\n%1a.png\r\n[Beta] 0x0\r\n%1b.txt\r\n[] 0x0\r\n%1C.html").arg(folder));
}

// %6 has no argument, and %1 is a name, not a number for d. Either error message replaces the
// whole list and the preview.
TEST_F(DirListTest, FormattingErrorsBecomeTheText) {
    dialog->FormatMemo->setPlainText(QStringLiteral("%6:s"));
    EXPECT_EQ(dialog->ListText(), QStringLiteral("Kein Argument für Format '%6:s'"));
    dialog->FormatMemo->setPlainText(QStringLiteral("%1:d"));
    EXPECT_EQ(dialog->ListText(),
              QStringLiteral("Format '%1:d' ungültig oder nicht kompatibel mit Argument"));
    EXPECT_EQ(dialog->PreviewMemo->toPlainText(), dialog->ListText());
}

// The preview is recomputed when a text field changes, not on selection. After deselecting it
// still lists three names, and only the offset edit brings it down to the one selected file.
TEST_F(DirListTest, PreviewFollowsOnlyTheTextFields) {
    dialog->FormatMemo->setPlainText(QStringLiteral("%1:s"));
    const QString before = dialog->PreviewMemo->toPlainText();
    EXPECT_EQ(before, QStringLiteral("a.png\nb.txt\nC.html"));
    select({1});
    EXPECT_EQ(dialog->PreviewMemo->toPlainText(), before); // deselecting alone changes nothing
    dialog->OffsetEdit->setText(QStringLiteral("5"));
    EXPECT_EQ(dialog->PreviewMemo->toPlainText(), QStringLiteral("b.txt"));
    select({});
    EXPECT_TRUE(dialog->ListText().isEmpty());
}

// Leaving the field rewrites it as a number. Text, an empty field and a value too large become 0,
// leading spaces go, and a minus sign stays.
TEST_F(DirListTest, OffsetFieldIsNormalisedWhenLeft) {
    const struct {
        const char* typed;
        const char* shown;
    } rows[] = {{"abc", "0"}, {"  12", "12"}, {"-3", "-3"}, {"", "0"}, {"99999999999", "0"}};
    for (const auto& r : rows) {
        dialog->OffsetEdit->setText(QString::fromLatin1(r.typed));
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dialog->OffsetEdit, &leave);
        EXPECT_EQ(dialog->OffsetEdit->text(), QString::fromLatin1(r.shown)) << r.typed;
    }
}

// The prompt opens at the current folder with its trailing slash. Only one answer is scripted, so
// the second click is cancelled and the list stays.
TEST_F(DirListTest, ChoosingAFolder) {
    QTemporaryDir other;
    QFile f(other.filePath(QStringLiteral("z.gif")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TScriptedPrompts prompts;
    TScopedPrompts scope(prompts);
    prompts.AnswerText(true, other.path());
    dialog->SelDirBtn->click();
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Kind, QStringLiteral("folder"));
    EXPECT_EQ(prompts.Asked[0].Caption, QStringLiteral("Verzeichnis..."));
    EXPECT_EQ(prompts.Asked[0].Text, dir.path() + QLatin1Char('/'));
    EXPECT_EQ(files(), QStringList({"z.gif"}));
    // Cancelled: the folder stays.
    dialog->SelDirBtn->click();
    EXPECT_EQ(files(), QStringList({"z.gif"}));
}

TEST_F(DirListTest, TooltipHelpAndItsSettingsWhileActive) {
    EXPECT_EQ(
        dialog->FormatLabel->toolTip(),
        QStringLiteral("%0:.3d = Index als 001\r\n%1:s = Dateiname ohne Pfad\r\n%2:s = Dateiname mit Pfad\r\n"
                       "%3:s = Beschreibung (indiziert wie Index)\r\n%4:s = Breite des Bildes\r\n"
                       "%5:s = Höhe des Bildes"));
    // The tooltip palette belongs to the whole application, so the standard colour is taken before
    // activation and compared after each restore.
    const QColor standard = QToolTip::palette().color(QPalette::ToolTipBase);
    dialog->FormActivate();
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0xC0, 0xDC, 0xC0));
    EXPECT_EQ(dialog->FormatLabel->toolTipDuration(), 99999);
    dialog->FormDeactivate();
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), standard);
    // Closing restores them too.
    dialog->show();
    dialog->FormActivate();
    dialog->reject();
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), standard);
    EXPECT_FALSE(dialog->TooltipSettingsActive());
}
