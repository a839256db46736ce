#pragma once
// Search and replacement texts may hold line breaks and tabs, which a one-line edit cannot show: the
// edits show them as backslash sequences ("\r", "\n", "\t", and "\b" for the backslash itself).

#include <QString>

// Plain text to the form shown in the edits.
QString EscapeText(const QString& Text);
// Shown form back to plain text. "\\" typed counts as one backslash; any other backslash
// sequence stays as typed.
QString UnescapeText(const QString& Text);
