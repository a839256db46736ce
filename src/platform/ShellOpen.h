#pragma once
// Handing files to other programs: the desktop's default application for a file, and programs
// started on their own. No shell is involved in either.

#include <QString>
#include <QStringList>

// Opens a local file (or a URL such as https://… or mailto:…) with the desktop's default application.
// False when the file does not exist or the desktop could not open it.
bool OpenWithDefaultApplication(const QString& FileName);

// Starts Arguments[0], looked up in the search path, with the rest as its arguments, in the current
// folder and environment, and does not wait for it or keep it. False when it could not be started.
bool StartDetachedProgram(const QStringList& Arguments);
