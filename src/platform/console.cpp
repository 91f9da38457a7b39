#include "platform/console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <string>

namespace {

// The state of the terminal itself (what colour it shows, where the cursor
// stands), plus the test hooks that stand in for it.
struct ConsoleState {
    ConsoleColor color = ConsoleColor::Grey;
    bool colorKnown = false;
    int column = 1;
    int savedColumn = 1;
    int widthOverride = 0;
    bool capturing = false;
    std::string captured;
    bool feeding = false;
    std::deque<int> keys;
};

ConsoleState& console() {
    static ConsoleState state;
    return state;
}

bool simulated() {
    return console().capturing || console().feeding;
}

void emit(std::string_view text) {
    ConsoleState& c = console();
    if (c.capturing) {
        c.captured.append(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
}

// Control sequences: only for a real terminal, never captured.
void emitControl(std::string_view code) {
    if (!stdoutIsTerminal())
        return;
    std::fwrite(code.data(), 1, code.size(), stdout);
}

void trackColumn(std::string_view text) {
    int& column = console().column;
    for (unsigned char ch : text) {
        if (ch == '\n' || ch == '\r') {
            column = 1;
        } else if ((ch & 0xC0) != 0x80) {  // UTF-8 continuation bytes take no column
            ++column;
        }
    }
}

// The terminal's settings while a key is read, so that an interrupt does not
// leave the user's terminal without echo.
termios savedTerminal{};

void restoreTerminalAndDie(int signalNumber) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Reads one byte from a terminal without echo and without waiting for Enter.
// An escape sequence (arrow and function keys) is read whole and gives 27, so
// that its letters cannot pass for answers. A hint is shown only once echo is
// off, so that a key pressed as soon as it appears is not echoed behind it.
int readTerminalKey(const std::string_view* hint = nullptr) {
    std::fflush(stdout);
    if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
        return -1;
    const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction restore {};
    restore.sa_handler = restoreTerminalAndDie;
    struct sigaction previous[4];
    for (int i = 0; i < 4; ++i)
        sigaction(kSignals[i], &restore, &previous[i]);

    termios raw = savedTerminal;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    if (hint != nullptr) {
        consoleSaveCursor();
        consoleWriteInColor(*hint, ConsoleColor::DarkGrey);
        std::fflush(stdout);
    }
    unsigned char byte = 0;
    int key = read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
    if (key == 27) {
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        while (read(STDIN_FILENO, &byte, 1) == 1) {
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    for (int i = 0; i < 4; ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
    return key;
}

}  // namespace

void consoleWrite(std::string_view text) {
    emit(text);
    trackColumn(text);
}

void consoleSetColor(ConsoleColor color) {
    ConsoleState& c = console();
    if (c.colorKnown && c.color == color)
        return;
    c.color = color;
    c.colorKnown = true;
    switch (color) {
        case ConsoleColor::Grey:
            emitControl("\x1b[37m");
            break;
        case ConsoleColor::DarkGrey:
            emitControl("\x1b[90m");
            break;
        case ConsoleColor::Red:
            emitControl("\x1b[91m");
            break;
        case ConsoleColor::White:
            emitControl("\x1b[97m");
            break;
    }
}

void consoleWriteInColor(std::string_view text, ConsoleColor color) {
    ConsoleState& c = console();
    const bool hadColor = c.colorKnown;
    const ConsoleColor previous = c.color;
    consoleSetColor(color);
    consoleWrite(text);
    if (hadColor) {
        consoleSetColor(previous);
    } else {
        // The terminal's own colour was showing: give it back.
        emitControl("\x1b[39m");
        c.colorKnown = false;
    }
}

int consoleWidth() {
    ConsoleState& c = console();
    if (c.widthOverride > 0)
        return c.widthOverride;
    if (!stdoutIsTerminal())
        return 80;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void consoleSetWidth(int columns) {
    console().widthOverride = columns > 0 ? columns : 0;
}

bool stdoutIsTerminal() {
    return !simulated() && isatty(STDOUT_FILENO) == 1;
}

bool stdinIsTerminal() {
    return !simulated() && isatty(STDIN_FILENO) == 1;
}

void consoleMoveToColumn(int column) {
    ConsoleState& c = console();
    if (column > c.column) {
        consoleWrite(std::string(static_cast<size_t>(column - c.column), ' '));
    } else if (column < c.column && stdoutIsTerminal()) {
        emitControl("\x1b[" + std::to_string(column) + "G");
        c.column = column;
    }
}

int consoleColumn() {
    return console().column;
}

void consoleSaveCursor() {
    console().savedColumn = console().column;
    emitControl(
        "\x1b"
        "7");
}

void consoleRestoreCursor() {
    if (!stdoutIsTerminal())
        return;
    emitControl(
        "\x1b"
        "8");
    console().column = console().savedColumn;
}

int consoleReadKey() {
    ConsoleState& c = console();
    if (simulated()) {
        if (c.keys.empty())
            return -1;
        int key = c.keys.front();
        c.keys.pop_front();
        return key;
    }
    std::fflush(stdout);
    if (isatty(STDIN_FILENO) == 1)
        return readTerminalKey();
    unsigned char byte = 0;
    return read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}

void consoleWaitKey(std::string_view hint) {
    std::fflush(stdout);
    // Output that goes to a file or a pipe is read later, not on this screen:
    // nothing to keep open, and a hint there could not be wiped.
    if (!stdinIsTerminal() || !stdoutIsTerminal())
        return;
    readTerminalKey(&hint);
    consoleRestoreCursor();
    emitControl("\x1b[K");
    std::fflush(stdout);
}

void consoleResetColor() {
    emitControl("\x1b[0m");
    console().colorKnown = false;
    std::fflush(stdout);
}

void consoleCaptureBegin() {
    ConsoleState& c = console();
    std::fflush(stdout);
    c.capturing = true;
    c.captured.clear();
    c.column = 1;
}

std::string consoleCaptured() {
    return console().captured;
}

void consoleCaptureEnd() {
    ConsoleState& c = console();
    c.capturing = false;
    c.captured.clear();
    c.feeding = false;
    c.keys.clear();
    c.column = 1;
    c.colorKnown = false;
}

void consoleFeedKeys(std::string_view keys) {
    ConsoleState& c = console();
    c.feeding = true;
    for (unsigned char key : keys)
        c.keys.push_back(key);
}
