// The whole program through its real window: typed keys, menu shortcuts, dialogs answered with keys,
// and the bytes that end up on disk.

#include "e2e/EndToEnd.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

namespace {

// A document in UTF-8 with Unix line breaks and characters beyond ASCII: whatever the test types, the
// rest of the file must come back exactly so.
const QByteArray sampleText = "eins zwei drei zwei\n\xC3\xBC"
                              "ber Stra\xC3\x9F"
                              "e\nzwei Ende\n";

// Where the ink of each text line of the editor ends, in pixels from the window's left edge, read
// from the screen: the text area is the white paper right of the grey gutter, below the menu bar; a
// line is a band of rows with dark pixels on it (text and the line-end marks; the caret line's light
// yellow is no ink).
QList<int> inkEnds(const QImage& Window) {
    const auto paper = [&](int X, int Y) {
        const QRgb c = Window.pixel(X, Y);
        return c == qRgb(255, 255, 255) || c == qRgb(255, 255, 185);
    };
    const auto ink = [&](int X, int Y) { return qGray(Window.pixel(X, Y)) < 100; };
    int left = 0;
    while (left < Window.width() / 2 && !paper(left, Window.height() / 2))
        ++left;
    int top = 0;
    while (top < Window.height() / 2 && !paper(left + 2, top))
        ++top;
    QList<int> ends;
    bool inLine = false;
    for (int y = top; y < Window.height() / 2; ++y) {
        int end = -1;
        for (int x = left; x < Window.width() - 30; ++x)
            if (ink(x, y)) end = x;
        if (end >= 0 && !inLine) ends << end;
        if (end >= 0) ends.last() = qMax(ends.last(), end);
        inLine = end >= 0;
    }
    return ends;
}

TEST_F(EndToEnd, TypedTextIsSavedWithCtrlSInTheFilesOwnEncodingAndLineBreaks) {
    startOn(QStringLiteral("brief.txt"), sampleText);
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("Hallo ")));
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^brief\\.txt\\* - Vellumix")))
        << "a change shows in the title";
    // A typed line break at the end is written in the file's own style.
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+End")}));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("neu")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("z")));
    saveAndExpect("Hallo " + sampleText + "neu\nz");
}

// "keine Syntax" after a highlighted page: the lines drawn before take the editor's fixed-width font
// again, so ten i end where ten m end.
TEST_F(EndToEnd, KeineSyntaxDrawsTheWholePageInTheFixedWidthFont) {
    startOn(QStringLiteral("breite.html"), "<b>iiiiiiiiii</b>\n<b>mmmmmmmmmm</b>\n");
    // Ansicht, its fourteenth entry: "keine Syntax", after the thirteen view commands and settings.
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+a")}));
    ASSERT_TRUE(
        FApp.Keys(FApp.MainWindow, QStringList(13, QStringLiteral("Down")) << QStringLiteral("Return")));
    // The tags lose their blue at once; the width is what counts.
    const auto blue = [](const QImage& Picture) {
        for (int y = 0; y < Picture.height(); ++y)
            for (int x = 0; x < Picture.width(); ++x)
                if (qBlue(Picture.pixel(x, y)) > qRed(Picture.pixel(x, y)) + 100) return true;
        return false;
    };
    QList<int> ends;
    EXPECT_TRUE(WaitUntil([&] {
        const QImage shown = TVellumixInstance::GrabStable(FApp.MainWindow);
        ends = inkEnds(shown);
        return !blue(shown) && ends.size() == 2 && qAbs(ends[0] - ends[1]) <= 1;
    })) << ends.size()
        << " lines, ending at " << (ends.isEmpty() ? -1 : ends[0]) << " and "
        << (ends.size() < 2 ? -1 : ends[1]);
}

