/*
 * Tests the replace-in-files run from start to finish. Each test writes files into a TFileTree,
 * then replace() counts and replaces with a TReplaceInFiles over the tree's path. The test then
 * checks the bytes left on disk, the count and stats, and the per-file results that OnFile
 * reported. The callbacks Claim and OnUnencodable are set through Setup, so Count and Run both use
 * them. The failed-write case runs in a child process under a file size limit, so the limit never
 * touches the test process.
 */
#include "FileTree.h"
#include "platform/FileSystem.h"
#include "search/ReplaceInFiles.h"
#include "support/ChildRun.h"
#include "support/VxTest.h"

#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

namespace {
// Case-sensitive literal text, not whole words; the fourth field says whether Text is a regular
// expression.
TPatternSpec plain(const char* Text) {
    return {QString::fromUtf8(Text), true, false, false};
}
TPatternSpec regex(const char* Text) {
    return {QString::fromUtf8(Text), true, false, true};
}

// TRun holds what one run reports: the count taken before replacing, the stats after it, and one
// result per file, keyed by the path relative to the tree.
struct TRun {
    TReplaceCount Count;
    TReplaceInFilesStats Stats;
    QMap<QString, TReplaceFileResult> Files;
};

// Counts, then replaces, as the window does after the user said yes.
TRun replace(const TFileTree& Tree, const TPatternSpec& Spec, const QString& Replacement, bool Backup,
             const std::function<void(TReplaceInFiles&)>& Setup = {}) {
    TReplaceInFiles replace({Tree.Path(), true, {}}, std::make_shared<TSearchPattern>(Spec), Replacement,
                            Backup);
    TRun run;
    // A later report for the same path overwrites the earlier one.
    replace.OnFile = [&](const TReplaceFileResult& R) { run.Files[R.Path] = R; };
    // Setup runs before Count, so any callback it installs is in place for counting and for
    // replacing alike.
    if (Setup) Setup(replace);
    run.Count = replace.Count();
    run.Stats = replace.Run();
    return run;
}
} // namespace

TEST(ReplaceInFiles, BytesOutsideTheOccurrencesStayAsTheyWere) {
    // Each file in its encoding and line-break style, with the replacement as its bytes must read:
    // a replacement holding a line break gets the file's first break, an umlaut the file's encoding.
    struct TFile {
        const char* Name;
        QByteArray Bytes;
        QByteArray Replacement;
    };
    const TFile files[] = {
        // plain ASCII is code page 1252 to the codec
        {"lf.txt", "foo bar\nfoo\n\nend foo", "B\xE4r\n"},
        {"cp1252.txt",
         "Gr\xFC\xDF"
         "e foo\r\nfoo!\r\n\x1A",
         "B\xE4r\r\n"},
        {"bom-mac.txt",
         "\xEF\xBB\xBF"
         "foo\r\xC3\xA4"
         "foo\n foo \r\n",
         "B\xC3\xA4r\r"},
        {"mixed-ascii.txt", "x\r\nfoo\ny\rfoo", "B\xE4r\r\n"},
        {"sub/keine-treffer.txt", "\xFC nichts \r\n", ""},
    };
    TFileTree tree;
    for (const TFile& f : files)
        tree.Write(f.Name, f.Bytes);
    // The NUL byte makes this file count as skipped rather than searched, so its "foo" stays.
    tree.Write("bild.bin", QByteArray("\x00 foo", 5));

    const TRun run = replace(tree, plain("foo"), QStringLiteral("Bär\r\n"), false);
    // 3 in lf.txt, 2 in cp1252.txt, 3 in bom-mac.txt and 2 in mixed-ascii.txt give 10 in 4 files.
    EXPECT_EQ(run.Count.Occurrences, 10);
    EXPECT_EQ(run.Count.Files, 4);
    EXPECT_EQ(ReplaceQuestion(run.Count), "10 Vorkommen in 4 Dateien ersetzen?");
    EXPECT_EQ(run.Stats.Occurrences, 10);
    EXPECT_EQ(run.Stats.Files, 4);
    // The file without a match is searched but adds nothing to Files.
    EXPECT_EQ(run.Stats.Searched, 5);
    EXPECT_EQ(run.Stats.Skipped, 1);
    EXPECT_EQ(run.Stats.Failed, 0);
    for (const TFile& f : files)
        EXPECT_EQ(tree.Read(f.Name), QByteArray(f.Bytes).replace("foo", f.Replacement)) << f.Name;
    EXPECT_EQ(tree.Read("bild.bin"), QByteArray("\x00 foo", 5));
    // Only the four files with occurrences are reported, not the binary or the one without a
    // match.
    EXPECT_EQ(run.Files.size(), 4);
    EXPECT_EQ(run.Files["lf.txt"].Outcome, TReplaceFileResult::roReplaced);
    EXPECT_EQ(run.Files["lf.txt"].Occurrences, 3);
    EXPECT_EQ(tree.Entries(),
              QStringList({"bild.bin", "bom-mac.txt", "cp1252.txt", "lf.txt", "mixed-ascii.txt"}));
}

