// The view manager inside the main window: its menu entries, the syntax list at start-up, and the
// editor's look under every highlighter.

#include "io/uIO.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "ui/Prompts.h"
#include "view/SynLexerAdapter.h"
#include "view/uViewManager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using Sci = QsciScintillaBase;

class MainWindowViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        scope = std::make_unique<TScopedPrompts>(prompts);
        form = std::make_unique<TMainForm>(share);
        // Nothing leaves the test: new windows and desktop programs are recorded.
        form->OpenNewInstance = [this](const QString& FileName) { newInstances << FileName; };
        form->OpenWithDesktop = [this](const QUrl& Url) { desktop << Url; };
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        scope.reset();
    }

    TShare share;
    TScriptedPrompts prompts;
    std::unique_ptr<TScopedPrompts> scope;
    std::unique_ptr<TMainForm> form;
    QStringList newInstances;
    QList<QUrl> desktop;
};

// A document in a folder of its own, beside a style sheet and a picture; the current folder elsewhere.
class OpenSelectionTest : public MainWindowViewTest {
protected:
    void SetUp() override {
        MainWindowViewTest::SetUp();
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("docs"));
        QDir(root.path()).mkpath(QStringLiteral("work"));
        write(
            QStringLiteral("docs/index.html"),
            "<link href=\"style.css\">\n<img src=\"bild.png\">\nerstes Wort\nsiehe www.example.org jetzt\n");
        write(QStringLiteral("docs/style.css"), "p {}\n");
        write(QStringLiteral("docs/bild.png"), "");
        previous = QDir::currentPath();
        QDir::setCurrent(root.filePath(QStringLiteral("work")));
        form->IO()->OpenFile(root.filePath(QStringLiteral("docs/index.html")));
    }
    void TearDown() override {
        QDir::setCurrent(previous);
        MainWindowViewTest::TearDown();
    }
    void write(const QString& Name, const QByteArray& Bytes) {
        QFile file(root.filePath(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
    }
    // Caret into line Line, just after the first occurrence of After.
    void caretAfter(int Line, const QString& After) {
        TSynEdit* editor = form->SynEdit;
        editor->SetSelStart(editor->Document().LineOffset(Line) +
                            int(editor->Document().Lines(Line).indexOf(After)) + int(After.size()));
    }

    QTemporaryDir root;
    QString previous;
};
} // namespace

TEST_F(MainWindowViewTest, HighlighterArgumentShowsTheSyntaxListUnnamed) {
    form->OpenCommandLine({QStringLiteral("*highlighter*")});
    TSynEdit* editor = form->SynEdit;
    EXPECT_EQ(editor->Document().LinesCount(), 20);
    EXPECT_EQ(editor->Document().Lines(0), QStringLiteral("verfügbare Highlighter"));
    EXPECT_EQ(editor->Document().Lines(3), QStringLiteral("* SynNon (.txt, .log)"));
    EXPECT_EQ(editor->Document().Lines(19), QStringLiteral("* SynJsErbMulti (.js.erb)"));
    EXPECT_TRUE(share.FileName().isEmpty());
    EXPECT_FALSE(editor->Document().Modified());
}

TEST_F(MainWindowViewTest, HighlighterArgumentCountsLetterCase) {
    form->OpenCommandLine({QStringLiteral("*HIGHLIGHTER*")});
    EXPECT_NE(form->SynEdit->Document().Lines(0), QStringLiteral("verfügbare Highlighter"));
}

