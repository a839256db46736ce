// Recovery files: the header says what the document was, the name whose run wrote it; the folder
// offers the files of runs that ended and refuses to be confused by damaged or foreign ones.

#include "document/RecoveryFiles.h"
#include "io/Recovery.h"
#include "support/EndedRun.h"
#include "support/RawFiles.h"
#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
TRecoveryRecord sampleRecord() {
    TRecoveryRecord r;
    r.FileName = "/home/anna/Brief 100%\n\xE9.txt"; // a line break, a per cent sign, a byte no UTF-8 has
    r.LineBreak = 2;
    r.Charset = 2;
    r.TextCharset = 2;
    r.Caret = 17;
    r.Time = QDateTime(QDate(2025, 3, 5), QTime(14, 3, 27, 123), Qt::UTC);
    r.Process = ThisProcess();
    r.DiskFile = TFileIdentity{true, 2049, 131, 4096, 1741183407123456789};
    r.TextLength = 5;
    return r;
}

void expectSame(const TRecoveryRecord& A, const TRecoveryRecord& B) {
    EXPECT_EQ(A.FileName, B.FileName);
    EXPECT_EQ(A.LineBreak, B.LineBreak);
    EXPECT_EQ(A.Charset, B.Charset);
    EXPECT_EQ(A.TextCharset, B.TextCharset);
    EXPECT_EQ(A.Caret, B.Caret);
    EXPECT_EQ(A.Time, B.Time);
    EXPECT_EQ(A.Process, B.Process);
    EXPECT_EQ(A.DiskFile, B.DiskFile);
    EXPECT_EQ(A.TextLength, B.TextLength);
}

} // namespace

TEST(RecoveryFiles, TheHeaderSaysWhatTheDocumentWasAndReadsBackTheSame) {
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        TRecoveryRecord r = sampleRecord();
        if (variant == 1) {
            r.FileName.clear(); // an unnamed document
            r.DiskFile.reset();
        } else if (variant == 2) {
            r.DiskFile = TFileIdentity(); // a named document whose file did not exist
            r.Charset = r.TextCharset = 0;
        }
        const QByteArray bytes = RecoveryHeader(r) + "Hallo";
        TRecoveryRecord back;
        qsizetype start = 0;
        ASSERT_TRUE(ParseRecoveryHeader(bytes, back, start));
        expectSame(back, r);
        EXPECT_EQ(bytes.mid(start), "Hallo");
    }
}

TEST(RecoveryFiles, DamagedOrForeignHeadersAreRefused) {
    const QByteArray good = RecoveryHeader(sampleRecord());
    // Each damage: a line of the good header replaced (or the whole file, when From is empty).
    struct TCase {
        const char* Name;
        QByteArray From, To;
    };
    const TCase cases[] = {
        {"empty", "", ""},
        {"another program's file", "", "#!/bin/sh\necho hallo\n"},
        {"a later version", "Recovery: 1", "Recovery: 2"},
        {"no empty line", "\n\n", "\n"},
        {"a field twice", "Caret: 17\n", "Caret: 17\nCaret: 18\n"},
        {"a field missing", "Caret: 17\n", ""},
        {"a value out of range", "Line-Break: 2", "Line-Break: 7"},
        {"mark and encoding disagree", "Byte-Order-Mark: 1", "Byte-Order-Mark: 0"},
        {"no time", "Time: 2025", "Time: gestern"},
        {"a line without a value", "Caret: 17", "Caret 17"},
    };
    for (const TCase& c : cases) {
        QByteArray bytes = c.From.isEmpty() ? c.To : QByteArray(good).replace(c.From, c.To);
        TRecoveryRecord r;
        qsizetype start = 0;
        EXPECT_FALSE(ParseRecoveryHeader(bytes, r, start)) << c.Name;
    }
    TRecoveryRecord cut;
    qsizetype cutStart = 0;
    EXPECT_FALSE(ParseRecoveryHeader(good.left(good.size() / 2), cut, cutStart)) << "cut in the header";
    // Fields of a later version of the same format are passed over.
    QByteArray later = good;
    later.replace("Caret: 17\n", "Caret: 17\nColour: blue\n");
    TRecoveryRecord r;
    qsizetype start = 0;
    EXPECT_TRUE(ParseRecoveryHeader(later, r, start));
}

