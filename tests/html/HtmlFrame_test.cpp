/*
 * Checks the generator for HTML page skeletons in two ways: directly, through the free functions
 * DoctypeLine, MetaLineForKind and MetaTagForKind, and through THtmlFrameDialog, whose widgets are
 * set by hand before HtmlText() is read back. Output is split at CRLF so that it can be compared
 * line by line. The first test fixes the defaults the others build on: HTML kind, a transitional
 * doctype with its URL, the style and script metas present, an ISO-8859-1 charset and an empty
 * title. Clicking the kind radio rewrites the meta memo, and the dots button opens TMetaTagDialog,
 * which TModalDriver answers.
 */
#include "html/HtmlFrame.h"
#include "html/dlgHtmlFrame.h"
#include "html/dlgMetaTag.h"
#include "support/VxTest.h"
#include "tools/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {
// Splits only at CRLF, which is the separator HtmlText() uses. For example "a\r\nb" gives {"a",
// "b"}, and since the text has no CRLF after </html> there is no trailing empty element.
QStringList lines(const QString& Text) {
    return Text.split(QStringLiteral("\r\n"));
}

// The default doctype; it is also the first line the default dialog produces.
const QString transitionalWithUrl =
    QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                   "\"http://www.w3.org/TR/html4/loose.dtd\">");
// Expected for XHTML 1.1 even when the dialog asks for another doctype and no URL, because 1.1 has
// a single form.
const QString xhtml11 = QStringLiteral(
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">");
} // namespace

TEST(HtmlFrameDialog, DefaultsGiveTheTwelveLinesOfAnHtmlPage) {
    THtmlFrameDialog dialog;
    const QString text = dialog.HtmlText();
    // The charset meta comes before the style and script metas. The empty line between <body> and
    // </body> is where the caret is later placed.
    EXPECT_EQ(lines(text),
              QStringList({transitionalWithUrl, "<html>", "<head>",
                           "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">",
                           "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\">",
                           "<meta http-equiv=\"Content-Script-Type\" content=\"text/javascript\">",
                           "<title></title>", "</head>", "<body>", "", "</body>", "</html>"}));
    // 18 characters back from the end is the empty line inside the body.
    EXPECT_EQ(text.right(18), QStringLiteral("\r\n</body>\r\n</html>"));
}

