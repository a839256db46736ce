#pragma once
// Command lines of console programs. There is no shell in between: a command line is split into the
// program and its arguments by the quoting rules of the POSIX shell, but nothing is expanded or
// interpreted (no variables, wildcards, pipes or redirections).

#include <QString>
#include <QStringList>

// Splits at blanks, tabs and line breaks outside quotes. 'single quotes' keep everything literally;
// "double quotes" keep everything except that a backslash escapes $ ` " \ and a line break; outside
// quotes a backslash escapes the next character. "" gives an empty argument. A quote left open
// runs to the end of the line.
QStringList SplitCommandLine(const QString& CommandLine);

// The text in single quotes so that SplitCommandLine and /bin/sh both read it back unchanged.
QString ShellQuote(const QString& Text);
