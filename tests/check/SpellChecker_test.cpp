#include "check/SpellChecker.h"
#include "check/SpellDictionary.h"
#include "check/SpellWords.h"
#include "shell/frmMain.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"
#include "ui/MenuItems.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Sci = QsciScintillaBase;

namespace {
// The spelling tests need the system's German and English dictionaries (hunspell-de-de, hunspell-en-us).
bool dictionariesInstalled() {
    return TSpellDictionary::Load("de_DE", DictionaryFolders()) &&
           TSpellDictionary::Load("en_US", DictionaryFolders());
}

class SpellCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!dictionariesInstalled()) GTEST_SKIP() << "hunspell-de-de and hunspell-en-us are not installed";
        scope = std::make_unique<TScopedPrompts>(prompts);
        form = std::make_unique<TMainForm>(share);
        form->resize(700, 500);
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        scope.reset();
    }
    // Opens a file of the given text and waits until every mark is placed.
    void open(const QString& Name, const QByteArray& Text) {
        ASSERT_TRUE(WriteRawFile(QFile::encodeName(dir.filePath(Name)), Text));
        form->IO()->OpenFile(dir.filePath(Name));
        settle();
    }
    void settle() {
        QDeadlineTimer deadline(20000);
        do
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        while (!form->SpellChecker()->Idle() && !deadline.hasExpired());
        ASSERT_TRUE(form->SpellChecker()->Idle()) << "the spell checker did not finish";
    }
    // The marked words, as they stand in the text.
    QStringList marked() const {
        TSynEdit* editor = form->SynEdit;
        const int indicator = form->SpellChecker()->Indicator();
        const qint64 length = editor->SendScintilla(Sci::SCI_GETLENGTH);
        QStringList words;
        for (qint64 p = 0; p < length;) {
            const qint64 end = editor->SendScintilla(Sci::SCI_INDICATOREND, indicator, p);
            if (editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, p))
                words << QString::fromUtf8(editor->Document().Utf8View().sliced(p, end - p));
            if (end <= p) break;
            p = end;
        }
        return words;
    }
    qint64 positionOf(const char* Text) const {
        return form->SynEdit->Document().Utf8View().toByteArray().indexOf(Text);
    }

    QTemporaryDir dir;
    TShare share;
    TScriptedPrompts prompts;
    std::unique_ptr<TScopedPrompts> scope;
    std::unique_ptr<TMainForm> form;
};

const QByteArray germanPage = "<html>\r\n<head><title>Hallo Welt</title></head>\r\n"
                              "<body class=\"Inhaltsbreich\">\r\n"
                              "<p>Die M&auml;dchen lesen ein Buhc &uuml;ber Vellumix.</p>\r\n"
                              "<img src=\"bild.png\" alt=\"Ein schoenes Bild\">\r\n"
                              "<!-- Kommentra -->\r\n</body>\r\n</html>\r\n";
} // namespace

