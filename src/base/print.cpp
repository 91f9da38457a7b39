#include "base/print.h"

#include <charconv>
#include <cmath>
#include <string>

#include "base/rounding.h"
#include "base/run_state.h"
#include "base/string_pool.h"
#include "platform/console.h"
#include "platform/filesystem.h"

namespace {

void appendInt(std::string& out, int64_t value) {
    char buffer[REAL_TEXT_ROOM];
    out.append(buffer, writeInt(buffer, value));
}

double realOf(const MsgArg& arg) {
    switch (arg.kind) {
        case MsgArg::Kind::Int:
            return static_cast<double>(arg.i);
        case MsgArg::Kind::Real:
            return arg.r;
        case MsgArg::Kind::Reals:
            return arg.reals.v[0];
        case MsgArg::Kind::Text:
            break;
    }
    return 0;
}

Reals realsOf(const MsgArg& arg) {
    if (arg.kind == MsgArg::Kind::Reals)
        return arg.reals;
    Reals reals;
    reals.v[0] = realOf(arg);
    return reals;
}

// Whole units of a duration are taken from the value rounded to the second;
// the seconds left are cut, not rounded, two digits after the point.
void appendDuration(std::string& out, double seconds) {
    struct Unit {
        double size;
        const char* label;
    };
    static const Unit kUnits[] = {{86400, " D "}, {3600, " h "}, {60, " m "}};
    for (const Unit& unit : kUnits) {
        if (seconds >= unit.size) {
            double whole = std::nearbyint(seconds);
            appendInt(out, static_cast<int64_t>(std::floor(whole / unit.size)));
            out += unit.label;
            seconds = std::fmod(whole, unit.size);
        }
    }
    std::string text;
    appendReal(text, seconds);
    if (text.find('e') != std::string::npos) {
        // Only below 1e-4 s: nothing is left two digits after the point.
        text = "0";
    } else if (size_t point = text.find('.'); point != std::string::npos) {
        text.resize(std::min(text.size(), point + 3));
    }
    out += text;
    out += " s";
}

// Writes one specifier's argument; false when the letter is not a specifier.
bool appendArgument(std::string& out, char letter, const MsgArg& arg) {
    switch (letter) {
        case 'i':
            if (arg.kind == MsgArg::Kind::Int) {
                appendInt(out, arg.i);
            } else if (arg.kind == MsgArg::Kind::Text) {
                out += arg.s;
            } else {
                appendInt(out, static_cast<int64_t>(realOf(arg)));
            }
            return true;
        case 's':
            if (arg.kind == MsgArg::Kind::Text) {
                out += arg.s;
            } else if (arg.kind == MsgArg::Kind::Int) {
                appendInt(out, arg.i);
            } else {
                appendReal(out, realOf(arg));
            }
            return true;
        case 'f':
            appendReal(out, std::floor(realOf(arg) * 100) / 100);
            return true;
        case 'F':
            appendReal(out, std::floor(realOf(arg)));
            return true;
        case 't':
            appendDuration(out, realOf(arg));
            return true;
        case 'v':
        case 'V':
        case 'w':
        case 'W':
        case 'b': {
            int n = (letter == 'v' || letter == 'V') ? 2 : (letter == 'b' ? 4 : 3);
            bool floored = letter == 'V' || letter == 'W';
            Reals reals = realsOf(arg);
            for (int k = 0; k < n; ++k) {
                if (k > 0)
                    out += ' ';
                appendReal(out, floored ? std::floor(reals.v[k]) : reals.v[k]);
            }
            return true;
        }
        default:
            return false;
    }
}

bool isSpecifier(char letter) {
    switch (letter) {
        case 'i':
        case 's':
        case 'f':
        case 'F':
        case 'v':
        case 'V':
        case 'w':
        case 'W':
        case 'b':
        case 't':
            return true;
        default:
            return false;
    }
}

// Walks the text; calls literal(text) for each run of literal characters and
// argument(letter, arg) for each specifier that takes an argument. A specifier
// without an argument left stands for itself.
template <typename Literal, typename Argument>
void walkText(std::string_view text, std::initializer_list<MsgArg> args, Literal&& literal,
              Argument&& argument) {
    const MsgArg* next = args.begin();
    size_t literalStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size() || !isSpecifier(text[i + 1]) ||
            next == args.end()) {
            continue;
        }
        if (i > literalStart)
            literal(text.substr(literalStart, i - literalStart));
        argument(text[i + 1], *next++);
        ++i;
        literalStart = i + 1;
    }
    if (literalStart < text.size())
        literal(text.substr(literalStart));
}

