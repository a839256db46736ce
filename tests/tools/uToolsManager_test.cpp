/*
 * Tests the tools menu manager against a real main window and editor. The fixture builds a window
 * whose Tools menu already holds one entry, shows the window, and only then constructs the manager
 * on that menu, the editor and the shared document state. A tool that opens a modal dialog is
 * answered by a TModalDriver callback that is set up before the click and is handed the dialog;
 * Ran() then shows that the dialog really appeared. Pluggable tools (colour, meta tag, HTML
 * skeleton, character map factory) are std::function members, replaced by lambdas so their inputs
 * and the editor's resulting text can be checked. The last two tests build the full main form
 * instead, to check the assembled menu and that shortcuts reach the tools.
 */
#include "ModalDriver.h"
#include "common/ShortcutText.h"
#include "document/uShare.h"
#include "platform/Instance.h"
#include "shell/frmMain.h"
#include "support/VxTest.h"
#include "tools/dlgDirList.h"
#include "tools/dlgProcList.h"
#include "tools/frmLineal.h"
#include "tools/uToolsManager.h"
#include "ui/MenuItems.h"
#include "ui/SynEdit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {
// Removes every ampersand, so a caption compares without its mnemonic marker.
QString plainCaption(const QAction* A) {
    return QString(A->text()).remove(QLatin1Char('&'));
}

// A character map stand-in: a window that reports its own closing.
class TFakeCharMap : public QWidget {
public:
    // Set by the test from the factory's arguments; closeEvent calls it with the window itself,
    // which is how a close the manager did not start reaches it.
    std::function<void(void*)> Closed;
    std::function<void(const QString&)> Insert;

protected:
    // The callback runs before the base handler, and the event stays accepted, so the window does
    // hide afterwards.
    void closeEvent(QCloseEvent* E) override {
        if (Closed) Closed(this);
        QWidget::closeEvent(E);
    }
};

class ToolsManagerTest : public ::testing::Test {
protected:
    // Order matters: the Tools menu and its existing entry must exist before the manager is built,
    // because the manager appends its entries after them. The window is shown and events are
    // processed first so the editor has a real size, which the scrolling tests depend on.
    void SetUp() override {
        auto* menu = new QMenu(QStringLiteral("Tools"), &owner);
        // The object name is how toolsMenu() finds this menu again through FindMenuItem.
        menu->menuAction()->setObjectName(QStringLiteral("ToolsMenu"));
        owner.menuBar()->addMenu(menu);
        // An entry that is already there, as a script may add one before the manager exists.
        menu->addAction(QStringLiteral("Skript"))->setObjectName(QStringLiteral("ScriptEntry"));
        editor = new TSynEdit(&owner);
        owner.setCentralWidget(editor);
        owner.resize(500, 260);
        owner.show();
        QApplication::processEvents();
        manager = std::make_unique<TToolsManager>(*editor, menu->menuAction(), &owner, share);
    }
    QAction* toolsMenu() const { return FindMenuItem(owner.menuBar(), QStringLiteral("ToolsMenu")); }
    // "Prozedurliste...": types Search into the list's search field and closes it with Enter; whether
    // the list was shown.
    bool pickProc(const QString& Search) {
        // The driver must exist before ProcListClick, because the modal list is open only during
        // that call; Return accepts the match that Search leaves highlighted.
        TModalDriver driver([&](QDialog* D) {
            auto* dialog = qobject_cast<TProcListDialog*>(D);
            QTest::keyClicks(dialog->SearchEdit, Search);
            QTest::keyClick(dialog->SearchEdit, Qt::Key_Return);
        });
        manager->ProcListClick();
        return driver.Ran();
    }
    QAction* entry(const char* Name) const {
        return FindMenuItem(owner.menuBar(), QString::fromLatin1(Name));
    }

