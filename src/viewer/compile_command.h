#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>

#include <optional>

// "tolvane --compile SOURCE -o OUTPUT" turns BASIC text, in the form the listing prints,
// into the program file the machine would SAVE after NEW and the typing of those lines,
// and ends the program there, without a display.
namespace viewer {

// Whether the arguments (after the program's name) ask for a compilation: a --compile
// before any "--".
bool IsCompileCommand(const QList<QByteArray>& arguments);

// Compiles as the arguments ask; what is wrong, and the notes on lines put in order or
// replaced, go to err. The exit code: 0 when the file was written, 1 when the source could
// not be read or compiled or the file not written (an old file of that name is then left
// as it was), 2 for wrong arguments.
int RunCompileCommand(const QList<QByteArray>& arguments, QIODevice& err);

// The same with standard error.
int RunCompileCommand(const QList<QByteArray>& arguments);

}  // namespace viewer