TEST_F(SpellCheckerTest, GermanPageWithEntitiesUserWordAndIgnore) {
    open(QStringLiteral("seite.html"), germanPage);
    EXPECT_EQ(form->SpellChecker()->DictionaryName(), "de_DE");
    // Text, alt value and comment are checked, entities read as letters; class values are not.
    EXPECT_EQ(marked(), (QStringList{"Buhc", "Vellumix", "schoenes", "Kommentra"}));
    const QByteArray before = form->SynEdit->Document().Utf8View().toByteArray();

    // The context menu of a wrong word: suggestions, then adding it to the user's list.
    form->SynEdit->SetCaretPosition(positionOf("Vellumix") + 2);
    form->SynEditPopupMenu->popup(QPoint(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(form->MenuItem("SpellAddMenu")->isVisible());
    form->SynEditPopupMenu->hide();
    form->MenuItem("SpellAddMenu")->trigger();
    settle();
    EXPECT_EQ(marked(), (QStringList{"Buhc", "schoenes", "Kommentra"}));
    EXPECT_EQ(ReadUserWords(UserWordsFile()), QStringList{"Vellumix"});
    // The marks never changed the text or its modified state.
    EXPECT_EQ(form->SynEdit->Document().Utf8View().toByteArray(), before);
    EXPECT_FALSE(form->SynEdit->Document().Modified());

    // A suggestion replaces the word as one undo step.
    form->SynEdit->SetCaretPosition(positionOf("Buhc"));
    form->SynEditPopupMenu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QAction* first = form->MenuItem("SpellSuggest1Menu");
    EXPECT_TRUE(first->isVisible());
    QStringList offered;
    for (int i = 1; i <= 8; ++i)
        if (QAction* a = form->MenuItem(QStringLiteral("SpellSuggest%1Menu").arg(i)); a->isVisible())
            offered << a->data().toString();
    form->SynEditPopupMenu->hide();
    ASSERT_TRUE(offered.contains("Buch")) << offered.join(", ").toStdString();
    form->MenuItem(QStringLiteral("SpellSuggest%1Menu").arg(offered.indexOf("Buch") + 1))->trigger();
    settle();
    EXPECT_EQ(marked(), (QStringList{"schoenes", "Kommentra"}));
    form->SynEdit->undo();
    settle();
    EXPECT_EQ(form->SynEdit->Document().Utf8View().toByteArray(), before);

    // "Ignorieren" is for this window only.
    form->SynEdit->SetCaretPosition(positionOf("Kommentra") + 9);
    form->SynEditPopupMenuPrepare();
    form->MenuItem("SpellIgnoreMenu")->trigger();
    settle();
    EXPECT_EQ(marked(), (QStringList{"Buhc", "schoenes"}));
    EXPECT_EQ(ReadUserWords(UserWordsFile()), QStringList{"Vellumix"});

    // Off and on again through the View menu.
    form->MenuItem("SpellCheckMenu")->trigger();
    settle();
    EXPECT_TRUE(marked().isEmpty());
    form->MenuItem("SpellCheckMenu")->trigger();
    settle();
    EXPECT_EQ(marked(), (QStringList{"Buhc", "schoenes"}));
    QFile::remove(UserWordsFile());
}

TEST_F(SpellCheckerTest, TheLanguageOfThePageChoosesTheDictionaryAndTypingIsCheckedAgain) {
    open(QStringLiteral("page.html"),
         "<html lang=\"en\">\r\n<body><p>The house is beautifull. Das Haus</p></body></html>\r\n");
    EXPECT_EQ(form->SpellChecker()->DictionaryName(), "en_US");
    EXPECT_EQ(marked(), (QStringList{"beautifull", "Das", "Haus"}));

    // Typing a wrong word into the text marks it a moment later; the other marks stay.
    form->SynEdit->SetCaretPosition(positionOf(" Das"));
    form->SynEdit->SetSelText(QStringLiteral(" Hosue"));
    settle();
    EXPECT_EQ(marked(), (QStringList{"beautifull", "Hosue", "Das", "Haus"}));

    // Plain text is German.
    open(QStringLiteral("notiz.txt"), "Ein Satz mit Fehlre und &auml;.\r\n");
    EXPECT_EQ(form->SpellChecker()->DictionaryName(), "de_DE");
    EXPECT_EQ(marked(), (QStringList{"Fehlre", "auml"}));
}

// The words of a line too long to draw all its marks at every key stay unmarked; the lines around it
// are checked as ever.
TEST_F(SpellCheckerTest, ALineTooLongForMarksIsLeftUnmarked) {
    QByteArray line;
    while (line.size() <= TSpellChecker::MarkedLineBytes)
        line += "Ein Fehlre ";
    open(QStringLiteral("lang.txt"), "Ein Buhc\r\n" + line + "\r\nEin Kommentra\r\n");
    EXPECT_EQ(marked(), (QStringList{"Buhc", "Kommentra"}));
}

TEST_F(SpellCheckerTest, WithoutADictionaryTheWindowSaysSoInGerman) {
    QTemporaryDir empty;
    qputenv("DICPATH", empty.path().toLocal8Bit());
    TShare otherShare;
    TMainForm other(otherShare);
    QApplication::processEvents();
    other.SynEdit->Document().LoadText(QStringLiteral("Ein Satz mit Fehlre."));
    QApplication::processEvents();
    qunsetenv("DICPATH");
    EXPECT_EQ(other.SpellChecker()->DictionaryName(), "");
    EXPECT_TRUE(other.StatusText(4).startsWith("Rechtschreibprüfung: kein Wörterbuch für die Sprache \"de\""))
        << other.StatusText(4).toStdString();
}