TEST_F(MainWindowViewTest, ViewMenuEntriesReachTheViewManager) {
    TViewManager* view = form->ViewManager();
    ASSERT_NE(view, nullptr);
    form->MenuItem(QStringLiteral("IncFontMenu"))->trigger();
    EXPECT_EQ(view->FontSize(), 12);
    form->MenuItem(QStringLiteral("DecFontMenu"))->trigger();
    form->MenuItem(QStringLiteral("DecFontMenu"))->trigger();
    EXPECT_EQ(view->FontSize(), 8);
    form->MenuItem(QStringLiteral("NormalFontMenu"))->trigger();
    EXPECT_EQ(view->FontSize(), 10);

    QAction* wrap = form->MenuItem(QStringLiteral("WordWrapMenu"));
    EXPECT_FALSE(wrap->isChecked());
    wrap->trigger();
    EXPECT_TRUE(wrap->isChecked());
    EXPECT_EQ(form->SynEdit->wrapMode(), QsciScintilla::WrapWord);
    wrap->trigger();
    EXPECT_FALSE(wrap->isChecked());
    EXPECT_EQ(form->SynEdit->wrapMode(), QsciScintilla::WrapNone);

    QAction* special = form->MenuItem(QStringLiteral("ShowSpecialCharsMenu"));
    special->trigger();
    EXPECT_TRUE(special->isChecked());
    EXPECT_TRUE(form->SynEdit->LineEndsVisible());

    // Scripts find the syntax entries by name; a click selects the syntax.
    form->MenuItem(QStringLiteral("SynRubyMenu"))->trigger();
    EXPECT_EQ(view->SyntaxName(), QStringLiteral("SynRuby"));
    share.SetFileName(QStringLiteral("/tmp/seite.php"));
    EXPECT_EQ(view->SyntaxName(), QStringLiteral("SynHtmlMulti"));
    EXPECT_TRUE(form->MenuItem(QStringLiteral("SynHtmlMultiMenu"))->isChecked());
}

TEST_F(MainWindowViewTest, EditorFontAndColoursSurviveEveryHighlighter) {
    TSynEdit* editor = form->SynEdit;
    char face[64] = {};
    editor->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void*>(face));
    const QByteArray family = face;
    const long gutterSize = editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER);
    ASSERT_GT(gutterSize, 0); // a size in points, or the line numbers would not show
    for (QAction* item : form->MenuItem(QStringLiteral("ViewMenu"))->menu()->actions()) {
        if (!item->objectName().startsWith(QLatin1String("Syn"))) continue;
        SCOPED_TRACE(item->objectName().toStdString());
        item->trigger();
        std::fill(std::begin(face), std::end(face), '\0');
        editor->SendScintilla(Sci::SCI_STYLEGETFONT, 0, static_cast<void*>(face));
        EXPECT_EQ(QByteArray(face), family);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZE, 0), 10);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETBACK, 0), 0xFFFFFF);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_GETCARETLINEBACK), 0xB9FFFF);
        EXPECT_EQ(editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Sci::STYLE_LINENUMBER), gutterSize);
    }
}