TEST(RecoveryFiles, TheNameTellsWhoseItIs) {
    const TProcessIdentity& self = ThisProcess();
    TProcessIdentity back;
    for (const QString& tag : {QString(), QStringLiteral("c3")}) {
        const QString name = RecoveryFileName(self, tag);
        ASSERT_TRUE(ParseRecoveryFileName(name, back)) << name.toStdString();
        EXPECT_EQ(back.Pid, self.Pid);
        EXPECT_EQ(back.StartTicks, self.StartTicks);
        EXPECT_EQ(back.BootId, self.BootId);
        EXPECT_EQ(RecoveryOwnerState(back), TProcessState::Running);
    }
    for (const char* foreign :
         {"notizen.txt", ".a_b_1_2.vxr.neu", "a_b_x_2.vxr", "a_b.vxr", "a_b_1_2_c_d.vxr"})
        EXPECT_FALSE(ParseRecoveryFileName(QString::fromLatin1(foreign), back)) << foreign;
    TProcessIdentity ended = EndedRun();
    ASSERT_GT(ended.Pid, 0);
    ASSERT_TRUE(ParseRecoveryFileName(RecoveryFileName(ended), back));
    EXPECT_EQ(RecoveryOwnerState(back), TProcessState::Gone);
}

TEST(RecoveryFiles, TheFolderOffersTheWorkOfRunsThatEndedAndNamesWhatItCannotRead) {
    QTemporaryDir folder;
    const TProcessIdentity ended = EndedRun();
    ASSERT_GT(ended.Pid, 0);
    const auto path = [&](const QString& Name) { return folder.filePath(Name); };
    TRecoveryRecord r = sampleRecord();
    r.Process = ended;
    WriteRecoveryFile(path(RecoveryFileName(ended)), r, "Text des Beendeten");
    r.Time = r.Time.addSecs(-60);
    WriteRecoveryFile(path(RecoveryFileName(ended, QStringLiteral("c1"))), r, "früher");
    // This run's own file is no orphan.
    WriteRecoveryFile(path(RecoveryFileName(ThisProcess())), sampleRecord(), "meins");
    // A file whose text was cut, and one that is no recovery file at all.
    const QString cut = path(RecoveryFileName(ended, QStringLiteral("c2")));
    WriteRecoveryFile(cut, r, "ganz");
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(cut), ReadRawFile(QFile::encodeName(cut)).chopped(2)));
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(path(QStringLiteral("notizen.txt"))), "fremd"));
    // What an interrupted write of the ended run left behind goes; another run's stays.
    const QString leftOver = path(QLatin1Char('.') + RecoveryFileName(ended) + QStringLiteral(".neu"));
    const QString writing = path(QLatin1Char('.') + RecoveryFileName(ThisProcess()) + QStringLiteral(".neu"));
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(leftOver), "halb"));
    ASSERT_TRUE(WriteRawFile(QFile::encodeName(writing), "halb"));

    const QList<TOrphanRecovery> orphans = OrphanRecoveries(folder.path());
    ASSERT_EQ(orphans.size(), 4);
    // Readable ones first, oldest first.
    EXPECT_EQ(orphans[0].Path, path(RecoveryFileName(ended, QStringLiteral("c1"))));
    EXPECT_EQ(orphans[1].Path, path(RecoveryFileName(ended)));
    for (int i : {0, 1}) {
        EXPECT_TRUE(orphans[i].Readable);
        EXPECT_EQ(orphans[i].Record.FileName, sampleRecord().FileName);
    }
    QStringList unreadable;
    for (int i : {2, 3}) {
        EXPECT_FALSE(orphans[i].Readable);
        EXPECT_TRUE(orphans[i].Note.contains(QStringLiteral("keine lesbare Wiederherstellungsdatei")));
        unreadable << orphans[i].Path;
    }
    QStringList expected{cut, path(QStringLiteral("notizen.txt"))};
    unreadable.sort();
    expected.sort();
    EXPECT_EQ(unreadable, expected);
    EXPECT_FALSE(QFile::exists(leftOver));
    EXPECT_TRUE(QFile::exists(writing));

    // A file is taken over by one run only, and can be given back.
    QString claimed, second;
    ASSERT_TRUE(ClaimRecovery(orphans[1].Path, claimed));
    EXPECT_FALSE(ClaimRecovery(orphans[1].Path, second));
    TProcessIdentity owner;
    ASSERT_TRUE(ParseRecoveryFileName(QFileInfo(claimed).fileName(), owner));
    EXPECT_EQ(RecoveryOwnerState(owner), TProcessState::Running);
    TRecoveryRecord back;
    QByteArray text;
    ASSERT_TRUE(ReadRecoveryFile(claimed, back, text));
    EXPECT_EQ(text, "\xEF\xBB\xBFText des Beendeten") << "the text as the file would hold it, mark and all";
    EXPECT_TRUE(ReturnRecovery(claimed, orphans[1].Path));
    EXPECT_TRUE(QFile::exists(orphans[1].Path));
}
