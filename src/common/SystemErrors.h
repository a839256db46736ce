#pragma once
// The reasons the system gives for a failed file or process operation, in German: every message that
// names such a reason takes its text from here, so the user never reads the C library's English.

#include <QString>

// The reason for the error number Code (an errno value), one German sentence ending with a full stop.
// A number without a text of its own gives "Systemfehler Nummer N."
QString SystemErrorText(int Code);