    QMainWindow owner;
    TSynEdit* editor = nullptr;
    TShare share;
    // Declared last, so it is destroyed first, while the window, editor and share it refers to
    // still exist.
    std::unique_ptr<TToolsManager> manager;
};

// A Pascal unit of 200 lines with definitions at lines 60, 120 and 180 (1-based).
QString longUnit() {
    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("// line %1").arg(i);
    lines[0] = QStringLiteral("unit Long;");
    lines[1] = QStringLiteral("implementation");
    lines[59] = QStringLiteral("procedure Alpha;");
    lines[119] = QStringLiteral("function Beta: Integer;");
    lines[179] = QStringLiteral("procedure Gamma;");
    // Joined with CR LF, the break the document holds, as the InsertText test shows.
    return lines.join(QLatin1String("\r\n"));
}
} // namespace

TEST_F(ToolsManagerTest, EightEntriesAtTheEndInOrderWithTheirShortcuts) {
    struct Row {
        const char* caption;
        const char* shortcut; // as the menu shows it
    };
    const Row rows[] = {
        {"Verzeichnis-Listing...", ""},
        {"Farbe...", "Strg+Umsch+C"},
        {"Lineal...", "Strg+Umsch+R"},
        {"Zeichentabelle", "Strg+E"},
        {"ImageMap...", ""},
        {"Meta-Angabe...", "Strg+Umsch+M"},
        {"HTML-Gerüst...", "Strg+Umsch+N"},
        {"Prozedurliste...", "Strg+G"},
    };
    const QList<QAction*> entries = MenuEntries(toolsMenu());
    // Nine entries: the existing script entry stays first, and the manager's eight follow in the
    // order of rows.
    ASSERT_EQ(entries.size(), 9);
    EXPECT_EQ(entries[0]->objectName(), QStringLiteral("ScriptEntry"));
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(rows[i].caption);
        EXPECT_EQ(plainCaption(entries[i + 1]), QString::fromUtf8(rows[i].caption));
        // The shortcut goes through the same text conversion the menu displays, so the expected
        // strings are in display form; an empty string means no shortcut.
        EXPECT_EQ(ShortCutToText(KeySequenceToShortCut(entries[i + 1]->shortcut())),
                  QString::fromUtf8(rows[i].shortcut));
    }
    // entries[4] is rows[3], shifted by one for the script entry. It is checkable and starts
    // unchecked because no map window is open yet.
    EXPECT_EQ(manager->CharMapItem(), entries[4]);
    EXPECT_TRUE(entries[4]->isCheckable());
    EXPECT_FALSE(entries[4]->isChecked());
}

TEST_F(ToolsManagerTest, InsertTextReplacesTheSelectionAsOneUndoStep) {
    editor->Document().LoadText(QStringLiteral("Hallo Welt"));
    // Start 6, length 4 selects "Welt".
    editor->SetSelection(6, 4);
    manager->InsertText(QStringLiteral("schöne\nneue Welt"));
    // The LF in the inserted text is stored as CR LF, and the caret ends after the insertion with
    // nothing selected.
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("Hallo schöne\r\nneue Welt"));
    EXPECT_EQ(editor->SelStart(), editor->Document().TextLength());
    EXPECT_EQ(editor->SelLength(), 0);
    // One undo reverts both the deletion of the selection and the insertion.
    editor->undo();
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("Hallo Welt"));
}

