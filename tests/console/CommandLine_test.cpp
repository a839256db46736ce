/*
 * Checks command-line splitting against a table of lines and expected words, that ShellQuote
 * output splits back to the text it quoted, and that the batch-tool line puts the batch file and
 * the command into one /bin/sh -c argument.
 */
#include "console/CommandLine.h"
#include "console/ConsoleRunner.h"
#include "support/VxTest.h"

#include <gtest/gtest.h>

TEST(CommandLine, SplitsLikeAShellWithoutExpandingAnything) {
    const struct {
        const char* Line;
        QStringList Words;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"make", {"make"}},
        {"  make   -C  src\tall ", {"make", "-C", "src", "all"}},
        {"ls \"mein Ordner\" 'dein Ordner'", {"ls", "mein Ordner", "dein Ordner"}},
        {"echo a\\ b", {"echo", "a b"}},
        {"echo \"x\\\"y\\\\z\\n\"", {"echo", "x\"y\\z\\n"}},
        {"echo 'a\\b\"c'", {"echo", "a\\b\"c"}},
        {"echo \"\" ''", {"echo", "", ""}},
        {"echo ab'c d'\"e\"f", {"echo", "abc def"}},
        // No shell: operators and variables reach the program as they are.
        {"ls | grep $HOME > x; *", {"ls", "|", "grep", "$HOME", ">", "x;", "*"}},
        {"echo a \\\n b", {"echo", "a", "b"}},
        {"echo 'offen bis zum Ende", {"echo", "offen bis zum Ende"}},
        {"ä ö", {"ä", "ö"}},
    };
    // The line is streamed on failure so the message names the case.
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.Line)), c.Words) << c.Line;
}

TEST(CommandLine, QuotedTextSplitsBackUnchanged) {
    // The empty string, an apostrophe and shell metacharacters are the texts quoting most easily
    // gets wrong; the leading word x shows the quoted text stays one separate word.
    for (const QString& text :
         {QString(), QStringLiteral("a b"), QStringLiteral("it's"), QStringLiteral("'\"\\$`*")})
        EXPECT_EQ(SplitCommandLine(QStringLiteral("x ") + ShellQuote(text)), QStringList({"x", text}));
}

TEST(CommandLine, BatchToolHandsBatchFileAndCommandToTheShell) {
    const QString line = TConsoleRunner::BatchToolCommandLine(QStringLiteral("/opt/Mein 'Tool'/Vellumix.sh"),
                                                              QStringLiteral("build \"x y\" && echo $HOME"));
    // The path's single quotes come back escaped as '\'', while the user's command stays unquoted,
    // so the inner shell acts on && and $HOME.
    EXPECT_EQ(SplitCommandLine(line),
              QStringList({"/bin/sh", "-c",
                           "/bin/sh '/opt/Mein '\\''Tool'\\''/Vellumix.sh' build \"x y\" && echo $HOME"}));
}
