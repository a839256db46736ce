// Long lines in the editor view: their runs of one style are cut into short pieces that alternate
// between the style and its twin, which looks the same, at places the text decides.

#include "support/VxTest.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <string>

namespace {
using Sci = QsciScintillaBase;

// The lengths of the runs of equal styles.
std::vector<int> runs(const std::string& Styles) {
    std::vector<int> lengths;
    for (std::size_t i = 0; i < Styles.size(); ++i) {
        if (i == 0 || Styles[i] != Styles[i - 1])
            lengths.push_back(1);
        else
            ++lengths.back();
    }
    return lengths;
}
} // namespace

TEST(CutStyleRuns, PiecesAreShortWholeCharactersOfTheSameStyleAndFollowTheText) {
    const std::string text =
        "Größe: 12,5 cm; " + std::string(100, 'x') + " <b>Straße</b> über\xF0\x9F\x98\x80!";
    std::string styles(text.size(), '\0');
    for (std::size_t i = text.size() / 2; i < text.size(); ++i)
        styles[i] = 3; // a second style from the middle on
    std::string cut = styles;
    CutStyleRuns(text.data(), cut.data(), qsizetype(cut.size()));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int style = static_cast<unsigned char>(cut[i]);
        ASSERT_EQ(style % TwinStyle, styles[i]) << i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
            ASSERT_EQ(cut[i], cut[i - 1]) << "a piece ends inside the character at " << i;
        }
    }
    for (int length : runs(cut))
        EXPECT_LE(length, MaxStyleRun + 3);
    const std::size_t number = text.find("12");
    EXPECT_EQ(cut.substr(0, number), std::string(number, '\0')) << "\"Größe: \" is one piece";
    EXPECT_NE(cut[number], cut[number - 1]) << "a piece begins with the word after blanks and punctuation";

    // The same words after an insertion at the front get the same pieces.
    const std::string longer = "neu " + text;
    std::string shifted(longer.size(), '\0');
    for (std::size_t i = 4 + text.size() / 2; i < longer.size(); ++i)
        shifted[i] = 3;
    CutStyleRuns(longer.data(), shifted.data(), qsizetype(shifted.size()));
    std::vector<int> before = runs(cut), after = runs(shifted.substr(4));
    EXPECT_EQ(after, before);
}

// A view without a lexer styles what it shows itself: a long line in pieces, the twin in the plain
// look.
TEST(SynEditLongLines, APlainLongLineIsStyledInPiecesThatLookAlike) {
    TSynEdit editor;
    editor.resize(600, 300);
    editor.show();
    QByteArray line;
    while (line.size() < 100000)
        line += "lorem ipsum dolor, sit amet; ";
    editor.Document().LoadUtf8(line + "\r\nkurz");
    editor.SendScintilla(Sci::SCI_COLOURISE, 0, -1);
    ASSERT_EQ(editor.SendScintilla(Sci::SCI_GETENDSTYLED), editor.Document().ByteLength());
    std::string styles;
    for (qint64 p = 0; p < line.size(); ++p)
        styles += char(editor.SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(p)));
    for (int length : runs(styles))
        ASSERT_LE(length, MaxStyleRun + 3);
    for (unsigned get : {Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::SCI_STYLEGETFORE, Sci::SCI_STYLEGETBACK,
                         Sci::SCI_STYLEGETWEIGHT, Sci::SCI_STYLEGETITALIC})
        EXPECT_EQ(editor.SendScintilla(get, TwinStyle), editor.SendScintilla(get, 0UL)) << get;
    char face[256] = {}, twinFace[256] = {};
    editor.SendScintilla(Sci::SCI_STYLEGETFONT, 0UL, static_cast<void*>(face));
    editor.SendScintilla(Sci::SCI_STYLEGETFONT, TwinStyle, static_cast<void*>(twinFace));
    EXPECT_STREQ(twinFace, face);
}