TEST_F(ToolsManagerTest, ProcListMovesTheEditorAndEscRestoresIt) {
    editor->Document().LoadText(longUnit());
    editor->SetSelection(30, 5);
    editor->SetTopLine(3);
    // The value actually in effect is recorded, rather than the 3 that was requested.
    const int topLine = editor->TopLine();
    QList<int> seenTop, seenCaret;
    TModalDriver driver([&](QDialog* D) {
        auto* dialog = qobject_cast<TProcListDialog*>(D);
        ASSERT_TRUE(dialog);
        // Three rows, one each for Alpha, Beta and Gamma.
        EXPECT_EQ(dialog->VST->model()->rowCount(), 3);
        // Walking the list moves the editor each time.
        for (int i = 0; i < 2; ++i) {
            // Down in the search field moves the list selection. Each move brings the definition
            // to the top line, with the caret at its start and nothing selected.
            QTest::keyClick(dialog->SearchEdit, Qt::Key_Down);
            seenTop << editor->TopLine();
            seenCaret << editor->SelStart();
            EXPECT_EQ(editor->SelLength(), 0);
        }
        QTest::keyClick(dialog->SearchEdit, Qt::Key_Escape);
    });
    manager->ProcListClick();
    ASSERT_TRUE(driver.Ran());
    // Sorted by name: Alpha (line 60), then Beta (line 120).
    EXPECT_EQ(seenTop, QList<int>({59, 119}));
    EXPECT_EQ(seenCaret, QList<int>({editor->Document().LineOffset(59), editor->Document().LineOffset(119)}));
    // Escape restores the selection (30, 5) and the top line that were set before the list opened.
    EXPECT_EQ(editor->SelStart(), 30);
    EXPECT_EQ(editor->SelLength(), 5);
    EXPECT_EQ(editor->TopLine(), topLine);
}

TEST_F(ToolsManagerTest, ProcListEnterKeepsThePlace) {
    editor->Document().LoadText(longUnit());
    ASSERT_TRUE(pickProc(QStringLiteral("gam")));
    EXPECT_EQ(editor->SelStart(), editor->Document().LineOffset(179));
    EXPECT_EQ(editor->TopLine(), 179);
}

// An entry in the last screenful still comes to the top: the view scrolls past the last line.
TEST_F(ToolsManagerTest, ProcListPutsAnEntryNearTheEndOnTheTopLine) {
    QString unit = longUnit();
    unit.replace(QStringLiteral("// line 198"), QStringLiteral("procedure Omega;"));
    editor->Document().LoadText(unit);
    ASSERT_LT(editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN), 150) << "the end is a screenful";
    ASSERT_TRUE(pickProc(QStringLiteral("ome")));
    EXPECT_EQ(editor->SelStart(), editor->Document().LineOffset(197));
    EXPECT_EQ(editor->TopLine(), 197);
}

TEST_F(ToolsManagerTest, RulerHidesTheMainWindowAndInsertsTheValue) {
    editor->Document().LoadText(QStringLiteral("width="));
    editor->SetSelStart(6);
    bool ownerHidden = false;
    TModalDriver driver([&](QDialog* D) {
        auto* ruler = qobject_cast<TLinealForm*>(D);
        ASSERT_TRUE(ruler);
        // Checked inside the driver while the ruler is open, because the main window is visible
        // again afterwards.
        ownerHidden = !owner.isVisible();
        // A move to x = 639 in the ruler's own coordinates. After OK the editor receives 640, one
        // more than the x position.
        QMouseEvent move(QEvent::MouseMove, QPointF(639, 10), QPointF(ruler->mapToGlobal(QPoint(639, 10))),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
        // Triggering OkMenu directly closes the ruler with its value accepted.
        ruler->OkMenu->trigger();
    });
    manager->RulerClick();
    ASSERT_TRUE(driver.Ran());
    EXPECT_TRUE(ownerHidden);
    EXPECT_TRUE(owner.isVisible());
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("width=640"));

    // Cancel inserts nothing and shows the main window again as well.
    TModalDriver cancel([&](QDialog* D) { static_cast<TLinealForm*>(D)->CancelMenu->trigger(); });
    manager->RulerClick();
    EXPECT_TRUE(cancel.Ran());
    EXPECT_TRUE(owner.isVisible());
    // The text is still "width=640" from the first run.
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("width=640"));
}