// Text styled by a highlighter keeps its style numbers when the highlighter goes: "keine Syntax" must
// draw every one of them in the editor's own font and colours, whether the entry was chosen or a save
// under a .txt name chose it.
TEST_F(MainWindowViewTest, KeineSyntaxDrawsTheStyledTextInTheEditorsFontAndColours) {
    TSynEdit* editor = form->SynEdit;
    // The look of one style: font, size, weight, slant, underline, colours.
    const auto lookOf = [&](int Style) {
        char face[256] = {};
        editor->SendScintilla(Sci::SCI_STYLEGETFONT, Style, static_cast<void*>(face));
        return QStringList{QString::fromLatin1(face),
                           QString::number(editor->SendScintilla(Sci::SCI_STYLEGETSIZEFRACTIONAL, Style)),
                           QString::number(editor->SendScintilla(Sci::SCI_STYLEGETWEIGHT, Style)),
                           QString::number(editor->SendScintilla(Sci::SCI_STYLEGETITALIC, Style)),
                           QString::number(editor->SendScintilla(Sci::SCI_STYLEGETUNDERLINE, Style)),
                           QString::number(editor->SendScintilla(Sci::SCI_STYLEGETFORE, Style)),
                           QString::number(editor->SendScintilla(Sci::SCI_STYLEGETBACK, Style))};
    };
    const QStringList plain = lookOf(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray html = "<!-- Kommentar -->\n<p class=\"a\">Text &amp; mehr</p>\n"
                            "<script>var x = 'y'; // Ende\n</script>\n<style>p { color: red; }</style>\n";

    const auto styledThenPlain = [&](const QString& Name, const std::function<void()>& ChoosePlain) {
        QFile file(dir.filePath(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(html) == html.size());
        file.close();
        form->IO()->OpenFile(file.fileName());
        ASSERT_EQ(form->ViewManager()->SyntaxName(), QStringLiteral("SynHtmlMulti"));
        form->ViewManager()->Lexer()->StyleTo(editor->Document().ByteLength());
        QSet<int> used;
        for (qint64 p = 0; p < editor->Document().ByteLength(); ++p)
            used << int(editor->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(p)));
        ASSERT_GT(used.size(), 3) << "the page is highlighted";
        ChoosePlain();
        ASSERT_EQ(form->ViewManager()->SyntaxName(), QStringLiteral("SynNon"));
        for (qint64 p = 0; p < editor->Document().ByteLength(); ++p) {
            const int style = int(editor->SendScintilla(Sci::SCI_GETSTYLEAT, static_cast<unsigned long>(p)));
            ASSERT_EQ(lookOf(style), plain) << "position " << p << ", style " << style;
        }
    };
    {
        SCOPED_TRACE("keine Syntax");
        styledThenPlain(QStringLiteral("seite.html"),
                        [&] { form->MenuItem(QStringLiteral("SynNonMenu"))->trigger(); });
    }
    {
        SCOPED_TRACE("Speichern unter");
        styledThenPlain(QStringLiteral("zweite.html"), [&] {
            prompts.AnswerText(true, dir.filePath(QStringLiteral("seite.txt")));
            ASSERT_TRUE(form->IO()->SaveAs());
        });
    }
}

// With "Sonderzeichen" the marks at the line ends name the document's own line breaks, although the
// control holds CR LF inside: one mark for Unix and Mac files, two for DOS ones.
TEST_F(MainWindowViewTest, LineEndMarksShowTheDocumentsLineBreaks) {
    TSynEdit* editor = form->SynEdit;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto open = [&](const char* Name, const QByteArray& Bytes) {
        QFile file(dir.filePath(QString::fromLatin1(Name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size());
        file.close();
        form->IO()->OpenFile(file.fileName());
    };
    // What is drawn right of the end of the second line (the first is the caret line), up to the
    // last column that is not paper.
    const auto marks = [&] {
        const long end = long(editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, 1));
        const int x = int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, end));
        const int y = int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, end));
        const int height = int(editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 1));
        const QImage shot = editor->viewport()->grab().toImage().copy(x, y, 200, height);
        const QRgb paper = editor->paper().rgb();
        int width = 0;
        for (int col = 0; col < shot.width(); ++col)
            for (int row = 0; row < shot.height(); ++row)
                if (shot.pixel(col, row) != paper) width = col + 1;
        return shot.copy(0, 0, width, height);
    };
    form->MenuItem(QStringLiteral("ShowSpecialCharsMenu"))->trigger();
    open("dos.txt", "eins\r\nzwei\r\ndrei");
    const QImage dos = marks();
    open("unix.txt", "eins\nzwei\ndrei");
    const QImage unix = marks();
    open("mac.txt", "eins\rzwei\rdrei");
    const QImage mac = marks();
    EXPECT_GT(unix.width(), 0);
    EXPECT_GT(mac.width(), 0);
    EXPECT_LT(unix.width(), dos.width() * 2 / 3);
    EXPECT_LT(mac.width(), dos.width() * 2 / 3);
    EXPECT_NE(unix, mac);
    // The line break chosen in the menu shows at once.
    form->MenuItem(QStringLiteral("LineBreakUnixMenu"))->trigger();
    EXPECT_EQ(marks(), unix);
    form->MenuItem(QStringLiteral("LineBreakDosMenu"))->trigger();
    EXPECT_EQ(marks(), dos);
    form->MenuItem(QStringLiteral("ShowSpecialCharsMenu"))->trigger();
    EXPECT_EQ(marks().width(), 0) << "no marks without Sonderzeichen";
}

