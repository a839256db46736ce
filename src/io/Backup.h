#pragma once
// Numbered backup copies "<file>.bak.000", "<file>.bak.001", … beside a document.

#include <QString>

// The name of backup number Number: at least three digits, zero-padded.
QString BackupName(const QString& FileName, int Number);

// Copies the file in its state on disk to the first free number, filling gaps and never overwriting
// an existing file; the copy keeps the file's permission bits and last-write time. Raises Exception
// "Systemfehler.  Code: …" with the system's reason and the name of the file that failed when the
// copy fails (nothing is left behind then). Returns the number used.
int CreateNumberedBackup(const QString& FileName);

// The status bar's report of a backup made: names the copy and the folder it lies in.
QString BackupStatusText(const QString& FileName, int Number);
