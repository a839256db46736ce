// The three HTML helpers reached through the main window's Tools menu, writing into the document.
#include "html/dlgHtmlFrame.h"
#include "html/dlgImageMap.h"
#include "html/dlgMetaTag.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "tools/ModalDriver.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Each test gets a new TMainForm built on a fresh TShare. Prompts are scripted for the whole test,
// and because the form is reset in TearDown it goes before the prompt scope does.
class HtmlToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TMainForm>(share);
        editor = form->SynEdit;
    }
    void TearDown() override { form.reset(); }
    // Fires the main window's action found by its object name, just as choosing the menu entry
    // would.
    void trigger(const char* Name) { form->MenuItem(QString::fromLatin1(Name))->trigger(); }

    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
    TShare share;
    std::unique_ptr<TMainForm> form;
    TSynEdit* editor = nullptr;
};
} // namespace

TEST_F(HtmlToolsTest, SkeletonGoesIntoTheDocumentWithTheCaretInsideTheBody) {
    // The selection covers the whole of "alt", so the skeleton replaces it; the undo check at the
    // end then expects "alt" back.
    editor->Document().LoadText(QStringLiteral("alt"));
    // SetSelection takes a start and a length, as the offsets in the next tests confirm.
    editor->SetSelection(0, 3);
    TModalDriver driver([](QDialog* D) {
        auto* dialog = qobject_cast<THtmlFrameDialog*>(D);
        ASSERT_NE(dialog, nullptr);
        dialog->HtmlRadioGroup->Button(1)->click();
        dialog->TitleEdit->setText(QStringLiteral("Start"));
        dialog->OkBtn->click();
    });
    trigger("HtmlFrameMenu");
    ASSERT_TRUE(driver.Ran());
    const QStringList lines = editor->Document().Text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>"));
    EXPECT_EQ(lines[7], QStringLiteral("<title>Start</title>"));
    EXPECT_EQ(editor->CaretLine(), 10);
    EXPECT_EQ(editor->CaretCol(), 0);
    EXPECT_EQ(lines[10], QString());
    // A single undo restores "alt", so the insertion counts as one step.
    editor->undo();
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("alt"));
}

TEST_F(HtmlToolsTest, MetaTagReplacesTheSelection) {
    editor->Document().LoadText(QStringLiteral("<head>\r\nXX\r\n</head>"));
    // Offset 8 is just past "<head>\r\n" (6 + 2 characters), and a length of 2 covers "XX".
    editor->SetSelection(8, 2);
    TModalDriver driver([](QDialog* D) {
        auto* dialog = qobject_cast<TMetaTagDialog*>(D);
        ASSERT_NE(dialog, nullptr);
        // Entries are picked by their visible captions, which come from the catalogue, so the
        // category, caption and proposal named here must exist in it.
        dialog->CategoryComboBox->setCurrentIndex(
            dialog->CategoryComboBox->findText(QStringLiteral("Allgemein")));
        dialog->NameComboBox->setCurrentIndex(
            dialog->NameComboBox->findText(QStringLiteral("Suchmaschinen \"robots\"")));
        dialog->ValueComboBox->setCurrentIndex(
            dialog->ValueComboBox->findText(QStringLiteral("noindex, follow")));
        dialog->OkBtn->click();
    });
    trigger("MetaTagMenu");
    ASSERT_TRUE(driver.Ran());
    // No prompt at all means the catalogue was found and read without any damage.
    EXPECT_TRUE(prompts.Asked.isEmpty());
    EXPECT_EQ(editor->Document().Text(),
              QStringLiteral("<head>\r\n<meta name=\"robots\" content=\"noindex, follow\">\r\n</head>"));
    // No tag (as with a catalogue without entries): OK leaves the selection alone.
    editor->SetSelection(0, 6);
    // Clearing MetaTag and accepting stands for an OK with no tag. The selected "<head>" must stay
    // in place.
    TModalDriver empty([](QDialog* D) {
        qobject_cast<TMetaTagDialog*>(D)->MetaTag.clear();
        D->accept();
    });
    trigger("MetaTagMenu");
    ASSERT_TRUE(empty.Ran());
    EXPECT_TRUE(editor->Document().Text().startsWith(QStringLiteral("<head>\r\n<meta")));
}

TEST_F(HtmlToolsTest, ImageMapReadsTheSelectionAndWritesItBack) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("img")));
    QImage image(80, 50, QImage::Format_RGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("img/karte.png"))));
    // The document's file name sets the folder from which the relative src "img/karte.png" is
    // found.
    share.SetFileName(dir.filePath(QStringLiteral("index.html")));
    const QString map = QStringLiteral(
        "<map name=\"k\">\r\n <area shape=\"rect\" coords=\"1,1,9,9\" href=\"a\" alt=\"a\">\r\n"
        "</map>\r\n<img src=\"img/karte.png\" alt=\"k\" usemap=\"#k\">");
    editor->Document().LoadText(QStringLiteral("<p>\r\n") + map + QStringLiteral("\r\n</p>"));
    // Offset 5 skips "<p>\r\n", and the length covers the map and the img tag exactly.
    editor->SetSelection(5, int(map.size()));
    TModalDriver driver([](QDialog* D) {
        auto* dialog = qobject_cast<TImageMapDialog*>(D);
        ASSERT_NE(dialog, nullptr);
        dialog->AltEdit->setText(QStringLiteral("Alles"));
        dialog->OkBtn->click();
    });
    trigger("ImageMapMenu");
    ASSERT_TRUE(driver.Ran());
    EXPECT_TRUE(prompts.Asked.isEmpty());
    // The area is written back as it stood. width and height come from the 80 by 50 picture and
    // are placed between src and alt.
    EXPECT_EQ(editor->Document().Text(),
              QStringLiteral(
                  "<p>\r\n<map name=\"k\">\r\n"
                  " <area shape=\"rect\" coords=\"1,1,9,9\" href=\"a\" alt=\"a\">\r\n</map>\r\n"
                  "<img src=\"img/karte.png\" width=\"80\" height=\"50\" alt=\"k\" usemap=\"#k\">\r\n</p>"));
}
