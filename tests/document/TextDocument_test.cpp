// The kinds of document agree: the plain buffer and the editor control's text (with and without the
// control's style bytes) give the same bytes, lines, offsets and change reports for the same edits.

#include "document/PlainDocument.h"
#include "support/VxTest.h"
#include "ui/SynEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {
struct TReport {
    bool Inserted;
    qint64 Position, Length;
    QByteArray Text;
    int LinesAdded;
    QByteArray After;
    bool operator==(const TReport&) const = default;
};

void PrintTo(const TReport& R, std::ostream* Out) {
    *Out << (R.Inserted ? "insert " : "delete ") << R.Position << '+' << R.Length << " lines " << R.LinesAdded
         << " \"" << R.Text.toStdString() << "\" -> \"" << R.After.toStdString() << '"';
}

enum TKind { kControl, kControlWithoutStyles, kPlain };

class TextDocumentTest : public ::testing::TestWithParam<TKind> {
protected:
    void SetUp() override {
        if (GetParam() != kPlain) {
            edit = std::make_unique<TSynEdit>();
            document = &edit->Document();
            // Every text loaded counts as large: the control's document without styles.
            if (GetParam() == kControlWithoutStyles) edit->Document().SetStylelessFrom(0);
        } else {
            plain = std::make_unique<TPlainDocument>();
            document = plain.get();
        }
        QObject::connect(document, &TTextDocument::Changed, [this](const TTextChange& C) {
            reports.push_back(
                {C.Inserted, C.Position, C.Length, C.Text.toByteArray(), C.LinesAdded, document->Utf8Text()});
        });
        QObject::connect(document, &TTextDocument::ModifiedChanged,
                         [this](bool M) { modified.push_back(M); });
    }

    std::unique_ptr<TSynEdit> edit;
    std::unique_ptr<TPlainDocument> plain;
    TTextDocument* document = nullptr;
    std::vector<TReport> reports;
    std::vector<bool> modified;
};
} // namespace

