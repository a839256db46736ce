/*
 * Tests the meta-tag catalogue and its dialog. The catalogue is a text file of "[Category]"
 * headers and "attribute|caption|value|proposal..." lines. Free functions list the categories,
 * read one category into captions and TAngabe entries, build a tag and read the file in UTF-8 or
 * the Windows code page. TMetaTagDialog reads the catalogue when it is constructed, reports a
 * missing or damaged file through the prompt interface, which TScriptedPrompts records here, and
 * rebuilds MetaTag whenever a box changes.
 */
#include "html/HtmlSettings.h"
#include "html/MetaTags.h"
#include "html/dlgMetaTag.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
// Lines as a user might write them: blanks around comments and headers, a category named twice,
// entries before the first header, and proposals with empty fields.
const QStringList catalogue = {
    QStringLiteral("name|vor der ersten Kategorie|early"),
    QStringLiteral("   # Kommentar mit Blanks davor"),
    QStringLiteral("[Allgemein]   "),
    QStringLiteral("name|Beschreibung|description"),
    QStringLiteral(""),
    QStringLiteral("\tname|Robots|robots||index|| follow|"),
    QStringLiteral("[ Zwei ]"),
    QStringLiteral("http-equiv|Neu laden|refresh|5"),
    QStringLiteral("[Allgemein]"),
    QStringLiteral("name|Zweiter Abschnitt|second"),
    QStringLiteral("[Kaputt]"),
    QStringLiteral("name|Gut|good|1"),
    QStringLiteral("name|nur zwei Felder"),
    QStringLiteral("name|Danach|after"),
};

// Gives the attribute values of a category's entries, in file order.
QStringList attrValues(const TCatalogueCategory& C) {
    QStringList out;
    for (const TAngabe& a : C.Angaben)
        out << a.AttrValue;
    return out;
}

// An ASSERT failure here returns only from this helper, so the calling test goes on. The file is
// flushed and closed when f goes out of scope.
void writeFile(const QString& Path, const QByteArray& Bytes) {
    QFile f(Path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
}
} // namespace

TEST(MetaTagCatalogue, CategoriesAndEntries) {
    // Blanks after "]" are dropped but blanks inside the brackets are kept, as " Zwei " shows. A
    // repeated header is listed twice, and the entry before the first header belongs to no
    // category.
    EXPECT_EQ(CatalogueCategories(catalogue), QStringList({"Allgemein", " Zwei ", "Allgemein", "Kaputt"}));

    // A name given twice reads the first section of that name.
    const TCatalogueCategory general = ReadCatalogueCategory(catalogue, QStringLiteral("Allgemein"));
    // 0 means that no damaged line was met.
    EXPECT_EQ(general.DamagedLine, 0);
    // A caption is the second field followed by the attribute value in quotes. The leading tab and
    // the comment with blanks in front of it are both tolerated.
    EXPECT_EQ(general.Captions, QStringList({"Beschreibung \"description\"", "Robots \"robots\""}));
    EXPECT_TRUE(general.Angaben[0].ContentValues.isEmpty());
    EXPECT_EQ(general.Angaben[1].AttrName, QStringLiteral("name"));
    // Empty fields at the ends go, those between stay; fields keep their blanks.
    EXPECT_EQ(general.Angaben[1].ContentValues, QStringLiteral("index\r\n\r\n follow"));
    // ContentProposals splits the CRLF-joined proposals back into one item each, keeping the empty
    // one in the middle.
    EXPECT_EQ(ContentProposals(general.Angaben[1]), QStringList({"index", "", " follow"}));

    EXPECT_EQ(attrValues(ReadCatalogueCategory(catalogue, QStringLiteral(" Zwei "))),
              QStringList({"refresh"}));
    // Category names are compared exactly, including blanks and case, so "Zwei" and "allgemein"
    // find nothing.
    EXPECT_TRUE(ReadCatalogueCategory(catalogue, QStringLiteral("Zwei")).Angaben.isEmpty());
    EXPECT_TRUE(ReadCatalogueCategory(catalogue, QStringLiteral("allgemein")).Angaben.isEmpty());

    // Reading stops at a line with fewer than three fields; what came before stays.
    const TCatalogueCategory broken = ReadCatalogueCategory(catalogue, QStringLiteral("Kaputt"));
    EXPECT_EQ(attrValues(broken), QStringList({"good"}));
    EXPECT_EQ(broken.DamagedLine, 13);
}

TEST(MetaTagCatalogue, TagWithAndWithoutLanguage) {
    TAngabe entry;
    QString caption;
    ASSERT_TRUE(ParseCatalogueEntry(QStringLiteral("name|Autor|author"), entry, caption));
    EXPECT_EQ(caption, QStringLiteral("Autor \"author\""));
    // The content value is inserted verbatim: quotes and angle brackets are not escaped.
    EXPECT_EQ(BuildMetaTag(entry, QString(), QStringLiteral("Jörg \"J\" <x>")),
              QStringLiteral("<meta name=\"author\" content=\"Jörg \"J\" <x>\">"));
    // A language, when given, goes in as a lang attribute between name and content.
    EXPECT_EQ(BuildMetaTag(entry, QStringLiteral("de"), QStringLiteral("Jörg")),
              QStringLiteral("<meta name=\"author\" lang=\"de\" content=\"Jörg\">"));
}