TEST(HtmlFrameDialog, XhtmlOneOneIgnoresDoctypeAndUrlAndStartsWithTheXmlDeclaration) {
    THtmlFrameDialog dialog;
    // Button 1 of the kind group is XHTML; the meta lines below close with " />" once it is
    // chosen.
    dialog.HtmlRadioGroup->Button(1)->click();
    // Index 1 selects XHTML 1.1, which is why out[1] is the xhtml11 doctype and not a 1.0 one.
    dialog.XhtmlComboBox->setCurrentIndex(1);
    // This doctype choice and the URL box that follows are both set so that the test can show they
    // have no effect on 1.1.
    dialog.DoctypeRadioGroup->Button(2)->click();
    dialog.NoDoctypeUrlChkBox->setChecked(true);
    // Index 1 of the XML version box gives version="1.1" in the declaration on out[0].
    dialog.XmlVersionComboBox->setCurrentIndex(1);
    // The umlaut and the ampersand must appear in the title unescaped, as out[7] shows.
    dialog.TitleEdit->setText(QStringLiteral("Täglich & mehr"));
    const QStringList out = lines(dialog.HtmlText());
    // Thirteen lines: the XML declaration is put in front of the twelve default lines, so every
    // later line moves down by one.
    ASSERT_EQ(out.size(), 13);
    EXPECT_EQ(out[0], QStringLiteral("<?xml version=\"1.1\" encoding=\"ISO-8859-1\" ?>"));
    EXPECT_EQ(out[1], xhtml11);
    EXPECT_EQ(out[2], QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
    // out[4] rather than out[3], because of the declaration line; XHTML closes each generated meta
    // with " />".
    EXPECT_EQ(out[4], QStringLiteral(
                          "<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\" />"));
    EXPECT_EQ(out[6],
              QStringLiteral("<meta http-equiv=\"Content-Script-Type\" content=\"text/javascript\" />"));
    EXPECT_EQ(out[7], QStringLiteral("<title>Täglich & mehr</title>"));
}

// The rows show that the XHTML version is ignored for HTML (the V11 row still gives HTML 4.01).
// They also show that NoDoctypeUrl drops the URL only for HTML: XHTML rows keep their URL even
// when it is set.
TEST(HtmlFrame, DocumentTypeDeclarations) {
    const struct {
        THtmlKind kind;
        TXhtmlVersion version;
        TDoctype doctype;
        bool noUrl;
        const char* line;
    } rows[] = {
        {THtmlKind::Html, TXhtmlVersion::V11, TDoctype::Transitional, true,
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"},
        {THtmlKind::Html, TXhtmlVersion::V10, TDoctype::Frameset, false,
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" "
         "\"http://www.w3.org/TR/html4/frameset.dtd\">"},
        {THtmlKind::Html, TXhtmlVersion::V10, TDoctype::Strict, true,
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
        {THtmlKind::Html, TXhtmlVersion::V10, TDoctype::Strict, false,
         "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">"},
        {THtmlKind::Xhtml, TXhtmlVersion::V10, TDoctype::Transitional, true,
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"},
        {THtmlKind::Xhtml, TXhtmlVersion::V10, TDoctype::Frameset, false,
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Frameset//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-frameset.dtd\">"},
        {THtmlKind::Xhtml, TXhtmlVersion::V10, TDoctype::Strict, true,
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"},
    };
    // Each row fills a fresh THtmlFrameOptions, so any field not set here keeps its default value.
    for (const auto& r : rows) {
        THtmlFrameOptions o;
        o.Kind = r.kind;
        o.XhtmlVersion = r.version;
        o.Doctype = r.doctype;
        o.NoDoctypeUrl = r.noUrl;
        EXPECT_EQ(DoctypeLine(o), QString::fromUtf8(r.line));
    }
}

// Without the CSS and JS boxes only 10 fixed lines remain. The memo adds 3 more: its trailing "\n"
// gives no extra line, while the empty line and the leading blanks are kept. That makes 13.
TEST(HtmlFrameDialog, WithoutLanguageBoxesTheMemoLinesFollowTheContentTypeAsTheyStand) {
    THtmlFrameDialog dialog;
    dialog.CssChkBox->setChecked(false);
    dialog.JsChkBox->setChecked(false);
    dialog.MetaMemo->setPlainText(QStringLiteral("<meta name=\"a\" content=\"1\">\n\n  frei <b>Text\n"));
    const QStringList out = lines(dialog.HtmlText());
    ASSERT_EQ(out.size(), 13);
    EXPECT_EQ(out[3],
              QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=ISO-8859-1\">"));
    // The memo lines go straight after the content-type meta and are not changed, even the ones
    // that are not tags.
    EXPECT_EQ(out.mid(4, 3), QStringList({"<meta name=\"a\" content=\"1\">", "", "  frei <b>Text"}));
    // The title follows the memo lines, so it moves from index 6 to index 7.
    EXPECT_EQ(out[7], QStringLiteral("<title></title>"));
}

// Each row gives a line, the target kind and the result. For XHTML a trailing ">" or " >" becomes
// " />"; for HTML a trailing "/>" or " />" becomes ">".
TEST(HtmlFrame, MetaLinesForTheOtherKind) {
    const struct {
        const char* line;
        THtmlKind kind;
        const char* expected;
    } rows[] = {
        {"<meta name=\"a\">", THtmlKind::Xhtml, "<meta name=\"a\" />"},
        {"<meta name=\"a\" >", THtmlKind::Xhtml, "<meta name=\"a\" />"},
        {"<meta name=\"a\" />", THtmlKind::Html, "<meta name=\"a\">"},
        {"<br/>", THtmlKind::Html, "<br>"},
        // Already closed lines are not closed a second time.
        {"<br/>", THtmlKind::Xhtml, "<br/>"},
        // Lines that do not end in ">" never change.
        {"a > b, c", THtmlKind::Xhtml, "a > b, c"},
        {"a /> b", THtmlKind::Html, "a /> b"},
        {"", THtmlKind::Xhtml, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(MetaLineForKind(QString::fromUtf8(r.line), r.kind), QString::fromUtf8(r.expected))
            << r.line;
    // MetaTagForKind handles a single tag the same way; an empty content attribute is kept as it
    // is.
    EXPECT_EQ(MetaTagForKind(QStringLiteral("<meta name=\"x\" content=\"\">"), THtmlKind::Xhtml),
              QStringLiteral("<meta name=\"x\" content=\"\" />"));
}

// Free text and the empty line survive both rewrites unchanged, and only lines ending in ">" are
// touched.
TEST(HtmlFrameDialog, SwitchingTheKindRewritesTheMemoBothWays) {
    THtmlFrameDialog dialog;
    const QString html =
        QStringLiteral("<meta name=\"a\" content=\"1\">\nfrei\n\n<meta name=\"b\" content=\"2\" >");
    dialog.MetaMemo->setPlainText(html);
    dialog.HtmlRadioGroup->Button(1)->click();
    EXPECT_EQ(dialog.MetaMemo->toPlainText(),
              QStringLiteral("<meta name=\"a\" content=\"1\" />\nfrei\n\n<meta name=\"b\" content=\"2\" />"));
    dialog.HtmlRadioGroup->Button(1)->click(); // the chosen item again: nothing happens
    // Back to HTML, both tags end in plain ">". The second tag's original " >" is lost, because it
    // was turned into " />" on the way to XHTML.
    dialog.HtmlRadioGroup->Button(0)->click();
    EXPECT_EQ(dialog.MetaMemo->toPlainText(),
              QStringLiteral("<meta name=\"a\" content=\"1\">\nfrei\n\n<meta name=\"b\" content=\"2\">"));
}

TEST(HtmlFrameDialog, TheDotsButtonAddsTheChosenMetaTagClosedForXhtml) {
    THtmlFrameDialog dialog;
    dialog.MetaMemo->setPlainText(QStringLiteral("frei"));
    // XHTML is chosen before the meta dialog opens, so the tag it returns has to be converted to
    // the closed form.
    dialog.HtmlRadioGroup->Button(1)->click();
    QString chosen;
    // This callback runs while the meta dialog is modal. Setting the edit text rebuilds MetaTag,
    // which is then read before OK is clicked.
    TModalDriver driver([&](QDialog* D) {
        auto* meta = qobject_cast<TMetaTagDialog*>(D);
        ASSERT_NE(meta, nullptr);
        meta->ValueComboBox->setEditText(QStringLiteral("Eine Seite"));
        chosen = meta->MetaTag;
        meta->OkBtn->click();
    });
    dialog.AddMetaBtn->click();
    ASSERT_TRUE(driver.Ran());
    // The dialog always builds the HTML form, ending in ">"; the next check needs that ending to
    // derive the XHTML form.
    ASSERT_TRUE(chosen.endsWith(QStringLiteral(" content=\"Eine Seite\">"))) << chosen.toStdString();
    // chopped(1) drops the ">" and " />" is added, which is exactly the XHTML rewrite. The tag
    // goes on a new line after "frei".
    EXPECT_EQ(dialog.MetaLines(), QStringList({"frei", chosen.chopped(1) + QStringLiteral(" />")}));
    // Cancelled: nothing is added.
    TModalDriver cancel([](QDialog* D) { D->reject(); });
    // A second click with the rejecting driver in place must leave the memo at two lines.
    dialog.AddMetaBtn->click();
    EXPECT_EQ(dialog.MetaLines().size(), 2);
}
