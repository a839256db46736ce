/*
 * Tests file-name helpers on UTF-16 strings. They split a path into folder, name, extension and
 * base, swap the extension, and build a link from one file to another relative to the linking
 * file's folder. Each table pairs an input with the expected results as UTF-8.
 */
#include "common/std/FileNames.h"
#include "common/std/TextConv.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(FileNames, Parts) {
    struct Row {
        const char16_t* name;
        const char* path;
        const char* fileName;
        const char* ext;
        const char* base;
    };
    // The extension comes without its dot and only from the last dot of the name part, so a
    // leading dot makes the whole name the extension and leaves the base empty. ExtractFilePath
    // drops the final '/', so "/index.html" gives "".
    const Row rows[] = {
        {u"/web/index.html", "/web", "index.html", "html", "index"},
        {u"/index.html", "", "index.html", "html", "index"},
        {u"index.html", "", "index.html", "html", "index"},
        {u"archive.tar.gz", "", "archive.tar.gz", "gz", "archive.tar"},
        {u".htaccess", "", ".htaccess", "htaccess", ""},
        {u"/a.b/readme", "/a.b", "readme", "", "readme"}, // the dot in the folder is no extension
        {u"name.", "", "name.", "", "name"},
        {u"/web/site/", "/web/site", "", "", ""},
        {u"web//x.png", "web/", "x.png", "png", "x"}, // one trailing delimiter is removed
        {u"", "", "", "", ""},
        {u"/ü ö/Bild 1.JPEG", "/ü ö", "Bild 1.JPEG", "JPEG", "Bild 1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.name));
        EXPECT_EQ(U16ToUtf8(ExtractFilePath(r.name)), r.path);
        EXPECT_EQ(U16ToUtf8(ExtractFileName(r.name)), r.fileName);
        EXPECT_EQ(U16ToUtf8(ExtractFileExt(r.name)), r.ext);
        EXPECT_EQ(U16ToUtf8(ExtractFileBase(r.name)), r.base);
    }
    // Both delimiter helpers leave a path that is already in the wanted form unchanged.
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/web"), u"/web/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/web/"), u"/web/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/web/"), u"/web");
}

TEST(FileNames, ChangeFileExt) {
    struct Row {
        const char16_t* name;
        const char16_t* ext;
        const char* expected;
    };
    // The name is cut at its last dot and a dot plus the new extension is appended. ".htaccess"
    // counts entirely as extension, so only ".bak" remains.
    const Row rows[] = {
        {u"a.txt", u"html", "a.html"},
        {u"a", u"html", "a.html"},
        {u"a.txt", u"", "a."},
        {u"a.txt", u".html", "a..html"},
        {u"", u"html", ".html"},
        {u"a..txt", u"html", "a.html"}, // the rest already ends with a dot
        {u"/my.dir/file", u"html", "/my.dir/file.html"},
        {u"/web/archive.tar.gz", u"zip", "/web/archive.tar.zip"},
        {u".htaccess", u"bak", ".bak"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.name));
        EXPECT_EQ(U16ToUtf8(ChangeFileExt(r.name, r.ext)), r.expected);
    }
}

TEST(FileNames, CreateLinkIsRelativeToTheBaseFilesOwnFolder) {
    struct Row {
        const char16_t* target;
        const char16_t* base;
        const char* expected;
    };
    // Paths are cleaned of "//" and "." and compared with case. Each folder of the base below the
    // common root becomes one "..". If either path is relative, the target comes back unchanged.
    const Row rows[] = {
        {u"/web/site/img/a.png", u"/web/site/index.html", "img/a.png"},
        {u"/web/site/b.html", u"/web/site/index.html", "b.html"},
        {u"/web/other/b.png", u"/web/site/index.html", "../other/b.png"},
        {u"/web/a.css", u"/web/site/sub/page.html", "../../a.css"},
        {u"/srv/x/y.png", u"/web/site/index.html", "../../srv/x/y.png"},
        {u"/web/Site/a.png", u"/web/site/index.html", "../Site/a.png"}, // folders differ in case here
        {u"/web//site/./a.png", u"/web/site/index.html", "a.png"},
        {u"/a.png", u"/index.html", "a.png"},
        {u"img/a.png", u"/web/site/index.html", "img/a.png"}, // no common root: unchanged
        {u"/web/a.png", u"index.html", "/web/a.png"},
        {u"css/a.css", u"index.html", "css/a.css"},
        {u"/opt/vellumix/Vorlage.html", u"", "Vorlage.html"}, // empty base: the program's folder
        {u"/home/u/a.png", u"", "../../home/u/a.png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(U16ToUtf8(r.target) + " from " + U16ToUtf8(r.base));
        // With an empty base, the folder of the third argument serves as base, so a target outside
        // it climbs with "../" from there.
        EXPECT_EQ(U16ToUtf8(CreateLink(r.target, r.base, u"/opt/vellumix/vellumix")), r.expected);
    }
}