// In the window, the bracket at the caret and its partner show on aqua as soon as the caret moves,
// in a highlighted document only.
TEST_F(MainWindowViewTest, BracketsAtTheCaretShowOnAqua) {
    TSynEdit* editor = form->SynEdit;
    editor->Document().LoadText(QStringLiteral("f(a, \")\", b(c));"));
    const auto caretTo = [&](long Position) {
        editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(Position));
        QApplication::processEvents();
    };
    // The colour of the background indicator on a position; -1 for none.
    const auto aquaAt = [&](long Position) {
        const long on =
            editor->SendScintilla(Sci::SCI_INDICATORALLONFOR, static_cast<unsigned long>(Position));
        for (int i = 0; i < 32; ++i)
            if ((on >> i) & 1 && editor->SendScintilla(Sci::SCI_INDICGETFORE, i) == 0xFFFF00) return true;
        return false;
    };
    caretTo(2);
    EXPECT_FALSE(aquaAt(1)); // "keine Syntax": no tokens, no brackets
    share.SetFileName(QStringLiteral("/daten/skript.js"));
    ASSERT_EQ(form->ViewManager()->SyntaxName(), QStringLiteral("SynJs"));
    caretTo(2);
    EXPECT_TRUE(aquaAt(1));
    EXPECT_TRUE(aquaAt(14)); // the partner, past the bracket in the string
    EXPECT_FALSE(aquaAt(6));
    caretTo(0);
    EXPECT_FALSE(aquaAt(1));
    EXPECT_FALSE(aquaAt(14));
}

TEST_F(OpenSelectionTest, KnownNameBesideTheDocumentOpensInANewWindow) {
    caretAfter(0, QStringLiteral("sty"));
    form->MenuItem(QStringLiteral("OpenSelectionMenu"))->trigger();
    EXPECT_EQ(newInstances, QStringList{root.filePath(QStringLiteral("docs/style.css"))});
    EXPECT_TRUE(desktop.isEmpty());
}

TEST_F(OpenSelectionTest, OtherNamesAndAddressesGoToTheDesktop) {
    caretAfter(1, QStringLiteral("bi"));
    form->OpenSelectionMenuClick();
    caretAfter(3, QStringLiteral("www.ex"));
    form->OpenSelectionMenuClick();
    // A selection is taken as it is.
    form->SynEdit->SetSelection(form->SynEdit->Document().LineOffset(3) + 6, 15);
    form->OpenSelectionMenuClick();
    ASSERT_EQ(desktop.size(), 3);
    EXPECT_EQ(desktop[0], QUrl::fromLocalFile(root.filePath(QStringLiteral("docs/bild.png"))));
    EXPECT_EQ(desktop[1], QUrl(QStringLiteral("http://www.example.org")));
    EXPECT_EQ(desktop[2], QUrl(QStringLiteral("http://www.example.org")));
    EXPECT_TRUE(newInstances.isEmpty());
}

TEST_F(OpenSelectionTest, NothingUnderTheCaretWarns) {
    caretAfter(2, QStringLiteral("ers"));
    form->OpenSelectionMenuClick();
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_EQ(prompts.Asked[0].Text, QStringLiteral("keine Markierung"));
    EXPECT_EQ(prompts.Asked[0].Type, mtWarning);
    EXPECT_EQ(prompts.Asked[0].Buttons, TMsgDlgButtons(mbOK));
    EXPECT_TRUE(newInstances.isEmpty() && desktop.isEmpty());
}

TEST_F(OpenSelectionTest, ControlClickAloneOpensTheTextUnderTheMouse) {
    caretAfter(0, QStringLiteral("sty"));
    form->SynEditMouseUp(form->SynEdit, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, QPoint());
    form->SynEditMouseUp(form->SynEdit, Qt::RightButton, Qt::ControlModifier, QPoint());
    form->SynEditMouseUp(form->SynEdit, Qt::LeftButton, Qt::NoModifier, QPoint());
    EXPECT_TRUE(newInstances.isEmpty());
    form->SynEditMouseUp(form->SynEdit, Qt::LeftButton, Qt::ControlModifier | Qt::KeypadModifier, QPoint());
    EXPECT_EQ(newInstances.size(), 1);
}