TEST_F(ToolsManagerTest, DirListStartsInTheDocumentsFolderOrTheProgramsFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList folders;
    auto readFolder = [&](QDialog* D) {
        folders << qobject_cast<TDirListDialog*>(D)->DirEdit->text();
        // Rejecting closes the dialog without listing anything, so only the start folder is read.
        D->reject();
    };
    {
        TModalDriver driver(readFolder);
        // With no file name in share yet, the dialog starts in the program's folder.
        manager->DirListClick();
        EXPECT_TRUE(driver.Ran());
    }
    // Giving the shared document a file name moves the start folder to that file's folder.
    share.SetFileName(dir.path() + QStringLiteral("/page.html"));
    {
        TModalDriver driver(readFolder);
        manager->DirListClick();
        EXPECT_TRUE(driver.Ran());
    }
    // Both folders are expected with a trailing slash.
    EXPECT_EQ(folders, QStringList({ProgramFolder() + QLatin1Char('/'), dir.path() + QLatin1Char('/')}));
}

TEST_F(ToolsManagerTest, PluggedTextToolsGetTheSelectionAndInsertTheirResult) {
    editor->Document().LoadText(QStringLiteral("color: red;"));
    editor->SetSelection(7, 3);
    QString given;
    // The tool receives the owner window and the selected text by reference. It writes its result
    // back into Text and returns whether that result is inserted.
    manager->ColorTool = [&](QWidget* Owner, QString& Text) {
        EXPECT_EQ(Owner, &owner);
        given = Text;
        Text = QStringLiteral("#FF0000");
        return true;
    };
    // Triggering the entry found by its object name reaches ColorTool.
    entry("ColorMenu")->trigger();
    EXPECT_EQ(given, QStringLiteral("red"));
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("color: #FF0000;"));

    // Cancelled: nothing changes.
    manager->MetaTagTool = [](QWidget*, QString& Text) {
        // Nothing is selected after the colour insert, so the meta tag tool receives an empty
        // string.
        EXPECT_TRUE(Text.isEmpty());
        Text = QStringLiteral("<meta>");
        // Returning false discards the "<meta>" written into Text.
        return false;
    };
    manager->MetaTagClick();
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("color: #FF0000;"));

    // Tools not plugged in yet do nothing.
    manager->ImageMapClick();
    // Both the direct call and the menu entry are tried.
    entry("HtmlFrameMenu")->trigger();
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("color: #FF0000;"));
}

TEST_F(ToolsManagerTest, HtmlSkeletonLeavesTheCaretInsideTheBodyAndUndoesAsOne) {
    editor->Document().LoadText(QString());
    manager->HtmlFrameTool = [](QWidget*, QString& Text) {
        Text = QStringLiteral("<html>\r\n<body>\r\n\r\n</body>\r\n</html>");
        return true;
    };
    manager->HtmlFrameClick();
    EXPECT_EQ(editor->CaretLine(), 2);
    EXPECT_EQ(editor->CaretCol(), 0);
    // A single undo empties the document, so the insertion and the caret placement form one step.
    editor->undo();
    EXPECT_TRUE(editor->Document().Text().isEmpty());
}