TEST(MetaTagCatalogue, FileInUtf8OrTheWindowsCodePage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(MetaTagCatalogueName());
    QStringList lines;
    // A file that does not exist is reported as Missing, and no contents are read.
    EXPECT_EQ(ReadCatalogueFile(path, lines), TCatalogueRead::Missing);
    // These bytes are not valid UTF-8. The expectations that follow show they are read in the
    // Windows code page.
    writeFile(path, QByteArray("[Gr\xE4\xDF"
                               "e]\r\nname|Preis|price|5 \x80\r\n"));
    ASSERT_EQ(ReadCatalogueFile(path, lines), TCatalogueRead::Ok);
    EXPECT_EQ(CatalogueCategories(lines), QStringList({QStringLiteral("Gräße")}));
    EXPECT_EQ(ReadCatalogueCategory(lines, QStringLiteral("Gräße")).Angaben.value(0).ContentValues,
              QStringLiteral("5 €"));
    // The same text in UTF-8, with LF line ends, must give the same entry.
    writeFile(path, QStringLiteral("[Größe]\nname|Preis|price|5 €\n").toUtf8());
    ASSERT_EQ(ReadCatalogueFile(path, lines), TCatalogueRead::Ok);
    EXPECT_EQ(ReadCatalogueCategory(lines, QStringLiteral("Größe")).Angaben.value(0).ContentValues,
              QStringLiteral("5 €"));
}

TEST(MetaTagCatalogue, TheShippedCatalogueIsCompleteAndSound) {
    QStringList lines;
    // VX_BIN_DIR is the build output folder, which is where the catalogue is copied to.
    ASSERT_EQ(ReadCatalogueFile(QStringLiteral(VX_BIN_DIR "/VellumixMetaTags.txt"), lines),
              TCatalogueRead::Ok);
    const QStringList categories = CatalogueCategories(lines);
    for (const char* c : {"Allgemein", "HTTP-Angaben", "Open Graph", "Twitter Card", "Dublin Core"})
        EXPECT_TRUE(categories.contains(QString::fromUtf8(c))) << c;
    QStringList all;
    for (const QString& c : categories) {
        const TCatalogueCategory category = ReadCatalogueCategory(lines, c);
        // Every shipped category must parse to its end and hold at least one entry.
        EXPECT_EQ(category.DamagedLine, 0) << c.toStdString();
        EXPECT_FALSE(category.Angaben.isEmpty()) << c.toStdString();
        for (const TAngabe& a : category.Angaben)
            all << a.AttrName + QLatin1Char('=') + a.AttrValue;
    }
    // Each pair is "attribute=value" and may appear in any category.
    for (const char* e : {"name=description", "name=keywords", "name=author", "name=robots", "name=viewport",
                          "name=generator", "name=theme-color", "name=referrer", "http-equiv=content-type",
                          "http-equiv=content-language", "http-equiv=refresh", "http-equiv=expires",
                          "http-equiv=cache-control", "http-equiv=X-UA-Compatible", "property=og:title",
                          "property=og:image", "name=twitter:card", "name=DC.title"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(e))) << e;
}

namespace {
class MetaTagDialogTest : public ::testing::Test {
protected:
    // Every test writes its own catalogue at this path in a fresh temporary folder, and the dialog
    // is given that path.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(MetaTagCatalogueName());
    }
    // Lines are joined with LF and written as UTF-8.
    void write(const QStringList& Lines) { writeFile(file, Lines.join(QLatin1Char('\n')).toUtf8()); }
    QStringList items(QComboBox* Box) const {
        QStringList out;
        for (int i = 0; i < Box->count(); ++i)
            out << Box->itemText(i);
        return out;
    }

    QTemporaryDir dir;
    QString file;
    TScriptedPrompts prompts;
    TScopedPrompts scope{prompts};
};

// Receives the addresses the dialog opens instead of a web browser.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Routes every https address that QDesktopServices is asked to open to the slot open. The slot
    // is looked up by name, which needs Q_OBJECT and the moc include at the end of the file. The
    // handler is removed again on destruction so that it does not outlive the test.
    TUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open"); }
    ~TUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    QList<QUrl> Opened;
public slots:
    void open(const QUrl& Url) { Opened << Url; }
};
} // namespace