// "Sonderzeichen" (F4) names the file's own line breaks, and follows the choice in Datei > Zeilenumbruch.
TEST_F(EndToEnd, LineEndMarksNameTheDocumentsLineBreaks) {
    startOn(QStringLiteral("marken.txt"), "x\nx\n");
    const QList<int> plain = inkEnds(TVellumixInstance::GrabStable(FApp.MainWindow));
    ASSERT_EQ(plain.size(), 2);
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("F4")}));
    QList<int> unix;
    ASSERT_TRUE(WaitUntil([&] {
        unix = inkEnds(TVellumixInstance::GrabStable(FApp.MainWindow));
        return unix.size() == 2 && unix[1] > plain[1] + 5;
    })) << "the marks show";
    // Datei > Zeilenumbruch (its eighth entry) > "DOS (CR + LF)": a mark more at every line end.
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+d")}));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, QStringList(7, QStringLiteral("Down"))
                                               << QStringLiteral("Right") << QStringLiteral("Return")));
    QList<int> dos;
    EXPECT_TRUE(WaitUntil([&] {
        dos = inkEnds(TVellumixInstance::GrabStable(FApp.MainWindow));
        return dos.size() == 2 && dos[1] > unix[1] + 5;
    })) << "LF ends at "
        << unix[1] << ", CR LF at " << (dos.size() < 2 ? -1 : dos[1]);
}

TEST_F(EndToEnd, MissingFileOnTheCommandLineIsCreatedOnTheFirstSave) {
    FFile = FApp.DocumentPath(QStringLiteral("neu.html"));
    ASSERT_TRUE(FApp.Start({FFile})) << FApp.Error().toStdString();
    // "... konnte nicht gefunden werden! Speichern um die Datei zu erzeugen!"
    const QString notice = FApp.WaitForWindow(QStringLiteral("^Warnung$"));
    ASSERT_FALSE(notice.isEmpty()) << "a missing file is announced";
    ASSERT_TRUE(FApp.Keys(notice, {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^neu\\.html - Vellumix")));
    ASSERT_FALSE(QFile::exists(FFile));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("<p>")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("Return")}));
    // A new document gets DOS line breaks and code page 1252; the shipped script closes the HTML tag
    // when its ">" is typed, and Return splits the pair.
    saveAndExpect("<p>\r\n</p>");
}

TEST_F(EndToEnd, ShippedScriptClosesTypedTagsOnlyInThePagesOwnText) {
    startOn(QStringLiteral("seite.html"), "");
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("<script>if (a<b && c>d) x();")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+End"), QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("<!-- Kommentar <b> -->")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("<p class=\"x\">")));
    saveAndExpect("<script>if (a<b && c>d) x();</script>\r\n<!-- Kommentar <b> -->\r\n<p class=\"x\"></p>");
}

TEST_F(EndToEnd, SearchDialogFindsTheWordAndF3FindsTheNext) {
    startOn(QStringLiteral("suche.txt"), sampleText);
    const QString dialog = openDialog({QStringLiteral("ctrl+f")}, QStringLiteral("^Suchen"));
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+F opens the search dialog";
    ASSERT_TRUE(enter(dialog, QStringLiteral("zwei")));
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.WaitForWindowGone(QStringLiteral("^Suchen")));
    // The found word is selected: typing replaces it. F3 selects the next one.
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("ZWEI")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("F3")}));
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("2")));
    QByteArray expected = sampleText;
    expected.replace(5, 4, "ZWEI").replace(15, 4, "2");
    saveAndExpect(expected);
}

TEST_F(EndToEnd, ReplaceAllWithCtrlRReportsTheCountAndChangesEveryOccurrence) {
    startOn(QStringLiteral("ersetzen.txt"), sampleText);
    const QString dialog = openDialog({QStringLiteral("ctrl+r")}, QStringLiteral("^Suchen"));
    ASSERT_FALSE(dialog.isEmpty()) << "Ctrl+R opens the dialog on its replace page";
    ASSERT_TRUE(enter(dialog, QStringLiteral("zwei")));
    // Past the escape button beside the search text to the replacement text.
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("Tab"), QStringLiteral("Tab")}));
    ASSERT_TRUE(enter(dialog, QStringLiteral("2")));
    ASSERT_TRUE(FApp.Keys(dialog, {QStringLiteral("alt+a")})) << "\"&Alle erstezen\"";
    const QString report = FApp.WaitForWindow(QStringLiteral("^Informationen$"));
    ASSERT_FALSE(report.isEmpty()) << "the count is reported";
    ASSERT_TRUE(FApp.Keys(report, {QStringLiteral("Return")}));
    ASSERT_TRUE(FApp.WaitForWindowGone(QStringLiteral("^Informationen$")));
    QByteArray expected = sampleText;
    expected.replace("zwei", "2");
    saveAndExpect(expected);
}

