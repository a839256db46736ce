// The safe writer against real faults: a file size limit in a child process (the system's own short
// write and EFBIG), a folder the writing user may not change, hard links, foreign owners, extended
// attributes and access control lists.

#include "io/SafeWriter.h"
#include "support/ChildRun.h"
#include "support/VxTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// 1 << 20 = 1048576 bytes: the chunk size `inPieces` feeds to the sink, and the unit in which the
// size limits below are placed inside a chosen piece.
constexpr qsizetype piece = qsizetype(1) << 20;

// Text of Size bytes that differs from line to line, so a piece out of place would show.
QByteArray text(qsizetype Size, char Tag) {
    // Appends numbered lines until there are at least `Size` bytes, then cuts to exactly `Size`;
    // `Size` 0 gives an empty array. `Tag` keeps old and new text apart.
    QByteArray out;
    out.reserve(Size);
    for (int n = 0; out.size() < Size; ++n)
        out += Tag + QByteArray::number(n) + " Zeile mit etwas Text darin\n";
    out.truncate(Size);
    return out;
}

// Hands Bytes to the writer a piece at a time, as the codec does.
TWriteProducer inPieces(const QByteArray& Bytes) {
    // Captures `Bytes` by value, so the producer stays usable after the caller's array is gone.
    // For 3 * piece + 1000 bytes the sink is called with 1048576, 1048576, 1048576 and then 1000
    // bytes; for empty bytes it is never called.
    return [Bytes](const TWriteSink& Sink) {
        for (qsizetype at = 0; at < Bytes.size(); at += piece)
            Sink(Bytes.constData() + at, qMin(piece, Bytes.size() - at));
    };
}

QByteArray native(const QString& Path) {
    return QFile::encodeName(Path);
}

struct stat statOf(const QString& Path) {
    // Zero-initialised because the `lstat` result is ignored: a missing path yields zeros, not
    // garbage. `lstat` reports a symbolic link itself, which the `S_ISLNK` checks rely on.
    struct stat s {};
    ::lstat(native(Path).constData(), &s);
    return s;
}

QByteArray attribute(const QString& Path, const char* Name) {
    QByteArray value(256, '\0');
    // `getxattr` returns -1 when the attribute is absent or longer than the 256-byte buffer; both
    // show as "<fehlt>", otherwise the value is cut to its real length `n`.
    const ssize_t n = ::getxattr(native(Path).constData(), Name, value.data(), size_t(value.size()));
    return n < 0 ? QByteArray("<fehlt>") : value.left(n);
}