void writeLogLine(const std::string& line) {
    RunState& state = runState();
    if (state.logRefused)
        return;
    const bool first = !state.logStarted;
    state.logStarted = true;
    // The log goes only into a regular file: a link named debug.log would
    // have it empty whatever file the link points to.
    if (appendToRegularFile(state.logPath, line + "\r\n", first) == AppendStatus::NotRegular) {
        state.logRefused = true;
        consoleWrite("debugLog:: " + state.logPath + " is not a regular file, not written\n");
    }
}

bool isHeader(std::string_view text) {
    return text.size() >= 4 && text.substr(0, 2) == "[[" && text.substr(text.size() - 2) == "]]";
}

}  // namespace

// Decimal digits counted first, then written from the end two at a time.
char* writeInt(char* out, int64_t value) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (value < 0)
        *out++ = '-';
    // Most numbers of a map file have a few digits.
    size_t digits = u < 10 ? 1 : u < 100 ? 2 : u < 1000 ? 3 : 4;
    for (uint64_t rest = u / 10000; rest > 0; rest /= 10)
        ++digits;
    char* const end = out + digits;
    char* p = end;
    while (u >= 100) {
        const uint64_t pair = u % 100;
        u /= 100;
        p -= 2;
        p[0] = kPairs[2 * pair];
        p[1] = kPairs[2 * pair + 1];
    }
    if (u >= 10) {
        p -= 2;
        p[0] = kPairs[2 * u];
        p[1] = kPairs[2 * u + 1];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    return end;
}

// "%.16g": at most 16 significant digits, no trailing zeros, exponent form
// below 1e-4 and from 1e16 on. Nearly every number of a map file is whole, and
// a whole number below 2^53 has at most 16 digits, so it is written as the
// integer it is (with the sign of a negative zero); the general form is slow.
char* writeReal(char* out, double value) {
    if (isExactWhole(value)) {
        if (value == 0 && std::signbit(value)) {
            out[0] = '-';
            out[1] = '0';
            return out + 2;
        }
        return writeInt(out, static_cast<int64_t>(value));
    }
    return std::to_chars(out, out + REAL_TEXT_ROOM, value, std::chars_format::general, 16).ptr;
}

void appendReal(std::string& out, double value) {
    char buffer[REAL_TEXT_ROOM];
    out.append(buffer, writeReal(buffer, value));
}

std::string formatReal(double value) {
    std::string text;
    appendReal(text, value);
    return text;
}

void appendMessageArgs(std::string& out, std::string_view text,
                       std::initializer_list<MsgArg> args) {
    walkText(
        text, args, [&out](std::string_view piece) { out += piece; },
        [&out](char letter, const MsgArg& arg) { appendArgument(out, letter, arg); });
}

void appendSpecifier(std::string& out, char letter, const MsgArg& arg) {
    appendArgument(out, letter, arg);
}

std::string formatMessageArgs(std::string_view text, std::initializer_list<MsgArg> args) {
    std::string out;
    out.reserve(text.size() + 16 * args.size());
    appendMessageArgs(out, text, args);
    return out;
}

void printMessageArgs(int32_t level, std::string_view text, std::initializer_list<MsgArg> args) {
    if (!messageShown(level))
        return;
    RunState& state = runState();
    ++state.messagesShown;
    bool logging = (state.settings.runFlags & FLAG_DEBUG_LOG) != 0;
    std::string indent(static_cast<size_t>(state.indent > 0 ? state.indent : 0), ' ');

    if (text == "//") {
        state.indent = state.indent >= 2 ? state.indent - 2 : 0;
        return;
    }
    if (isHeader(text)) {
        std::string_view name = stripSpaces(text.substr(2, text.size() - 4));
        consoleSetColor(ConsoleColor::DarkGrey);
        consoleWrite("\n" + indent + "-- ");
        consoleSetColor(ConsoleColor::Grey);
        consoleWrite(name);
        consoleSetColor(ConsoleColor::DarkGrey);
        consoleWrite(" --\n");
        consoleSetColor(ConsoleColor::Grey);
        state.indent += 2;
        if (logging)
            writeLogLine("\n\r" + indent + "-- " + std::string(name) + " --");
        return;
    }

    std::string line = indent;
    consoleWrite(indent);
    auto piece = [&line](std::string_view text, ConsoleColor color) {
        consoleSetColor(color);
        consoleWrite(text);
        line += text;
    };
    std::string written;
    walkText(
        text, args, [&](std::string_view literal) { piece(literal, ConsoleColor::Grey); },
        [&](char letter, const MsgArg& arg) {
            written.clear();
            appendArgument(written, letter, arg);
            piece(written, ConsoleColor::White);
        });
    consoleSetColor(ConsoleColor::Grey);
    consoleWrite("\n");
    if (logging)
        writeLogLine(line);
}