TEST(ReplaceInFiles, RegularExpressionsReplaceWithGroupsInTheFilesEncoding) {
    TFileTree tree;
    tree.Write("cp1252.txt", "M\xFCller@web\r\nx@y\n");
    tree.Write("utf8.txt", "M\xC3\xBCller@web\nx@y\r\n");
    // The pattern takes in line breaks and the file has lone ones: searched as the editor holds it.
    tree.Write("zeilen.txt", "a\nb\rc\r\nd");
    const TRun run =
        replace(tree, regex("(\\w+)@(\\w+)|(?<=b)\\R(?=c)"), QStringLiteral("$2 bei \\U$1"), false);
    // Two addresses in each of the two address files, plus the lone CR between b and c in
    // zeilen.txt, give 5.
    EXPECT_EQ(run.Stats.Occurrences, 5);
    EXPECT_EQ(tree.Read("cp1252.txt"), QByteArray("web bei M\xDCLLER\r\ny bei X\n"));
    EXPECT_EQ(tree.Read("utf8.txt"), QByteArray("web bei M\xC3\x9CLLER\ny bei X\r\n"));
    // The line-break alternative sets no groups, so $2 and $1 are empty and only " bei " takes the
    // CR's place.
    EXPECT_EQ(tree.Read("zeilen.txt"), QByteArray("a\nb bei c\r\nd"));
}

TEST(ReplaceInFiles, NumberedBackupsUnlessSwitchedOff) {
    for (const bool backup : {true, false}) {
        SCOPED_TRACE(backup ? "with backups" : "without");
        TFileTree tree;
        tree.Write("a.txt", "foo\n");
        // With .000 already taken, the new backup gets the next free number, .001.
        tree.Write("a.txt.bak.000", "older backup\n");
        tree.Write("b.txt", "no match\n");
        const TRun run = replace(tree, plain("foo"), QStringLiteral("bar"), backup);
        EXPECT_EQ(tree.Read("a.txt"), QByteArray("bar\n"));
        if (backup) {
            EXPECT_EQ(run.Files["a.txt"].Backup, 1);
            EXPECT_EQ(tree.Read("a.txt.bak.001"), QByteArray("foo\n"));
            EXPECT_EQ(tree.Entries(), QStringList({"a.txt", "a.txt.bak.000", "a.txt.bak.001", "b.txt"}));
        } else {
            // Backup is -1 when no backup was written.
            EXPECT_EQ(run.Files["a.txt"].Backup, -1);
            EXPECT_EQ(tree.Entries(), QStringList({"a.txt", "a.txt.bak.000", "b.txt"}));
        }
        // The backup the run made still holds the match: files the run writes are never searched by it.
        EXPECT_EQ(tree.Read("a.txt.bak.000"), QByteArray("older backup\n"));
    }
}

TEST(ReplaceInFiles, TheFileTheWindowHoldsIsGivenToIt) {
    TFileTree tree;
    tree.Write("offen.txt", "foo foo\n");
    tree.Write("zu.txt", "foo\n");
    QStringList asked;
    const TRun run = replace(tree, plain("foo"), QStringLiteral("bar"), true, [&](TReplaceInFiles& R) {
        // Claim gets the full file name and the file's identity; it takes only the file whose
        // identity equals offen.txt's.
        R.Claim = [&](const QString& FileName, const TFileIdentity& Identity) {
            asked << QFileInfo(FileName).fileName();
            TFileStatus open;
            StatusOf(tree.Native("offen.txt"), open);
            return Identity == open.Identity;
        };
    });
    asked.sort();
    // Each file is asked twice, once while counting and once while replacing.
    EXPECT_EQ(asked, QStringList({"offen.txt", "offen.txt", "zu.txt", "zu.txt"}));
    EXPECT_EQ(run.Count.Claimed, QStringList({"offen.txt"}));
    // The claimed file's two occurrences are left out of the count and listed under Claimed
    // instead.
    EXPECT_EQ(run.Count.Occurrences, 1);
    EXPECT_EQ(run.Files["offen.txt"].Outcome, TReplaceFileResult::roClaimed);
    EXPECT_EQ(run.Files["offen.txt"].Occurrences, 2);
    EXPECT_EQ(run.Files["offen.txt"].FileName, tree.Path() + "/offen.txt");
    // A claimed file is reported with its occurrences but left untouched on disk.
    EXPECT_EQ(tree.Read("offen.txt"), QByteArray("foo foo\n"));
    EXPECT_EQ(tree.Read("zu.txt"), QByteArray("bar\n"));
    // Backups are on, so only the replaced file gets one.
    EXPECT_EQ(tree.Entries(), QStringList({"offen.txt", "zu.txt", "zu.txt.bak.000"}));
}

