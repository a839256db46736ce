#include "support/VxTest.h"
#include "view/OpenSelection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(OpenSelection, TextUnderCaretBetweenEqualDelimiters) {
    struct TCase {
        const char* Line; // "|" marks the caret
        const char* Text;
    };
    const TCase cases[] = {
        {"<link href=\"sty|le.css\">", "style.css"},
        {"<link href=\"|style.css\">", "style.css"},
        {"<img src=\"bild.png|\">", "bild.png"},
        {"siehe www.exa|mple.org jetzt", "www.example.org"},
        {"a 'b |c' d", "b c"},
        // The double quote comes first, even inside apostrophes.
        {"'x \"y|z\" w'", "yz"},
        // Quotes that enclose nothing leave it to the next delimiter.
        {"x \"|\" y", "\"\""},
        // The first word of a line has no blank before it.
        {"er|stes Wort", ""},
        {"letztes Wo|rt", ""},
        {"|", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        QString line = QString::fromUtf8(c.Line);
        const int column = int(line.indexOf(QLatin1Char('|')));
        line.remove(column, 1);
        EXPECT_EQ(TextUnderCaret(line, column), QString::fromUtf8(c.Text));
    }
}

namespace {
// A current folder and a document folder with real files in them.
class OpenSelectionFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        QDir(root.path()).mkpath(QStringLiteral("work"));
        QDir(root.path()).mkpath(QStringLiteral("docs"));
        for (const char* name : {"work/style.css", "docs/theme.css", "docs/bild.png", "docs/index.html"}) {
            QFile file(root.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        previous = QDir::currentPath();
        QDir::setCurrent(root.filePath(QStringLiteral("work")));
        document = root.filePath(QStringLiteral("docs/index.html"));
    }
    void TearDown() override { QDir::setCurrent(previous); }

    TOpenTarget decide(const char* Text, const QString& Document) {
        const TFileTest known = [](const QString& Name) {
            for (const char* ending : {".html", ".htm", ".css", ".txt"})
                if (Name.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) return true;
            return false;
        };
        const TFileTest exists = [](const QString& Name) { return QFileInfo::exists(Name); };
        return DecideOpenSelection(QString::fromUtf8(Text), known, exists, Document);
    }

    QTemporaryDir root;
    QString previous;
    QString document;
};
} // namespace

TEST_F(OpenSelectionFiles, KnownFilesOpenInANewWindowFromHereOrTheDocumentsFolder) {
    TOpenTarget t = decide("style.css", document);
    EXPECT_EQ(t.Kind, TOpenTarget::NewInstance);
    EXPECT_EQ(t.FileName, QStringLiteral("style.css"));

    t = decide("theme.css", document);
    EXPECT_EQ(t.Kind, TOpenTarget::NewInstance);
    EXPECT_EQ(t.FileName, root.filePath(QStringLiteral("docs/theme.css")));

    // Known ending but found nowhere: the desktop gets it.
    t = decide("missing.css", document);
    EXPECT_EQ(t.Kind, TOpenTarget::Desktop);
    EXPECT_EQ(t.Url, QUrl::fromLocalFile(root.filePath(QStringLiteral("work/missing.css"))));

    // An unnamed document has no folder to look in.
    t = decide("theme.css", QString());
    EXPECT_EQ(t.Kind, TOpenTarget::Desktop);
}

TEST_F(OpenSelectionFiles, EverythingElseGoesToTheDesktop) {
    // A picture beside the document opens with the program the desktop associates.
    TOpenTarget t = decide("bild.png", document);
    EXPECT_EQ(t.Kind, TOpenTarget::Desktop);
    EXPECT_EQ(t.Url, QUrl::fromLocalFile(root.filePath(QStringLiteral("docs/bild.png"))));
    // Addresses go to the browser, also those with a known ending.
    t = decide("https://example.org/seite.html", document);
    EXPECT_EQ(t.Kind, TOpenTarget::Desktop);
    EXPECT_EQ(t.Url, QUrl(QStringLiteral("https://example.org/seite.html")));
    t = decide("www.example.org", document);
    EXPECT_EQ(t.Url, QUrl(QStringLiteral("http://www.example.org")));
    t = decide("mailto:anna@example.org", document);
    EXPECT_EQ(t.Url.scheme(), QStringLiteral("mailto"));
    // Text that is no name at all is still only a file name, never a command.
    t = decide("a; rm -rf b", document);
    EXPECT_EQ(t.Kind, TOpenTarget::Desktop);
    EXPECT_TRUE(t.Url.isLocalFile());
}

TEST(OpenSelection, DroppedFilesFirstKnownHereOthersInNewWindows) {
    const TFileTest known = [](const QString& Name) {
        return Name.endsWith(QLatin1String(".html"), Qt::CaseInsensitive) ||
               Name.endsWith(QLatin1String(".htm"), Qt::CaseInsensitive);
    };
    const TDropPlan plan = PlanDroppedFiles({QStringLiteral("/d/prog.exe"), QStringLiteral("/d/a.html"),
                                             QStringLiteral("/d/b.htm"), QStringLiteral("/d/c.HTML")},
                                            known);
    EXPECT_EQ(plan.OpenHere, QStringLiteral("/d/a.html"));
    EXPECT_EQ(plan.NewInstances, QStringList({QStringLiteral("/d/b.htm"), QStringLiteral("/d/c.HTML")}));
    EXPECT_TRUE(PlanDroppedFiles({QStringLiteral("/d/prog.exe")}, known).OpenHere.isEmpty());
}