// An access control list in the kernel's format: owner rw, user Uid r, group r, mask r, others none.
QByteArray accessList(uid_t Uid) {
    struct Entry {
        quint16 Tag, Perm;
        quint32 Id;
    };
    const Entry entries[] = {{0x01, 6, ~0u}, {0x02, 4, Uid}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    QByteArray list;
    const quint32 version = 2;
    // The version word comes first, then the entries copied as raw memory; this relies on `Entry`
    // being 8 bytes without padding and on the host's byte order.
    list.append(reinterpret_cast<const char*>(&version), 4);
    list.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return list;
}

class SafeWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Others must reach the folder: some children run as "nobody".
        ASSERT_EQ(::chmod(native(dir.path()).constData(), 0755), 0);
        // Fails the fixture on systems without a "nobody" account; the children that drop
        // privileges need its ids.
        const passwd* nobody = ::getpwnam("nobody");
        ASSERT_NE(nobody, nullptr);
        nobodyUid = nobody->pw_uid;
        nobodyGid = nobody->pw_gid;
    }
    QString path(const QString& Name) const { return dir.filePath(Name); }
    void write(const QString& Name, const QByteArray& Bytes) {
        QFile file(path(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(Bytes), Bytes.size());
    }
    QByteArray read(const QString& Name) const {
        QFile file(path(Name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<fehlt>");
    }
    QStringList entries(const QString& Folder) const {
        // Hidden and system entries are listed too, so a dot-named temporary file left by the
        // writer would be seen.
        return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Runs Save in a child process whose files may not grow beyond Limit bytes (see RunInChild), as
    // "nobody" when AsNobody is set. Returns the message of the ESaveError raised, or what else happened.
    QString saveInChild(rlim_t Limit, bool AsNobody, const std::function<void()>& Save) {
        // The child's result is a byte string: the `ESaveError` message, or a marker for no error
        // or for any other exception, turned back into text here.
        return QString::fromUtf8(RunInChild({Limit, AsNobody}, [&]() -> QByteArray {
            try {
                Save();
            } catch (const ESaveError& E) {
                return E.Message().toUtf8();
            } catch (...) {
                return "<anderer Fehler>";
            }
            return "<kein Fehler>";
        }));
    }

    QTemporaryDir dir;
    uid_t nobodyUid = 0;
    gid_t nobodyGid = 0;
};
} // namespace

TEST_F(SafeWriterTest, AFailedWriteLeavesTheFileByteForByteAndNothingBehind) {
    // 200 << 10 = 204800 bytes. The 300 << 10 = 307200 limit leaves room to copy this original
    // aside but falls inside the new text's first 1048576-byte piece; 3 * piece + 500 = 3146228
    // falls 500 bytes into the final 1000-byte piece.
    const QByteArray original = text(200 << 10, 'a');
    const QByteArray longer = text(3 * piece + 1000, 'n'); // four pieces, the last one short
    const QString tooBig = QStringLiteral("Die Datei wird größer, als das System erlaubt.");
    struct TCase {
        const char* Name;
        rlim_t Limit;
        bool ReadOnlyFolder; // written by "nobody", who may write the file but not the folder: in place
        bool HardLink;       // another name for the file: in place
    } cases[] = {
        {"beside, inside the first piece", 300 << 10, false, false},
        {"beside, inside the last piece", 3 * piece + 500, false, false},
        {"in place in a closed folder, inside the first piece", 300 << 10, true, false},
        {"in place in a closed folder, inside the last piece", 3 * piece + 500, true, false},
        {"in place with a hard link, inside the first piece", 300 << 10, false, true},
        {"in place with a hard link, inside the last piece", 3 * piece + 500, false, true},
    };
    // Numbers the cases so that each one gets its own folder and temporary folder.
    int n = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = path(QString::number(++n));
        const QString temporary = path(QString::number(n) + "-tmp");
        ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(temporary));
        const QString file = folder + "/doc.txt";
        write(QString::number(n) + "/doc.txt", original);
        if (c.HardLink) {
            ASSERT_EQ(::link(native(file).constData(), native(folder + "/zweiter.txt").constData()), 0);
        }
        // The temporary folder belongs to "nobody" so that a child running as "nobody" can put its
        // copy there.
        ASSERT_EQ(::chown(native(temporary).constData(), nobodyUid, nobodyGid), 0);
        if (c.ReadOnlyFolder) {
            // Only the file is given to "nobody": the child may write it but not create entries in
            // its folder, so the writer must work in place.
            ASSERT_EQ(::chown(native(file).constData(), nobodyUid, nobodyGid), 0);
        }
        const QStringList before = entries(folder);
        // The folder listing and inode are taken before the save, so the checks below can prove
        // the same inode still holds the original.
        const struct stat was = statOf(file);

        // Set only around the child run and removed right after, so later cases and tests see the
        // default.
        qputenv("TMPDIR", native(temporary)); // where a copy aside goes when the folder is closed
        const QString message =
            saveInChild(c.Limit, c.ReadOnlyFolder, [&] { WriteFileSafely(file, inPieces(longer)); });
        qunsetenv("TMPDIR");

        EXPECT_EQ(message, "Datei \"" + file + "\" kann nicht erstellt werden. " + tooBig);
        EXPECT_TRUE(read(QString::number(n) + "/doc.txt") == original) << "the original is intact";
        // An unchanged inode shows the file was neither replaced nor recreated.
        EXPECT_EQ(statOf(file).st_ino, was.st_ino);
        EXPECT_EQ(entries(folder), before) << "nothing half-written stays behind";
        EXPECT_EQ(entries(temporary), QStringList()) << "the copy aside goes";
        if (c.HardLink) {
            EXPECT_TRUE(read(QString::number(n) + "/zweiter.txt") == original);
        }
    }
}

