#pragma once
// File names with "/" as the only folder delimiter. A name's folder part ends at its last "/"; its
// extension is the text from its last dot on, when that dot comes after the last "/".

#include <string>
#include <string_view>

namespace vx {

// The folder part without its trailing "/": "/web/index.html" gives "/web", "index.html" and
// "/index.html" give "" (the root's folder part is "/" without its delimiter).
std::u16string ExtractFilePath(std::u16string_view FileName);
// The part after the last "/".
std::u16string ExtractFileName(std::u16string_view FileName);
// The extension without its dot: "archive.tar.gz" gives "gz", ".htaccess" "htaccess", "name." "".
std::u16string ExtractFileExt(std::u16string_view FileName);
// The name without folder and extension: "archive.tar.gz" gives "archive.tar", ".htaccess" "",
// "name." "name".
std::u16string ExtractFileBase(std::u16string_view FileName);
// Drops the extension with its dot, makes sure one dot ends the rest, appends NewExt (given without a
// dot): "a.txt" with "html" gives "a.html", "a..txt" "a.html", "a.txt" with "" "a.".
std::u16string ChangeFileExt(std::u16string_view FileName, std::u16string_view NewExt);

std::u16string IncludeTrailingPathDelimiter(std::u16string_view Path);
std::u16string ExcludeTrailingPathDelimiter(std::u16string_view Path);

// A link from a web page to NewFileName, relative to the folder that holds BaseFileName (when
// BaseFileName is empty, the folder of ProgramFileName, which the caller passes: this layer asks the
// process nothing). Folders are compared letter for letter, as the file system does. When one name is
// absolute and the other is not, there is no common root and NewFileName comes back unchanged.
std::u16string CreateLink(std::u16string_view NewFileName, std::u16string_view BaseFileName,
                          std::u16string_view ProgramFileName);

} // namespace vx