TEST(ReplaceInFiles, AReplacementCodePage1252CannotHoldIsAskedForPerFile) {
    const struct {
        TUnencodableAnswer Answer;
        QByteArray Expected;
        TReplaceFileResult::TOutcome Outcome;
    } rows[] = {
        {uaLeave,
         "Gr\xFC\xDF"
         "e x\nx\r",
         TReplaceFileResult::roLeft},
        {uaQuestionMarks,
         "Gr\xFC\xDF"
         "e ?\n?\r",
         TReplaceFileResult::roReplaced},
        {uaUtf8,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x86\x92\n\xE2\x86\x92\r",
         TReplaceFileResult::roReplaced},
    };
    for (const auto& r : rows) {
        TFileTree tree;
        tree.Write("cp1252.txt", "Gr\xFC\xDF"
                                 "e x\nx\r");
        tree.Write("utf8.txt", "\xC3\xA4 x\n");
        QStringList asked;
        const TRun run = replace(tree, plain("x"), QStringLiteral("→"), false, [&](TReplaceInFiles& R) {
            R.OnUnencodable = [&](const QString& Path) {
                asked << Path;
                return r.Answer;
            };
        });
        // The arrow has no code page 1252 byte; the UTF-8 file can hold it and is never listed.
        EXPECT_EQ(run.Count.Unencodable, QStringList({"cp1252.txt"}));
        // The question comes once per file for the whole run, although the file is both counted
        // and replaced.
        EXPECT_EQ(asked, QStringList({"cp1252.txt"}));
        EXPECT_EQ(run.Files["cp1252.txt"].Outcome, r.Outcome);
        EXPECT_EQ(tree.Read("cp1252.txt"), r.Expected);
        EXPECT_EQ(tree.Read("utf8.txt"), QByteArray("\xC3\xA4 \xE2\x86\x92\n"));
    }
}

TEST(ReplaceInFiles, AFailedWriteLeavesThatFileAsItWasAndTheOthersAreDone) {
    // The files may not grow beyond 64 KiB: the large one (and its backup) cannot be written.
    for (const bool backup : {false, true}) {
        SCOPED_TRACE(backup ? "with backups" : "without");
        TFileTree tree;
        QByteArray large;
        // The file grows past 100 KiB, well beyond the 64 KiB the child may write.
        while (large.size() < 100 * 1024)
            large += "eine Zeile mit foo darin\n";
        tree.Write("gross.txt", large);
        tree.Write("klein1.txt", "foo\n");
        tree.Write("sub/klein2.txt", "ein foo\n");
        // Work done in the child comes back only as the bytes this lambda returns.
        const QByteArray answer = RunInChild({64 * 1024, false}, [&] {
            const TRun run = replace(tree, plain("foo"), QStringLiteral("bar"), backup);
            QByteArray out;
            for (const TReplaceFileResult& r : run.Files)
                out += r.Path.toUtf8() + ": " + QByteArray::number(r.Outcome) + " " +
                       r.Message.simplified().toUtf8() + "\n";
            return out + QByteArray::number(run.Stats.Files) + " " + QByteArray::number(run.Stats.Failed);
        });
        // Three result lines, ordered by path since QMap sorts its keys, then the stats line with
        // no trailing break.
        const QList<QByteArray> lines = answer.split('\n');
        ASSERT_EQ(lines.size(), 4) << answer.toStdString();
        EXPECT_TRUE(lines[0].startsWith("gross.txt: 3 ")) << lines[0].toStdString();
        // The message names the file that could not be written: the backup when backups are on,
        // else the file itself.
        EXPECT_TRUE(lines[0].contains(backup ? ".bak.000" : "gross.txt")) << lines[0].toStdString();
        EXPECT_EQ(lines[1], "klein1.txt: 0 ");
        EXPECT_EQ(lines[2], "sub/klein2.txt: 0 ");
        // Two files replaced, one failed.
        EXPECT_EQ(lines[3], "2 1");
        EXPECT_EQ(tree.Read("gross.txt"), large);
        EXPECT_EQ(tree.Read("klein1.txt"), QByteArray("bar\n"));
        EXPECT_EQ(tree.Read("sub/klein2.txt"), QByteArray("ein bar\n"));
        // Nothing half-written is left beside the files.
        EXPECT_EQ(tree.Entries(), backup ? QStringList({"gross.txt", "klein1.txt", "klein1.txt.bak.000"})
                                         : QStringList({"gross.txt", "klein1.txt"}));
    }
}