TEST_F(SafeWriterTest, WithoutRoomForTheCopyAsideTheFileIsNotTouched) {
    // In a folder closed to the writer, a file larger than the limit cannot be copied aside anywhere.
    const QByteArray original = text(400 << 10, 'a');
    write("doc.txt", original);
    ASSERT_TRUE(QDir().mkpath(path("tmp")));
    ASSERT_EQ(::chown(native(path("doc.txt")).constData(), nobodyUid, nobodyGid), 0);
    ASSERT_EQ(::chown(native(path("tmp")).constData(), nobodyUid, nobodyGid), 0);
    qputenv("TMPDIR", native(path("tmp")));
    const QString message =
        saveInChild(300 << 10, true, [&] { WriteFileSafely(path("doc.txt"), QByteArray("kurz")); });
    qunsetenv("TMPDIR");
    EXPECT_EQ(message,
              "Datei \"" + path("doc.txt") +
                  "\" kann nicht erstellt werden. Vor dem Schreiben an Ort und Stelle lässt sich keine "
                  "Sicherungskopie anlegen: Die Datei wird größer, als das System erlaubt.");
    EXPECT_TRUE(read("doc.txt") == original);
    EXPECT_EQ(entries(path("tmp")), QStringList());
}

TEST_F(SafeWriterTest, TheFileStaysTheUsersAcrossASave) {
    // Without root the test fails rather than being skipped.
    ASSERT_EQ(::geteuid(), 0u) << "the owner of another user can only be kept (and tested) as root";
    struct TCase {
        const char* Name;
        std::function<void(const QString& File)> Prepare;
        std::function<void(const QString& File)> Check;
    } cases[] = {
        {"a hard link sees the new text",
         [&](const QString& File) {
             ::link(native(File).constData(), native(path("anderer-name.txt")).constData());
         },
         [&](const QString& File) {
             EXPECT_EQ(read("anderer-name.txt"), "neu");
             // The same inode and a link count of 2 show that the new text went into the existing
             // inode rather than into a new file renamed over it.
             EXPECT_EQ(statOf(File).st_ino, statOf(path("anderer-name.txt")).st_ino);
             EXPECT_EQ(statOf(File).st_nlink, 2u);
             ::unlink(native(path("anderer-name.txt")).constData());
         }},
        {"another user's file stays theirs, with group and set-group-id bit",
         [&](const QString& File) {
             ::chown(native(File).constData(), nobodyUid, nobodyGid);
             ::chmod(native(File).constData(), 02640);
         },
         [&](const QString& File) {
             EXPECT_EQ(statOf(File).st_uid, nobodyUid);
             EXPECT_EQ(statOf(File).st_gid, nobodyGid);
             // Masking with 07777 keeps the set-group-id bit in the comparison; 0777 would hide
             // it.
             EXPECT_EQ(statOf(File).st_mode & 07777, 02640u);
         }},
        {"extended attributes and the access control list stay",
         [&](const QString& File) {
             const QByteArray acl = accessList(nobodyUid);
             ASSERT_EQ(::setxattr(native(File).constData(), "user.vellumix", "wert", 4, 0), 0);
             ASSERT_EQ(::setxattr(native(File).constData(), "system.posix_acl_access", acl.constData(),
                                  size_t(acl.size()), 0),
                       0);
         },
         [&](const QString& File) {
             EXPECT_EQ(attribute(File, "user.vellumix"), "wert");
             EXPECT_EQ(attribute(File, "system.posix_acl_access"), accessList(nobodyUid));
             EXPECT_EQ(statOf(File).st_mode & 0777, 0640u) << "the mask shows as the group's bits";
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        write("doc.txt", "alt");
        ::chmod(native(path("doc.txt")).constData(), 0644);
        c.Prepare(path("doc.txt"));
        WriteFileSafely(path("doc.txt"), QByteArray("neu"));
        EXPECT_EQ(read("doc.txt"), "neu");
        c.Check(path("doc.txt"));
        // Only "doc.txt" may remain: no temporary or backup file is left beside it.
        EXPECT_EQ(entries(dir.path()), QStringList{"doc.txt"});
        ::unlink(native(path("doc.txt")).constData());
    }
}

TEST_F(SafeWriterTest, ALinkStaysALinkAndTheFileItLeadsToIsWritten) {
    ASSERT_TRUE(QDir().mkpath(path("ziel")));
    write("ziel/text.txt", "alt");
    // Relative targets resolve from the link's own folder. `WriteFileSafely` must follow both
    // links of the chain and write "ziel/text.txt", while `lstat` still shows both names as links.
    ASSERT_EQ(::symlink("ziel/text.txt", native(path("verweis.txt")).constData()), 0);
    ASSERT_EQ(::symlink("verweis.txt", native(path("zweiter-verweis.txt")).constData()), 0);
    WriteFileSafely(path("zweiter-verweis.txt"), QByteArray("neu"));
    EXPECT_EQ(read("ziel/text.txt"), "neu");
    EXPECT_TRUE(S_ISLNK(statOf(path("verweis.txt")).st_mode));
    EXPECT_TRUE(S_ISLNK(statOf(path("zweiter-verweis.txt")).st_mode));

    // A link that leads nowhere yet: the file appears where it points.
    ASSERT_EQ(::symlink("ziel/neu.txt", native(path("offen.txt")).constData()), 0);
    WriteFileSafely(path("offen.txt"), QByteArray("erst jetzt"));
    EXPECT_EQ(read("ziel/neu.txt"), "erst jetzt");
    EXPECT_TRUE(S_ISLNK(statOf(path("offen.txt")).st_mode));
}

TEST_F(SafeWriterTest, OnlyRegularFilesAreWrittenAndCreateOnlyNeverReplaces) {
    ASSERT_EQ(::mkfifo(native(path("fifo")).constData(), 0600), 0);
    // Only `ESaveError` is caught; any other exception escapes and fails the test.
    const auto messageOf = [](const std::function<void()>& Write) {
        try {
            Write();
        } catch (const ESaveError& E) {
            return E.Message();
        }
        return QStringLiteral("<kein Fehler>");
    };
    EXPECT_EQ(messageOf([&] { WriteFileSafely(path("fifo"), QByteArray("x")); }),
              "Datei \"" + path("fifo") +
                  "\" kann nicht erstellt werden. Eine benannte Pipe (FIFO) ist keine normale Datei.");

    TWriteOptions createOnly;
    createOnly.CreateOnly = true;
    createOnly.NewFileMode = 0640;
    write("da.txt", "alt");
    // A dangling link counts as existing for `CreateOnly`; the check after the loop shows its
    // target was not created through it.
    ASSERT_EQ(::symlink("nirgendwo", native(path("haengt")).constData()), 0);
    for (const char* name : {"da.txt", "haengt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(messageOf([&] { WriteFileSafely(path(name), QByteArray("x"), createOnly); }),
                  "Datei \"" + path(name) + "\" kann nicht erstellt werden. Die Datei existiert bereits.");
    }
    EXPECT_EQ(read("da.txt"), "alt");
    EXPECT_FALSE(QFileInfo::exists(path("nirgendwo")));

    // A nanosecond time with a non-zero sub-second part, so any rounding to seconds or
    // microseconds would show in the returned identity.
    createOnly.ModifiedNs = qint64(1234567890) * 1000000000 + 123456789;
    const TFileIdentity identity = WriteFileSafely(path("neu.txt"), QByteArray("neu"), createOnly);
    EXPECT_EQ(read("neu.txt"), "neu");
    // The umask can only be read by setting it, so it is restored at once. With umask 022, for
    // example, 0640 & ~022 stays 0640.
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(statOf(path("neu.txt")).st_mode & 0777, 0640u & ~umask);
    EXPECT_EQ(identity.ModifiedNs, *createOnly.ModifiedNs);
    // 3 is the byte count of "neu".
    EXPECT_EQ(identity.Size, 3);
    EXPECT_EQ(identity.Inode, quint64(statOf(path("neu.txt")).st_ino));
}
