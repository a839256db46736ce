#pragma once
// Messages of compilers, linters and tools in console output: the place in a file that a line names.
// Recognised forms (leading blanks allowed):
//   FILE:LINE:COL: text        gcc, clang, tidy --gnu-emacs, flake8, go, shellcheck -f gcc
//   FILE:LINE: text            grep -n, make, mypy
//   FILE(LINE,COL): text       clang --diagnostics-format=msvc, tsc; also FILE(LINE:COL): text
//   FILE(LINE): text           and both paren forms with a word instead of the colon (fpc: "Error:")
//   File "FILE", line N        python tracebacks
//   line N column M - text     tidy, naming no file
//   --> FILE:LINE:COL          rustc
//   In file included from FILE:LINE, / from FILE:LINE:   gcc's include chain
// The panel's own lines (">>> " and the command or the final report) are none. FILE may hold blanks;
// words in front of it ("Fehler in a.c:3: …") are left to the resolution, which tries the name after
// each blank as well.
// Pure logic: the widget underlines and follows what this finds.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

struct TOutputMessage {
    QString File;   // as the line names it; empty for a line that names no file
    int Line = 0;   // from 1
    int Column = 0; // from 1; 0 when the line gives none
    bool operator==(const TOutputMessage&) const = default;
};

// The place that Line names, if it has one of the forms above.
std::optional<TOutputMessage> ParseOutputMessage(QStringView Line);

// Where relative names are looked up: the folders in order (the program's working folder, the
// document's folder, ...), and the file that messages naming none are about (the document).
struct TOutputMessageContext {
    QStringList Folders;
    QString DefaultFile;
    bool operator==(const TOutputMessageContext&) const = default;
};

// The message with its file as a clean absolute path: the first folder in which the file exists. None
// when it exists nowhere: a line that only looks like a message (a time of day, a log prefix) is not
// taken for one, and a missing file is never offered to open.
std::optional<TOutputMessage> ResolveOutputMessage(const TOutputMessage& Message,
                                                   const TOutputMessageContext& Context);
