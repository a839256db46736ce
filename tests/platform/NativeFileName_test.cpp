#include "platform/NativeFileName.h"
#include "support/VxTest.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(NativeFileName, EveryNameComesBackToItsOwnBytes) {
    const QByteArray names[] = {
        "/home/anna/brief.txt",
        "/home/anna/caf\xC3\xA9.txt", // UTF-8
        "/home/anna/caf\xE9.txt",     // code page 1252
        "/a/\xEF\xBB\xBF"
        "bom",                                 // a byte-order mark in front of a name part
        "/a/\xED\xA0\x80\xC0\xAF\xF5\x80\xFF", // a surrogate, an overlong form, bytes no UTF-8 has
        "/a/\xF0\x9F\x98\x80 \xE2\x82",        // a character beyond U+FFFF, then a cut sequence
    };
    for (const QByteArray& bytes : names) {
        SCOPED_TRACE(bytes.toStdString());
        const QString name = FileNameFromNative(bytes);
        EXPECT_EQ(NativeFileName(name), bytes);
        EXPECT_EQ(FileNameFromNative(NativeFileName(name)), name);
    }
    EXPECT_EQ(FileNameFromNative("/home/anna/caf\xC3\xA9.txt"), "/home/anna/café.txt");
}

TEST(NativeFileName, OnlyTheDisplayShowsReplacementCharacters) {
    const QString name = FileNameFromNative("/a/caf\xE9 \xF0\x9F\x98\x80.txt");
    EXPECT_EQ(DisplayFileName(name), "/a/caf\uFFFD \U0001F600.txt");
    EXPECT_EQ(DisplayFileName("/a/café.txt"), "/a/café.txt");
    // Text typed by the user is never taken for bytes.
    EXPECT_EQ(NativeFileName("/a/café.txt"), "/a/caf\xC3\xA9.txt");
}

TEST(NativeFileName, RelativeNamesStartInTheCurrentFolder) {
    const QString here = QDir::currentPath();
    EXPECT_EQ(AbsoluteFileName("a/../b.txt"), here + "/b.txt");
    EXPECT_EQ(AbsoluteFileName("/x/./y//z.txt"), "/x/y/z.txt");
    EXPECT_EQ(AbsoluteFileName(""), "");
    EXPECT_EQ(NativeFileName(AbsoluteFileName(FileNameFromNative("caf\xE9.txt"))),
              QDir::currentPath().toUtf8() + "/caf\xE9.txt");
}
