#pragma once

// Prints the cost of one keystroke at the end of a large file.
void TypingAtTheEnd();
