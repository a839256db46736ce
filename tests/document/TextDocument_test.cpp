// The two kinds of document agree: the plain buffer and the editor control's text give the same bytes,
// lines, offsets and change reports for the same edits.

#include "document/PlainDocument.h"
#include "support/VxTest.h"
#include "ui/SynEdit.h"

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

class TextDocumentTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            edit = std::make_unique<TSynEdit>();
            document = &edit->Document();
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
    EXPECT_EQ(document->Utf8Text(), GetParam() ? QByteArray("Anfang") : QByteArray("1An-fang2"))
        << "the plain buffer keeps no history";
}

INSTANTIATE_TEST_SUITE_P(Both, TextDocumentTest, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "EditorControl" : "PlainBuffer"; });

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
