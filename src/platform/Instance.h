#pragma once
// Starting another process of this program, for a second document or the syntax list.

#include <QString>

// Starts the program again, detached, with Argument as its only argument (none when empty).
// Failures to start are not reported. Returns whether the process started.
bool StartNewInstance(const QString& Argument);
// The same without an argument, with the environment variable Name set to Value in the new process.
bool StartNewInstanceWith(const QString& Name, const QString& Value);

// The folder of the running program; its data files lie beside it.
QString ProgramFolder();