TEST_F(MetaTagDialogTest, MissingOrEmptyCatalogueIsReported) {
    {
        // With no file there are no categories and no tag; this reports the first, "missing",
        // message.
        TMetaTagDialog dialog(nullptr, file);
        EXPECT_EQ(dialog.CategoryComboBox->count(), 0);
        EXPECT_TRUE(dialog.MetaTag.isEmpty());
    }
    // A file with no header gives no categories and is reported as damaged.
    write({QStringLiteral("# nur ein Kommentar"), QStringLiteral("name|a|b")});
    {
        TMetaTagDialog dialog(nullptr, file);
        EXPECT_EQ(dialog.CategoryComboBox->count(), 0);
    }
    // The first category, "Leer", is selected and has no entries, which gives the third message.
    write({QStringLiteral("[Leer]"), QStringLiteral("[Voll]"), QStringLiteral("name|a|b")});
    TMetaTagDialog dialog(nullptr, file);
    EXPECT_EQ(items(dialog.CategoryComboBox), QStringList({"Leer", "Voll"}));
    EXPECT_EQ(prompts.Messages(), QStringList({"Die Datei \"VellumixMetaTags.txt\" fehlt.",
                                               "Die Datei \"VellumixMetaTags.txt\" ist beschädigt.",
                                               "Die Datei \"VellumixMetaTags.txt\" ist beschädigt."}));
    // Every report is an error with only an OK button.
    for (const auto& asked : prompts.Asked) {
        EXPECT_EQ(asked.Type, mtError);
        EXPECT_EQ(asked.Buttons, TMsgDlgButtons(mbOK));
    }
}

TEST_F(MetaTagDialogTest, ChoosingBuildsTheTag) {
    write(catalogue);
    TMetaTagDialog dialog(nullptr, file);
    // The catalogue has no damaged line on the way to the first category, so nothing is asked.
    EXPECT_TRUE(prompts.Asked.isEmpty());
    EXPECT_EQ(items(dialog.NameComboBox), QStringList({"Beschreibung \"description\"", "Robots \"robots\""}));
    // The first entry of the first category is chosen at once, and the tag is built with an empty
    // content.
    EXPECT_EQ(dialog.MetaTag, QStringLiteral("<meta name=\"description\" content=\"\">"));
    EXPECT_EQ(dialog.ValueComboBox->count(), 0);

    dialog.NameComboBox->setCurrentIndex(1);
    // The proposals are listed, but none is selected, so the value stays empty until one is
    // picked.
    EXPECT_EQ(items(dialog.ValueComboBox), QStringList({"index", "", " follow"}));
    EXPECT_TRUE(dialog.ValueComboBox->currentText().isEmpty());
    dialog.ValueComboBox->setCurrentIndex(0);
    dialog.LanguageComboBox->setCurrentIndex(dialog.LanguageComboBox->findText(QStringLiteral("de-CH")));
    EXPECT_EQ(dialog.MetaTag, QStringLiteral("<meta name=\"robots\" lang=\"de-CH\" content=\"index\">"));
    // Typing in the value box rebuilds the tag just as choosing a proposal does.
    dialog.ValueComboBox->setEditText(QStringLiteral("noindex, nofollow"));
    EXPECT_EQ(dialog.MetaTag,
              QStringLiteral("<meta name=\"robots\" lang=\"de-CH\" content=\"noindex, nofollow\">"));

    // Another entry empties value and language.
    dialog.NameComboBox->setCurrentIndex(0);
    EXPECT_TRUE(dialog.LanguageComboBox->currentText().isEmpty());
    EXPECT_EQ(dialog.MetaTag, QStringLiteral("<meta name=\"description\" content=\"\">"));

    // Another category; the damaged line is reported and the entries before it stay.
    dialog.CategoryComboBox->setCurrentIndex(3);
    EXPECT_EQ(items(dialog.NameComboBox), QStringList({"Gut \"good\""}));
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].startsWith(
        QStringLiteral("Die Datei \"VellumixMetaTags.txt\" ist beschädigt.")));
    // The report names the damaged line number.
    EXPECT_TRUE(prompts.Messages()[0].contains(QStringLiteral("13")));
    EXPECT_EQ(dialog.MetaTag, QStringLiteral("<meta name=\"good\" content=\"\">"));
}

TEST_F(MetaTagDialogTest, HelpOpensTheConfiguredPageAndEscapeCancels) {
    write(catalogue);
    TUrlCatcher catcher;
    {
        TMetaTagDialog dialog(nullptr, file);
        dialog.show();
        // Escape closes the dialog as rejected, without opening any address.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(catcher.Opened.isEmpty());
    }
    // The global setting is saved here and restored straight after the click, before any
    // expectation, so a failing check cannot leave it changed for later tests.
    const QString saved = HtmlSettings().MetaTagHelpUrl;
    HtmlSettings().MetaTagHelpUrl = QStringLiteral("https://example.org/meta.html");
    TMetaTagDialog dialog(nullptr, file);
    dialog.show();
    // Help opens the configured address through QDesktopServices, where the catcher receives it,
    // and closes the dialog as rejected.
    dialog.HelpBtn->click();
    HtmlSettings().MetaTagHelpUrl = saved;
    EXPECT_EQ(catcher.Opened, QList<QUrl>({QUrl(QStringLiteral("https://example.org/meta.html"))}));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

#include "MetaTags_test.moc"