TEST_P(TextDocumentTest, OffsetsCountUtf16CodeUnitsAndLineBreaksAsTheirCharacters) {
    // "ä" is two bytes and one code unit, the smiley four bytes and two code units.
    document->LoadText(QStringLiteral("aä\n\U0001F600b\rc"));
    EXPECT_EQ(document->Utf8Text(), QByteArray("a\xC3\xA4\r\n\xF0\x9F\x98\x80"
                                               "b\r\nc"));
    EXPECT_EQ(document->ByteLength(), 13);
    EXPECT_EQ(document->TextLength(), 10);
    EXPECT_EQ(document->LinesCount(), 3);
    struct Line {
        qint64 start, end;
        int offset;
        const char16_t* text;
    } lines[] = {{0, 3, 0, u"aä"}, {5, 10, 4, u"\U0001F600b"}, {12, 13, 9, u"c"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(document->LineStart(i), lines[i].start) << i;
        EXPECT_EQ(document->LineEnd(i), lines[i].end) << i;
        EXPECT_EQ(document->LineOffset(i), lines[i].offset) << i;
        EXPECT_EQ(document->Lines(i), QString::fromUtf16(lines[i].text)) << i;
        EXPECT_EQ(document->LineFromPosition(lines[i].start), i) << i;
        EXPECT_EQ(document->LineFromOffset(lines[i].offset), i) << i;
    }
    EXPECT_EQ(document->LineLength(1), 3);
    EXPECT_EQ(document->LineOffset(3), 10) << "past the last line: the text length";
    struct Offset {
        int offset;
        qint64 position;
    } offsets[] = {{0, 0}, {1, 1}, {2, 3}, {4, 5}, {6, 9}, {7, 10}, {9, 12}, {10, 13}, {99, 13}};
    for (const Offset& o : offsets) {
        EXPECT_EQ(document->PositionFromOffset(o.offset), o.position) << o.offset;
        if (o.offset <= 10) {
            EXPECT_EQ(document->OffsetFromPosition(o.position), o.offset) << o.offset;
        }
    }
    EXPECT_EQ(document->TextRange(2, 5), QStringLiteral("\r\n\U0001F600b"));
    EXPECT_EQ(document->ByteAt(1), 0xC3);
    EXPECT_EQ(document->ByteAt(13), -1);
    EXPECT_EQ(QByteArray(document->RangePointer(5, 4), 4), QByteArray("\xF0\x9F\x98\x80"));
}

TEST_P(TextDocumentTest, EveryChangeIsReportedOnceWithThePlaceItsBytesAndTheLinesItAdded) {
    document->LoadText(QStringLiteral("ab\r\ncd"));
    EXPECT_TRUE(reports.empty()) << "loading is no change";
    EXPECT_FALSE(document->Modified());
    document->ReplaceBytes(6, 6, "x\r\n");
    document->ReplaceBytes(0, 2, "Z");
    document->BeginUndoGroup();
    document->ReplaceBytes(3, 7, QByteArray());
    document->EndUndoGroup();
    const std::vector<TReport> expected = {
        {true, 6, 3, "x\r\n", 1, "ab\r\ncdx\r\n"},
        {false, 0, 2, "ab", 0, "\r\ncdx\r\n"}, // a replacement: first the deletion,
        {true, 0, 1, "Z", 0, "Z\r\ncdx\r\n"},  // then the insertion
        {false, 3, 4, "cdx\r", 0, "Z\r\n\n"},
    };
    EXPECT_EQ(reports, expected);
    EXPECT_TRUE(document->Modified());
    EXPECT_EQ(modified, std::vector<bool>{true});
    document->SetModified(false);
    EXPECT_FALSE(document->Modified());
    EXPECT_EQ(modified, (std::vector<bool>{true, false}));
}

TEST_P(TextDocumentTest, ChangesInOneGoAreReportedOnceWithWhereTheyBegin) {
    document->LoadText(QStringLiteral("one\r\ntwo\r\nthree"));
    std::vector<std::pair<qint64, int>> bulk;
    QObject::connect(document, &TTextDocument::BulkChanged, [&](qint64 First, int LinesAdded) {
        bulk.push_back({First, LinesAdded});
    });
    document->BeginBulkChange();
    document->ReplaceBytes(10, 15, "3\r\n4");
    document->ReplaceBytes(5, 8, "2");
    document->EndBulkChange();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(bulk, (std::vector<std::pair<qint64, int>>{{5, 1}}));
    EXPECT_EQ(document->Utf8Text(), QByteArray("one\r\n2\r\n3\r\n4"));
    document->BeginBulkChange();
    document->EndBulkChange();
    EXPECT_EQ(bulk.size(), 1u) << "nothing changed: nothing reported";
}

TEST_P(TextDocumentTest, LoadingInPiecesKeepsNulCharactersAndAFailedLoadLeavesNothing) {
    int loaded = 0;
    QObject::connect(document, &TTextDocument::Loaded, [&] { ++loaded; });
    EXPECT_TRUE(document->LoadUtf8(7, [](const TTextDocument::TUtf8Sink& Append) {
        Append("a\0b", 3);
        Append("\r\ncd", 4);
    }));
    EXPECT_EQ(document->Utf8Text(), QByteArray("a\0b\r\ncd", 7));
    EXPECT_EQ(document->TextLength(), 7);
    EXPECT_THROW(document->LoadUtf8(10,
                                    [](const TTextDocument::TUtf8Sink& Append) {
                                        Append("half", 4);
                                        throw std::runtime_error("read failed");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(document->ByteLength(), 0) << "never part of a text";
    EXPECT_EQ(document->LinesCount(), 1);
    EXPECT_EQ(loaded, 2);
    EXPECT_TRUE(reports.empty());
}

// On a line of many kilobytes conversions count from the last converted place instead of from the line's
// start; they must stay right whatever is edited before, at or after that place, undo included.
TEST_P(TextDocumentTest, OffsetsOnALongLineStayRightThroughEditsAroundTheLastPlaceAskedFor) {
    QByteArray line;
    for (int i = 0; line.size() < 40000; ++i)
        line += i % 3 ? QByteArray("wort ") : QByteArray("\xC3\xA4\xF0\x9F\x98\x80 "); // ä and a smiley
    document->LoadUtf8("kurz\r\n" + line + "\r\nende");
    // Offsets counted from the start, asked for first around the last place converted (where a stale
    // conversion would show), then at places all over the text.
    const qint64 place = 20010;
    const auto expectRight = [&](const char* Step) {
        const QByteArray text = document->Utf8Text();
        std::vector<std::pair<qint64, int>> near, far;
        int offset = 0;
        for (qint64 p = 0; p <= text.size(); ++p) {
            const auto byte = static_cast<unsigned char>(p < text.size() ? text[p] : 0);
            if ((byte & 0xC0) == 0x80) continue;
            if (qAbs(p - place) < 60)
                near.emplace_back(p, offset);
            else if (p % 997 == 0 || p + 40 > text.size())
                far.emplace_back(p, offset);
            offset += byte >= 0xF0 ? 2 : 1;
        }
        near.insert(near.end(), far.begin(), far.end());
        for (const auto& [p, o] : near) {
            ASSERT_EQ(document->OffsetFromPosition(p), o) << Step << ", position " << p;
            ASSERT_EQ(document->PositionFromOffset(o), p) << Step << ", offset " << o;
        }
        EXPECT_EQ(document->TextLength(), offset - 1) << Step;
    };
    expectRight("loaded");
    ASSERT_GT(document->OffsetFromPosition(place), 0);
    const struct {
        const char* Name;
        qint64 Start, End;
        QByteArray Text;
    } edits[] = {
        {"typed at the place", place, place, "x"},
        {"typed after it", place + 30, place + 30, "\xC3\xA4"},
        {"typed before it", place - 500, place - 500, "\xF0\x9F\x98\x80"},
        {"deleted before it", place - 900, place - 880, {}},
        {"deleted across it", place - 10, place + 15, {}},
        {"a line break before it", 12000, 12000, "\r\n"},
    };
    // Edits begin and end between characters.
    const auto boundary = [&](qint64 P) {
        while ((document->ByteAt(P) & 0xC0) == 0x80)
            ++P;
        return P;
    };
    for (const auto& e : edits) {
        document->OffsetFromPosition(place); // the place asked for last
        document->ReplaceBytes(boundary(e.Start), boundary(e.End), e.Text);
        expectRight(e.Name);
    }
    if (edit) {
        document->OffsetFromPosition(place);
        edit->undo();
        expectRight("undone");
    }
}

// Where a CR and an LF meet, an edit joins or parts a line break: both kinds count the lines it added
// as the editor control does.
TEST(TextDocuments, LinesAddedAgreeWhereCrAndLfJoinOrPart) {
    TSynEdit edit;
    TPlainDocument plain;
    const struct {
        const char* Name;
        qint64 Start, End;
        QByteArray Text;
    } edits[] = {
        {"LF after a lone CR", 5, 5, "\n"},  // "a\r\nb\r" + "\n" + "c..."
        {"x between CR and LF", 5, 5, "x"},  // parts the pair again
        {"x taken out again", 5, 6, {}},     // joins it
        {"CR of a pair taken", 1, 2, {}},    // a lone LF stays
        {"a CR before that LF", 1, 1, "\r"}, // a pair again
        {"a line break of each kind", 0, 0, "\r\n\r\n\r"},
        {"everything", 0, 99, "x\ry\n"},
    };
    for (TTextDocument* document : std::initializer_list<TTextDocument*>{&edit.Document(), &plain})
        document->LoadUtf8("a\r\nb\r\nc\nd");
    edit.Document().ReplaceBytes(5, 6, {}); // "a\r\nb\rc\nd" in the control: a lone CR
    plain.ReplaceBytes(5, 6, {});
    for (const auto& e : edits) {
        std::vector<int> added[2];
        int i = 0;
        for (TTextDocument* document : std::initializer_list<TTextDocument*>{&edit.Document(), &plain}) {
            QObject::connect(document, &TTextDocument::Changed, document,
                             [&added, i](const TTextChange& C) { added[i].push_back(C.LinesAdded); });
            document->ReplaceBytes(e.Start, qMin(e.End, document->ByteLength()), e.Text);
            QObject::disconnect(document, &TTextDocument::Changed, document, nullptr);
            ++i;
        }
        EXPECT_EQ(added[1], added[0]) << e.Name;
        EXPECT_EQ(plain.Utf8Text(), edit.Document().Utf8Text()) << e.Name;
        EXPECT_EQ(plain.LinesCount(), edit.Document().LinesCount()) << e.Name;
    }
}

TEST(TextDocuments, TextBecomesUtf8WithCrLfAsNormalizingAndConvertingWould) {
    const struct {
        QString Text;
        QByteArray Utf8;
    } cases[] = {
        {QStringLiteral("abcdefgh\tij"), "abcdefgh\tij"},
        {QStringLiteral("a\rb\nc\r\nd\n\re"), "a\r\nb\r\nc\r\nd\r\n\r\ne"},
        {QStringLiteral("Grüße 😀 €"), "Gr\xC3\xBC\xC3\x9F"
                                      "e \xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00), "?x?"},
        {QStringLiteral("12345678\r"), "12345678\r\n"},
        {QString(), QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TTextDocument::Utf8WithCrLf(c.Text), c.Utf8) << c.Text.toStdString();
        EXPECT_EQ(TTextDocument::Utf8WithCrLf(c.Text), TTextDocument::NormalizeLineBreaks(c.Text).toUtf8());
    }
}

TEST_P(TextDocumentTest, UndoTakesBackAWholeGroupWhereThereIsAHistory) {
    document->LoadText(QStringLiteral("Anfang"));
    document->BeginUndoGroup();
    document->ReplaceBytes(0, 0, "1");
    document->ReplaceBytes(7, 7, "2");
    document->EndUndoGroup();
    // The copy of the text is whole also while the editor's buffer has its gap in the middle.
    document->ReplaceBytes(3, 3, "-");
    EXPECT_EQ(document->Utf8Text(), "1An-fang2");
    char piece[5];
    document->CopyUtf8Range(2, 5, piece);
    EXPECT_EQ(QByteArray(piece, 5), "n-fan");
    document->Undo();
    document->Undo();
    EXPECT_EQ(document->Utf8Text(), edit ? QByteArray("Anfang") : QByteArray("1An-fang2"))
        << "the plain buffer keeps no history";
}

std::string kindName(const ::testing::TestParamInfo<TKind>& Info) {
    switch (Info.param) {
    case kControl:
        return "EditorControl";
    case kControlWithoutStyles:
        return "EditorControlWithoutStyles";
    default:
        return "PlainBuffer";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextDocumentTest, ::testing::Values(kControl, kControlWithoutStyles, kPlain),
                         kindName);

TEST(PlainView, CaretAndSelectionFollowTheEditsOfOthersAndNeverSplitALineBreak) {
    TPlainDocument document(QStringLiteral("eins\nzwei\ndrei"));
    TPlainView view(document);
    view.SetSelection(6, 4);
    EXPECT_EQ(view.SelText(), QStringLiteral("zwei"));
    document.ReplaceBytes(0, 4, "1"); // before the selection: it moves back
    EXPECT_EQ(view.SelText(), QStringLiteral("zwei"));
    document.ReplaceBytes(4, 4, "ZZ"); // inside it: the selection grows
    EXPECT_EQ(view.SelText(), QStringLiteral("zZZwei"));
    document.ReplaceBytes(2, 6, QByteArray()); // over its start: it starts where the deletion was
    EXPECT_EQ(view.SelStart(), 2);
    EXPECT_EQ(view.SelText(), QStringLiteral("wei"));
    view.SetSelStart(1);
    EXPECT_EQ(view.SelStart(), 1);
    view.SetSelStart(100);
    EXPECT_EQ(view.SelStart(), document.TextLength());
    // "1\rwei\r\ndrei": a lone CR ends a line as well.
    view.SetCaretPosition(6); // between CR and LF
    EXPECT_EQ(view.CaretPosition(), 5);
    EXPECT_EQ(view.CaretLine(), 1);
    EXPECT_EQ(view.CaretCol(), 3);
    document.LoadText(QStringLiteral("neu"));
    EXPECT_EQ(view.SelStart(), 0);
    EXPECT_EQ(view.SelLength(), 0);
    // A view that is gone no longer follows the document it showed.
    {
        TPlainView gone(document);
        gone.SetSelStart(2);
    }
    document.ReplaceBytes(0, 0, "x");
    document.Clear();
    EXPECT_EQ(view.SelStart(), 0);
}

// A large text that will not be highlighted lies in a document of the control without style bytes; it
// keeps the settings the control holds per document, so typing into it works as in any other.
TEST(EditorControlDocument, ALargeTextWithoutHighlightingHasNoStylesAndTheSameSettings) {
    using Sci = QsciScintillaBase;
    TSynEdit edit;
    TScintillaDocument& document = edit.Document();
    document.SetStylelessFrom(200);
    edit.setTabWidth(3);
    edit.setIndentationsUseTabs(false);
    const QByteArray large = QByteArray("Grüße\r\n").repeated(40);
    const struct {
        const char* Name;
        bool Highlighting;
        QByteArray Text;
        bool Styled;
    } cases[] = {
        {"small", false, "Grüße", true},
        {"large", false, large, false},
        {"large again", false, large + "x", false},
        {"large, highlighted", true, large, true},
        {"large, no longer highlighted", false, large, false},
        {"empty", false, {}, true},
        // Too long to be measured anew at each key without styles: at the start, later in the text.
        {"a long line first", false, QByteArray(70000, 'a') + "\r\n" + large, true},
        {"a long line last", false, large + QByteArray(70000, 'a'), true},
        {"long lines only just short enough", false, large + QByteArray(65535, 'a') + "\r\n" + large, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        document.ExpectHighlighting(c.Highlighting);
        document.LoadUtf8(c.Text);
        EXPECT_EQ(document.Styled(), c.Styled);
        EXPECT_EQ(edit.SendScintilla(Sci::SCI_GETDOCUMENTOPTIONS) & Sci::SC_DOCUMENTOPTION_STYLES_NONE,
                  c.Styled ? 0 : Sci::SC_DOCUMENTOPTION_STYLES_NONE);
        EXPECT_EQ(document.Utf8Text(), c.Text);
        EXPECT_EQ(edit.SendScintilla(Sci::SCI_GETCODEPAGE), Sci::SC_CP_UTF8);
        EXPECT_EQ(edit.SendScintilla(Sci::SCI_GETEOLMODE), Sci::SC_EOL_CRLF);
        EXPECT_EQ(edit.SendScintilla(Sci::SCI_GETTABWIDTH), 3);
        edit.SetCaretPosition(document.ByteLength());
        QKeyEvent umlaut(QEvent::KeyPress, Qt::Key_Adiaeresis, Qt::NoModifier, QStringLiteral("ä"));
        QApplication::sendEvent(&edit, &umlaut);
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Tab);
        const QByteArray typed = c.Text + "\xC3\xA4\r\n   ";
        EXPECT_EQ(document.Utf8Text(), typed);
        EXPECT_EQ(document.TextLength(), QString::fromUtf8(typed).size());
        EXPECT_TRUE(document.Modified());
        EXPECT_TRUE(document.CanUndo());
        while (document.CanUndo())
            document.Undo();
        EXPECT_EQ(document.Utf8Text(), c.Text);
    }
}

// Highlighting a text kept without styles loads it again with them where no undo history is lost.
TEST(EditorControlDocument, HighlightingLaterGivesStylesOnlyWhereNoUndoHistoryIsLost) {
    TSynEdit edit;
    TScintillaDocument& document = edit.Document();
    document.SetStylelessFrom(10);
    document.LoadUtf8(QByteArray("eine Zeile\r\nzwei"));
    ASSERT_FALSE(document.Styled());
    document.ExpectHighlighting(true);
    EXPECT_TRUE(document.Styled());
    EXPECT_EQ(document.Utf8Text(), "eine Zeile\r\nzwei");
    EXPECT_FALSE(document.Modified());

    for (const bool undone : {false, true}) {
        SCOPED_TRACE(undone);
        document.ExpectHighlighting(false);
        document.LoadUtf8(QByteArray("eine Zeile\r\nzwei"));
        document.ReplaceBytes(0, 0, "x");
        if (undone) document.Undo(); // a step to redo is history too
        document.ExpectHighlighting(true);
        EXPECT_FALSE(document.Styled()) << "the undo history stays";
        EXPECT_TRUE(undone ? document.CanRedo() : document.CanUndo());
        EXPECT_EQ(document.Utf8Text(), undone ? "eine Zeile\r\nzwei" : "xeine Zeile\r\nzwei");
    }
}

// Room for a large text is made on another thread; a load takes it, and room no load takes is given
// back (the sanitizer runs see a leak or a use after free).
TEST(EditorControlDocument, RoomMadeAheadIsTakenByTheLoadOrGivenBack) {
    const QByteArray text = QByteArray("abc\r\n").repeated(100000);
    const auto ready = [](TTextDocument& Document) {
        QElapsedTimer clock;
        clock.start();
        while (!Document.StorageReady(10))
            if (clock.elapsed() > 30000) return false;
        return true;
    };
    {
        TSynEdit edit;
        TScintillaDocument& document = edit.Document();
        document.SetStylelessFrom(1000);
        document.PrepareStorage(text.size());
        ASSERT_TRUE(ready(document));
        document.LoadUtf8(text);
        EXPECT_FALSE(document.Styled());
        EXPECT_EQ(document.Utf8Text(), text);
        EXPECT_EQ(document.LinesCount(), 100001);
        // Prepared again and dropped; prepared and left for the editor's end.
        document.PrepareStorage(text.size());
        document.DropStorage();
        document.PrepareStorage(text.size());
        EXPECT_EQ(document.Utf8Text(), text);
        // A small text is loaded with styles; the room goes back.
        document.LoadUtf8(QByteArray("klein"));
        EXPECT_TRUE(document.Styled());
        document.PrepareStorage(text.size());
    }
    TSynEdit edit;
    edit.Document().SetStylelessFrom(1000);
    edit.Document().ExpectHighlighting(true);
    edit.Document().PrepareStorage(text.size());
    EXPECT_TRUE(edit.Document().StorageReady(0))
        << "a text to be highlighted needs the control's own document";
    edit.Document().LoadUtf8(text);
    EXPECT_TRUE(edit.Document().Styled());
}
