#pragma once
// The levelled message printer. printMessage shows a message when its level is
// at most the run's verbosity, indents it inside blocks opened by "[[name]]"
// and closed by "//", colours it and mirrors it into debug.log. formatMessage
// is the formatting-only form (level -1): the map writer builds its face lines
// with it, so the specifiers below also fix the number format of .map files.
//
// Specifiers: %i int, %s text, %f real floored to 2 decimals, %F real floored,
// %v / %V two reals, %w / %W three reals, %b four reals, %t duration in seconds.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/run_state.h"

// Up to four reals, for the multi-value specifiers (%v %V %w %W %b).
struct Reals {
    double v[4] = {0, 0, 0, 0};
    Reals() = default;
    Reals(double x, double y) : v{x, y, 0, 0} {}
    Reals(double x, double y, double z) : v{x, y, z, 0} {}
    Reals(double a, double b, double c, double d) : v{a, b, c, d} {}
};

// One argument of a message, tagged with its kind.
struct MsgArg {
    enum class Kind { Int, Text, Real, Reals };
    Kind kind;
    int64_t i = 0;
    double r = 0;
    std::string_view s;
    Reals reals;

    MsgArg(int v) : kind(Kind::Int), i(v) {}
    MsgArg(long v) : kind(Kind::Int), i(v) {}
    MsgArg(long long v) : kind(Kind::Int), i(v) {}
    MsgArg(unsigned v) : kind(Kind::Int), i(v) {}
    MsgArg(unsigned long v) : kind(Kind::Int), i(static_cast<int64_t>(v)) {}
    MsgArg(unsigned long long v) : kind(Kind::Int), i(static_cast<int64_t>(v)) {}
    MsgArg(short v) : kind(Kind::Int), i(v) {}
    MsgArg(unsigned short v) : kind(Kind::Int), i(v) {}
    MsgArg(signed char v) : kind(Kind::Int), i(v) {}
    MsgArg(unsigned char v) : kind(Kind::Int), i(v) {}
    MsgArg(bool v) : kind(Kind::Int), i(v ? 1 : 0) {}
    MsgArg(double v) : kind(Kind::Real), r(v) {}
    MsgArg(const char* v) : kind(Kind::Text), s(v ? v : "") {}
    MsgArg(const std::string& v) : kind(Kind::Text), s(v) {}
    MsgArg(std::string_view v) : kind(Kind::Text), s(v) {}
    MsgArg(const Reals& v) : kind(Kind::Reals), reals(v) {}
};

void printMessageArgs(int32_t level, std::string_view text, std::initializer_list<MsgArg> args);
std::string formatMessageArgs(std::string_view text, std::initializer_list<MsgArg> args);

// formatMessage appending to out, for writers that build long texts.
void appendMessageArgs(std::string& out, std::string_view text, std::initializer_list<MsgArg> args);
// What one specifier writes for its argument ('W' for "%W"), appended to out:
// for writers that put out the same few specifiers millions of times.
void appendSpecifier(std::string& out, char letter, const MsgArg& arg);

// A real as every specifier writes it: "%.16g".
std::string formatReal(double value);
void appendReal(std::string& out, double value);
// The same, and an integer as %i writes it, into a buffer with at least
// REAL_TEXT_ROOM bytes of room; both return the end of what they wrote. For
// writers that put out millions of numbers.
constexpr size_t REAL_TEXT_ROOM = 32;
char* writeReal(char* out, double value);
char* writeInt(char* out, int64_t value);

// Whether a message of this level is shown in this run. Below 0 nothing is
// shown: formatMessage is the formatting form.
inline bool messageShown(int32_t level) {
    return level >= 0 && level <= runState().settings.verbosity;
}

template <typename... Args>
void printMessage(int32_t level, std::string_view text, const Args&... args) {
    // Most messages are for the debug levels: their arguments are not even
    // gathered unless they are shown.
    if (messageShown(level))
        printMessageArgs(level, text, {MsgArg(args)...});
}

template <typename... Args>
std::string formatMessage(std::string_view text, const Args&... args) {
    return formatMessageArgs(text, {MsgArg(args)...});
}

template <typename... Args>
void appendMessage(std::string& out, std::string_view text, const Args&... args) {
    appendMessageArgs(out, text, {MsgArg(args)...});
}