TEST_F(EndToEnd, MenuOpenedWithTheMouseAndClosedWithOneEscapeGivesTheKeysBackToTheEditor) {
    startOn(QStringLiteral("menue.txt"), sampleText);
    // "Datei", the first title of the menu bar, clicked with the mouse.
    const QStringList before = FApp.Windows(QStringLiteral(".*"));
    ASSERT_TRUE(TVellumixInstance::Click(FApp.MainWindow, 20, 10));
    const QString menu = FApp.WaitForWindow(QStringLiteral(".*"), before);
    ASSERT_FALSE(menu.isEmpty()) << "the menu opens";
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("Escape")}));
    ASSERT_TRUE(WaitUntil([&] { return !FApp.Windows(QStringLiteral(".*")).contains(menu); }));
    // Typing and Strg+Z reach the editor at once.
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("x")));
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("^menue\\.txt\\* - Vellumix"))) << "the letter was typed";
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("ctrl+z")}));
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^menue\\.txt - Vellumix"))) << "Strg+Z took it back";
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("y")));
    saveAndExpect("y" + sampleText);
}

TEST_F(EndToEnd, CharacterMapInsertsTheNamedEntityWithEnter) {
    startOn(QStringLiteral("seite.html"), "<p></p>\n");
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow,
                          {QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right")}));
    const QString charMap = openDialog({QStringLiteral("ctrl+e")}, QStringLiteral("^Zeichentabelle"));
    ASSERT_FALSE(charMap.isEmpty()) << "Ctrl+E shows the character map";
    // From the first character of the grid to U+00E9 with the arrow keys, then Enter inserts it.
    ASSERT_TRUE(FApp.Keys(charMap, {QStringLiteral("ctrl+Home")}));
    ASSERT_TRUE(FApp.Keys(charMap, QStringList(0xE9, QStringLiteral("Right"))));
    ASSERT_TRUE(FApp.Keys(charMap, {QStringLiteral("Return")}));
    EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^seite\\.html\\* - Vellumix")));
    saveAndExpect("<p>&eacute;</p>\n");
}

// Closing a changed document asks "Änderungen speichern?"; each answer given with its key.
struct RCloseCase {
    const char* name;
    QStringList keys;
    bool saved;
    bool ends;
};

void PrintTo(const RCloseCase& Case, std::ostream* Os) {
    *Os << Case.name;
}

class CloseQuestion : public EndToEnd, public ::testing::WithParamInterface<RCloseCase> {};

TEST_P(CloseQuestion, AnswerDecidesWhetherTheFileIsSavedAndTheProgramEnds) {
    const RCloseCase& c = GetParam();
    startOn(QStringLiteral("schliessen.txt"), sampleText);
    ASSERT_TRUE(FApp.Type(FApp.MainWindow, QStringLiteral("x")));
    ASSERT_TRUE(FApp.WaitForTitle(QStringLiteral("\\* - Vellumix")));
    ASSERT_TRUE(FApp.Keys(FApp.MainWindow, {QStringLiteral("alt+F4")}));
    const QString question = FApp.WaitForWindow(QStringLiteral("^Warnung$"));
    ASSERT_FALSE(question.isEmpty()) << "closing a changed document asks first";
    ASSERT_TRUE(FApp.Keys(question, c.keys));
    if (c.ends) {
        EXPECT_EQ(FApp.WaitForExit(), 0);
    } else {
        ASSERT_TRUE(FApp.WaitForWindowGone(QStringLiteral("^Warnung$")));
        EXPECT_TRUE(FApp.Running()) << "cancel keeps the window open";
        EXPECT_TRUE(FApp.WaitForTitle(QStringLiteral("^schliessen\\.txt\\* - Vellumix")));
    }
    EXPECT_EQ(ReadFileBytes(FFile), c.saved ? "x" + sampleText : sampleText);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseQuestion,
                         ::testing::Values(RCloseCase{"Ja", {QStringLiteral("alt+j")}, true, true},
                                           RCloseCase{"Nein", {QStringLiteral("alt+n")}, false, true},
                                           RCloseCase{"Abbrechen", {QStringLiteral("Escape")}, false, false}),
                         [](const auto& Info) { return std::string(Info.param.name); });

} // namespace
