#pragma once
// The directory listing without its window: the files of a folder, and the text that a format
// template makes of the selected ones.

#include <QString>
#include <QStringList>

// Names (without path) of the regular, not hidden files of Folder, sorted by name so that the list
// keeps one order (the file system gives none). Hidden files are those whose name starts with ".".
QStringList ListFolderFiles(const QString& Folder);

// The folder with a trailing "/" (unchanged when it has one or is empty).
QString WithPathDelimiter(const QString& Folder);

// One block per selected file, formatted from Template with six arguments: 0 Offset + k, 1 the name,
// 2 Folder + name, 3 description k (empty when there is none), 4 the picture's width, 5 its height
// (0 for files that are no readable picture; 4 and 5 work with "d" as well as "s"). Blocks are joined
// by CR LF; the template's own line breaks become CR LF. A template that does not fit the arguments
// gives the formatting error's message instead of the listing. Folder ends in a path delimiter.
QString BuildListText(const QString& Folder, const QStringList& SelectedFiles, const QString& Template,
                      const QStringList& Descriptions, int Offset);

// The integer value of a text as the offset field reads it; Default when it is not an integer.
int OffsetValue(const QString& Text, int Default = 0);
