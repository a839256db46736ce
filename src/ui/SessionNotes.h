#pragma once
// The features that need an X11 session: on a native Wayland session they are off, and the first use
// of each (per run of the program) tells the user so, in a box, instead of doing nothing in silence.

#include <QString>

enum class TX11Feature {
    HotKey,       // the system-wide hot key (when the desktop's portal does not offer one either)
    OtherWindows, // finding other programs' windows and bringing them to the front
    Keystrokes,   // typing key combinations into other programs
    ScreenColour, // taking a colour from the screen
};

// "Diese Funktion braucht eine X11-Sitzung."
QString X11SessionNote();

// Tells the user that Feature needs an X11 session, the first time for each feature; later calls for
// the same feature are silent.
void NoteX11Only(TX11Feature Feature);

// True when Feature is off because the program runs natively on Wayland; the user has then been told
// (once per feature).
bool RefuseWithoutX11(TX11Feature Feature);
