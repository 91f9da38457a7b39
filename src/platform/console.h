#pragma once
// The text console: three foreground colours, width, cursor and single keys.
// Colour and cursor codes are written only when stdout is a terminal.

#include <string>
#include <string_view>

enum class ConsoleColor { Grey = 7, DarkGrey = 8, Red = 12, White = 15 };

void consoleWrite(std::string_view text);
void consoleSetColor(ConsoleColor color);
// Writes the text in one colour and goes back to the colour set before.
void consoleWriteInColor(std::string_view text, ConsoleColor color);
// Columns of the terminal on stdout; 80 when it is not a terminal.
int consoleWidth();
bool stdoutIsTerminal();
bool stdinIsTerminal();
// Moves to a 1-based column of the current line.
void consoleMoveToColumn(int column);
// Column (1-based) the cursor stands in, as counted from what was written.
int consoleColumn();
void consoleSaveCursor();
void consoleRestoreCursor();
// Next key pressed, without echo; -1 at end of input. When stdin is not a
// terminal the next character of stdin is returned.
int consoleReadKey();
// Waits for any key when a user sits at the terminal (stdin and stdout are
// both terminals); returns at once otherwise. While it waits, the hint stands
// where the cursor is; it is wiped off again once the key came.
void consoleWaitKey(std::string_view hint = "press a key");
// Gives the terminal back its own colours (at the end of a run).
void consoleResetColor();

// Tests capture what is written (colour codes left out) instead of printing it.
void consoleCaptureBegin();
std::string consoleCaptured();
void consoleCaptureEnd();
// Keys handed to consoleReadKey while a test feeds them (used instead of stdin).
// While a capture is active, or after consoleFeedKeys, consoleReadKey takes
// only fed keys (-1 once they are used up), both terminal tests answer false
// and consoleWaitKey returns at once; consoleCaptureEnd ends both.
void consoleFeedKeys(std::string_view keys);
// Width reported by consoleWidth from now on; 0 goes back to the terminal's.
void consoleSetWidth(int columns);
