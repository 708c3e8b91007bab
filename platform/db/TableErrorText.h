#pragma once

#include <QString>
#include <exception>

class EDatabaseError;

// What a user is told of a table's failure: its cause and the table's file, in the program's own
// words, never the engine's.
[[nodiscard]] QString TableErrorText(const EDatabaseError& Error);
// A failure that passes by itself: no room on the disk, or a lock another program holds.
[[nodiscard]] bool TableFaultPasses(int Code);
// What a user is told of any failure: a table's as above; the program's own exceptions carry words
// meant for the user; anything else is said without its English.
[[nodiscard]] QString UserErrorText(const std::exception& Error);
