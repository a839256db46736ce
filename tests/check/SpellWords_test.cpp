/*
 * Tests the spell checker's text side. A helper runs a text line by line through TSpellScanner and
 * renders each found word as "word@line:byte", so each table row compares one list of strings per
 * syntax. Further tests check DecodeEntities against the byte offset each decoded character came
 * from. They also check PageLanguage and DictionaryFor, which read the html element's language and
 * pick the nearest dictionary in a folder.
 */
#include "check/SpellWords.h"
#include "support/VxTest.h"
#include "view/highlighters/HighlighterSet.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The words of a text, line by line, as the spell checker reads them: "word@line:byte".
QStringList wordsOf(const TSynCustomHighlighter* Highlighter, const QByteArray& Text, bool Strings = false) {
    TSpellScanner scanner(Highlighter, Strings);
    // The state carries from one line into the next, so an attribute value, comment or script
    // opened on one line keeps its meaning on the next; it starts at 0 for each text.
    TSynRange state = 0;
    QStringList result;
    int line = 0;
    for (const QByteArray& l : Text.split('\n')) {
        std::vector<TSpellWord> words;
        scanner.ScanLine(l.constData(), int(l.size()), state, words);
        for (const TSpellWord& w : words) {
            // The range covers the word as it stands in the text, entities included.
            EXPECT_GT(w.Length, 0);
            // Start counts bytes of the raw line with entities still in place: "<p
            // class="Hinweis">" is 19 bytes and "Sch&ouml;ne " adds 12, so Mädchen starts at 31.
            result << QStringLiteral("%1@%2:%3").arg(w.Text).arg(line).arg(w.Start);
        }
        ++line;
    }
    return result;
}
} // namespace

TEST(SpellWords, NaturalLanguageOnlyOfEverySyntax) {
    THighlighterSet set;
    struct Case {
        const char* name;
        const TSynCustomHighlighter* highlighter;
        const char* text;
        QStringList words;
        bool strings = false;
    };
    const Case cases[] = {
        {"page text, entities, alt and title; no tag, attribute or other value",
         set.SynHtmlMulti,
         "<p class=\"Hinweis\">Sch&ouml;ne M&auml;dchen</p>\n<img alt=\"Ein Bild\" src=\"bild.png\" "
         "title='Gro&szlig;'>",
         {"Schöne@0:19", "Mädchen@0:31", "Ein@1:10", "Bild@1:14", "Groß@1:42"}},
        {"a value over two lines keeps its attribute",
         set.SynHtmlMulti,
         "<a title=\"erste\nzweite\" href=\"x\">",
         {"erste@0:10", "zweite@1:0"}},
        {"comments of a page and of its script, not the code",
         set.SynHtmlMulti,
         "<!-- Kommentar -->\n<script>var wort = \"Zeichen\"; // Erklärung\n</script>",
         {"Kommentar@0:5", "Erklärung@1:33"}},
        {"strings when asked for",
         set.SynJs,
         "var wort = \"Zeichen kette\"; /* Block */",
         {"Zeichen@0:12", "kette@0:20", "Block@0:31"},
         true},
        {"names of code, files, addresses and abbreviations are no words",
         set.SynCss,
         "/* fooBar datei.html a@b x_y HTML C3PO Wort */",
         {"Wort@0:39"}},
        {"plain text whole, entities as they stand",
         nullptr,
         "Grüße und &auml;rger, E-Mail",
         {"Grüße@0:0", "und@0:8", "auml@0:13", "rger@0:18", "E-Mail@0:24"}},
        {"text of an XML file, not its markup",
         set.SynXml,
         "<titel lang=\"de\">Haus &amp; Hof</titel>",
         {"Haus@0:17", "Hof@0:28"}},
    };
    // Positions are bytes of the line: "Grüße " is seven.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wordsOf(c.highlighter, QByteArray(c.text), c.strings), c.words);
    }
}

TEST(SpellWords, EntitiesAndTheirPlaces) {
    std::vector<int> offsets;
    EXPECT_EQ(DecodeEntities("a&auml;&#223;&#xE9;&nbsp;&unknown;&", &offsets),
              QString::fromUtf8("aäßé\u00A0&unknown;&"));
    // Every character starts where its entity starts.
    ASSERT_GE(offsets.size(), 5u);
    // &auml;, &#223; and &#xE9; are six bytes each, so the decoded ä, ß and é start at 1, 7 and
    // 13, and the no-break space from &nbsp; at 19.
    EXPECT_EQ((std::vector<int>(offsets.begin(), offsets.begin() + 5)), (std::vector<int>{0, 1, 7, 13, 19}));
    // The last entry, 35, is the input's length, one past the bare '&' at 34.
    EXPECT_EQ(offsets.back(), 35);
}

TEST(SpellWords, LanguageOfThePageAndItsDictionary) {
    EXPECT_EQ(PageLanguage("<!DOCTYPE html>\n<HTML Lang='en-GB'><body>"), "en-gb");
    EXPECT_EQ(PageLanguage("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"de_AT\">"), "de-at");
    // Only a lang or xml:lang on the html element counts; it is read without regard to case and
    // comes back lower-case with '_' turned into '-'.
    EXPECT_EQ(PageLanguage("<html><body lang=\"en\">"), "");
    EXPECT_EQ(PageLanguage("no page"), "");

    QTemporaryDir folder;
    for (const char* name : {"de_DE", "de_CH", "en_US", "fr_FR"})
        for (const char* ending : {".aff", ".dic"}) {
            // Empty .aff and .dic files are enough here, since only the file names are matched.
            QFile f(folder.filePath(QString::fromLatin1(name) + QString::fromLatin1(ending)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    const QStringList folders = {folder.path()};
    EXPECT_EQ(DictionaryFor("de", folders), "de_DE");
    EXPECT_EQ(DictionaryFor("de-ch", folders), "de_CH");
    EXPECT_EQ(DictionaryFor("de-at", folders), "de_DE"); // no Austrian one here: the usual German
    // Without an en_GB file the language part alone picks en_US, as fr-ca picks fr_FR; with no
    // file for the language at all the result is empty.
    EXPECT_EQ(DictionaryFor("en-gb", folders), "en_US");
    EXPECT_EQ(DictionaryFor("fr-ca", folders), "fr_FR");
    EXPECT_EQ(DictionaryFor("it", folders), "");
}
