#pragma once

// Prints what a file of one long line costs in the main window: opening, a keystroke at its end, and
// the processor time while idle afterwards.
void LongLines();