TEST_F(ToolsManagerTest, CharacterMapToggles) {
    int created = 0;
    TFakeCharMap* map = nullptr;
    // The factory receives the owner, a callback that inserts into the editor, and one to call on
    // close; the manager keeps the window it returns.
    manager->CharMapFactory = [&](QWidget* Owner, std::function<void(const QString&)> Insert,
                                  std::function<void(void*)> Closed) -> QWidget* {
        ++created;
        map = new TFakeCharMap;
        // Qt::Tool makes the widget a separate tool window of the owner rather than a child drawn
        // inside it.
        map->setParent(Owner, Qt::Tool);
        map->Insert = std::move(Insert);
        map->Closed = std::move(Closed);
        return map;
    };
    QAction* item = entry("CharMapMenu");
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(map->isVisible());
    // Picking a character inserts it.
    editor->Document().LoadText(QStringLiteral("a"));
    editor->SetSelStart(1);
    // The string is inserted at the caret (position 1, after "a") exactly as given; "&auml;" is
    // not turned into a character.
    map->Insert(QStringLiteral("&auml;"));
    EXPECT_EQ(editor->Document().Text(), QStringLiteral("a&auml;"));
    // A second trigger hides the window and clears the check mark; the third shows it again.
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(map->isVisible());
    item->trigger();
    EXPECT_TRUE(map->isVisible());
    // Its own close box removes the check mark; the next use shows the same window.
    map->close();
    EXPECT_FALSE(item->isChecked());
    // CharMapClick toggles the same way the entry does.
    manager->CharMapClick();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(map->isVisible());
    // created stays 1: the window hidden by its own close is kept and shown again, not built anew.
    EXPECT_EQ(created, 1);
    EXPECT_EQ(manager->CharMap(), map);
}

TEST(ToolsInMainWindow, TheMainWindowOffersTheEightToolsAndItsChecks) {
    TShare share;
    TMainForm form(share);
    // The main form creates its own tools manager; two more entries follow the manager's eight.
    ASSERT_TRUE(form.ToolsManager());
    const QList<QAction*> entries = MenuEntries(form.MenuItem(QStringLiteral("ToolsMenu")));
    QStringList captions;
    for (const QAction* a : entries)
        captions << plainCaption(a);
    EXPECT_EQ(captions, QStringList({"Verzeichnis-Listing...", "Farbe...", "Lineal...", "Zeichentabelle",
                                     "ImageMap...", "Meta-Angabe...", "HTML-Gerüst...", "Prozedurliste...",
                                     "Seite prüfen", "Im Browser ansehen"}));
    // Every entry is reachable by a letter of its own.
    QStringList mnemonics;
    for (const QAction* a : entries) {
        // The first & in each caption marks its mnemonic. The letter after it is lowercased, so
        // case cannot make two equal letters look different.
        const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
        ASSERT_GE(amp, 0) << a->text().toStdString();
        mnemonics << a->text().mid(amp + 1, 1).toLower();
    }
    mnemonics.removeDuplicates();
    // Ten distinct letters for ten entries means no two entries share a letter.
    EXPECT_EQ(mnemonics.size(), 10);
}

TEST(ToolsInMainWindow, ShortcutsAndEntriesOpenTheTools) {
    TShare share;
    TMainForm form(share);
    form.show();
    // The form must be the active window with focus in the editor, or the key clicks would not
    // reach its shortcuts.
    QApplication::setActiveWindow(&form);
    form.SynEdit->setFocus();
    QApplication::processEvents();
    form.SynEdit->Document().LoadText(QStringLiteral("implementation\r\nprocedure A;\r\nprocedure B;"));
    QStringList opened;
    auto closeIt = [&](QDialog* D) {
        opened << D->metaObject()->className();
        D->reject();
    };
    {
        TModalDriver driver(closeIt);
        // Ctrl+G opens the procedure list (Strg+G in the menu).
        QTest::keyClick(form.SynEdit, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(driver.Ran());
    }
    {
        TModalDriver driver(closeIt);
        // The form is activated again before the next shortcut, so the key goes to its window
        // after the first dialog has closed.
        QApplication::setActiveWindow(&form);
        // Ctrl+Shift+R opens the ruler.
        QTest::keyClick(form.SynEdit, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(driver.Ran());
    }
    {
        TModalDriver driver(closeIt);
        form.MenuItem(QStringLiteral("DirListMenu"))->trigger();
        EXPECT_TRUE(driver.Ran());
    }
    // Class names from the meta object, in the order the three tools were opened.
    EXPECT_EQ(opened, QStringList({"TProcListDialog", "TLinealForm", "TDirListDialog"}));
    // Rejecting the ruler still leaves the main window shown.
    EXPECT_TRUE(form.isVisible());
}
