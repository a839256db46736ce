#pragma once
// Copying a file to a name that must not exist yet.

#include <QString>

enum TCopyResult { crCopied, crTargetExists, crFailed };

// Copies From to To, creating To exclusively, so an existing file is never overwritten, not even one
// that appears while copying. The copy takes the original's permissions and modification time. On
// crFailed, ErrorCode and ErrorText hold the system's error; nothing is left at To.
TCopyResult CopyFileExclusive(const QString& From, const QString& To, int& ErrorCode, QString& ErrorText);