TEST_F(OpenSelectionTest, DroppedFilesAskFirstThenOpenTheKnownOnes) {
    write(QStringLiteral("work/a.html"), "<p>a</p>\n");
    write(QStringLiteral("work/B.HTM"), "<p>b</p>\n");
    write(QStringLiteral("work/c.html"), "<p>c</p>\n");
    const QStringList files = {
        root.filePath(QStringLiteral("work/prog.exe")), root.filePath(QStringLiteral("work/a.html")),
        root.filePath(QStringLiteral("work/page.html.erb")), root.filePath(QStringLiteral("work/B.HTM")),
        root.filePath(QStringLiteral("work/c.html"))};
    // A changed document: the save question comes first; Cancel ignores the drop.
    form->SynEdit->SetSelText(QStringLiteral("x"));
    prompts.Answer(mrCancel);
    form->SynEditDropFiles(form->SynEdit, QPoint(), files);
    ASSERT_EQ(prompts.Asked.size(), 1);
    EXPECT_TRUE(newInstances.isEmpty());
    EXPECT_EQ(share.FileName(), root.filePath(QStringLiteral("docs/index.html")));
    // No: the first known file opens here, the other known ones in new windows.
    prompts.Answer(mrNo);
    form->SynEditDropFiles(form->SynEdit, QPoint(), files);
    EXPECT_EQ(prompts.Asked.size(), 2);
    EXPECT_EQ(share.FileName(), root.filePath(QStringLiteral("work/a.html")));
    EXPECT_EQ(form->SynEdit->Document().Lines(0), QStringLiteral("<p>a</p>"));
    EXPECT_EQ(form->ViewManager()->SyntaxName(), QStringLiteral("SynHtmlMulti"));
    EXPECT_EQ(newInstances, QStringList({root.filePath(QStringLiteral("work/B.HTM")),
                                         root.filePath(QStringLiteral("work/c.html"))}));
}

// The same through real events of the editor: a click with Ctrl opens what lies under the mouse (the
// click put the caret there; Ctrl must not have selected a part of it), a plain click opens nothing,
// and files dropped from the desktop reach the drop handling.
TEST_F(OpenSelectionTest, ControlClickAndDropThroughTheEditorsEvents) {
    TSynEdit* editor = form->SynEdit;
    QWidget* area = editor->viewport();
    const auto pointOf = [&](int Line, const QString& Before) {
        const long position = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, Line) +
                              editor->Document().Lines(Line).indexOf(Before) + 1;
        return QPoint(int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, position)) + 1,
                      int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, position)) + 2);
    };
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, pointOf(0, QStringLiteral("tyle")));
    EXPECT_TRUE(newInstances.isEmpty());
    QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, pointOf(0, QStringLiteral("tyle")));
    EXPECT_EQ(newInstances, QStringList{root.filePath(QStringLiteral("docs/style.css"))});
    QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, pointOf(1, QStringLiteral("ild")));
    ASSERT_EQ(desktop.size(), 1);
    EXPECT_EQ(desktop[0], QUrl::fromLocalFile(root.filePath(QStringLiteral("docs/bild.png"))));

    write(QStringLiteral("work/a.css"), "a {}\n");
    write(QStringLiteral("work/b.js"), "b();\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(root.filePath(QStringLiteral("work/a.css"))),
                  QUrl::fromLocalFile(root.filePath(QStringLiteral("work/b.js")))});
    const QPointF at(area->width() / 2, area->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &drop);
    EXPECT_EQ(share.FileName(), root.filePath(QStringLiteral("work/a.css")));
    EXPECT_EQ(form->ViewManager()->SyntaxName(), QStringLiteral("SynCss"));
    EXPECT_EQ(editor->Document().Lines(0), QStringLiteral("a {}"));
    EXPECT_EQ(newInstances.last(), root.filePath(QStringLiteral("work/b.js")));
    EXPECT_TRUE(prompts.Asked.isEmpty()); // nothing changed: no save question
}
