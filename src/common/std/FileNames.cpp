/*
 * Splits "/"-separated file names into folder, name and extension by position alone, without
 * asking the file system. Each public routine finds its cut with nameStart and extensionDot, so a
 * dot inside a folder name never starts an extension. CreateLink compares the folder lists that
 * folderNames builds, climbs out of the base folder with "../" and then goes down into the
 * target's folders.
 */
#include "common/std/FileNames.h"

#include <vector>

namespace vx {

namespace {

// Only this character separates folders; a backslash is an ordinary letter of a name.
constexpr char16_t kDelimiter = u'/';

// Where the name part starts (after the last "/").
size_t nameStart(std::u16string_view f) {
    const size_t slash = f.rfind(kDelimiter);
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

// Where the extension's dot stands, or npos.
size_t extensionDot(std::u16string_view f) {
    const size_t dot = f.rfind(u'.');
    // A dot before the name start lies in a folder, as in "/a.b/c", so that name has no extension.
    return dot == std::u16string_view::npos || dot < nameStart(f) ? std::u16string_view::npos : dot;
}

std::u16string_view withoutExtension(std::u16string_view f) {
    const size_t dot = extensionDot(f);
    return dot == std::u16string_view::npos ? f : f.substr(0, dot);
}

// The folder names of a folder path; empty names (from "//") and "." say nothing and are dropped.
std::vector<std::u16string_view> folderNames(std::u16string_view path) {
    std::vector<std::u16string_view> names;
    size_t from = 0;
    // "<=" lets the text after the last "/", or a path without any "/", count as a name. For
    // example, "/web//img/" gives "web" and "img".
    while (from <= path.size()) {
        size_t to = path.find(kDelimiter, from);
        if (to == std::u16string_view::npos) to = path.size();
        const std::u16string_view name = path.substr(from, to - from);
        // ".." is kept as written and is compared like any other folder name.
        if (!name.empty() && name != u".") names.push_back(name);
        from = to + 1;
    }
    return names;
}

bool isAbsolute(std::u16string_view f) {
    return !f.empty() && f[0] == kDelimiter;
}

} // namespace

std::u16string ExtractFilePath(std::u16string_view FileName) {
    std::u16string_view folder = FileName.substr(0, nameStart(FileName));
    // Only the one "/" that ends the folder part is removed, so "a//b" gives "a/".
    if (!folder.empty() && folder.back() == kDelimiter) folder.remove_suffix(1);
    return std::u16string(folder);
}

std::u16string ExtractFileName(std::u16string_view FileName) {
    return std::u16string(FileName.substr(nameStart(FileName)));
}

std::u16string ExtractFileExt(std::u16string_view FileName) {
    const size_t dot = extensionDot(FileName);
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(FileName.substr(dot + 1));
}

std::u16string ExtractFileBase(std::u16string_view FileName) {
    const std::u16string_view rest = withoutExtension(FileName);
    return std::u16string(rest.substr(nameStart(rest)));
}

std::u16string ChangeFileExt(std::u16string_view FileName, std::u16string_view NewExt) {
    std::u16string out(withoutExtension(FileName));
    // A name that is all extension, such as ".htaccess", leaves nothing and comes back as "."
    // followed by NewExt.
    if (out.empty() || out.back() != u'.') out += u'.';
    out += NewExt;
    return out;
}

std::u16string IncludeTrailingPathDelimiter(std::u16string_view Path) {
    std::u16string out(Path);
    if (out.empty() || out.back() != kDelimiter) out += kDelimiter;
    return out;
}

std::u16string ExcludeTrailingPathDelimiter(std::u16string_view Path) {
    if (!Path.empty() && Path.back() == kDelimiter) Path.remove_suffix(1);
    return std::u16string(Path);
}

std::u16string CreateLink(std::u16string_view NewFileName, std::u16string_view BaseFileName,
                          std::u16string_view ProgramFileName) {
    const std::u16string_view base = BaseFileName.empty() ? ProgramFileName : BaseFileName;
    // Comparing an absolute folder list with a relative one would match names that share no root.
    if (isAbsolute(base) != isAbsolute(NewFileName)) return std::u16string(NewFileName);
    const std::u16string baseFolder = ExtractFilePath(base);
    const std::u16string targetFolder = ExtractFilePath(NewFileName);
    // For example, base "/web/docs/page.html" and new "/web/img/pic.png" give from [web, docs] and
    // to [web, img]. They share one name, so the link is "../img/pic.png".
    const std::vector<std::u16string_view> from = folderNames(baseFolder);
    const std::vector<std::u16string_view> to = folderNames(targetFolder);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common])
        ++common;
    std::u16string link;
    // One "../" is written for each folder of the base below the common part.
    for (size_t i = common; i < from.size(); ++i)
        link += u"../";
    for (size_t i = common; i < to.size(); ++i) {
        link += to[i];
        link += kDelimiter;
    }
    // For example, two relative names "a.html" and "img/b.png" give from [] and to [img], so the
    // link is "img/b.png".
    link += NewFileName.substr(nameStart(NewFileName));
    return link;
}

} // namespace vx
