#pragma once
// The command-line options: one table drives the parser, the syntax screen and
// the parser's messages. Each option is known by its name ("-ResFile") or its
// short form (the capitals and digits of the name: "-RF"), ignoring case.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/run_settings.h"

// Takes the option's parameters (each a non-empty argument, as typed);
// returns 0, or non-zero to refuse them.
using OptionHandler = int32_t (*)(RunSettings& settings, const std::vector<std::string>& params);
// Flag options OR their value into this word of the settings.
using FlagWord = uint32_t RunSettings::*;

constexpr uint8_t OPTION_USED = 1;
constexpr uint8_t OPTION_FLAG = 2;

struct CommandOption {
    std::string name;                     // as registered, trimmed: "-ResFile"
    std::string shortName;                // "-" and the capitals and digits of name: "-RF"
    std::vector<std::string> paramNames;  // handler options: words of the syntax text
    std::string description;
    std::variant<OptionHandler, FlagWord> target;
    int32_t count = 0;  // handler options: number of parameters; flag options: the value
    uint8_t state = 0;  // OPTION_USED, OPTION_FLAG
};

struct OptionTable {
    std::vector<CommandOption> options;  // in registration order, the order of the syntax screen
};

// A numeric syntax text ("16") makes a flag option with that value; any other
// text makes a handler option whose parameters are the words of the text.
void registerOption(OptionTable& table, std::string_view name,
                    std::variant<OptionHandler, FlagWord> target, std::string_view syntax,
                    std::string_view description);
// The options of the program, in the order of the syntax screen.
void buildOptionTable(OptionTable& table);
void releaseOptionTable(OptionTable& table);

// Applies argv[1..] to the settings. 0 when every argument was applied; 1 for
// missing parameters; a handler's code when it refused; 4 when the syntax
// screen was shown. Prints its own messages.
int32_t parseCommandLine(OptionTable& table, int argc, char** argv, RunSettings& settings);

// The syntax screen; waits for a key when stdin is a terminal.
void showSyntax(const OptionTable& table, std::string_view program);
// Prefix, the option's name and parameter placeholders, suffix; no line break.
void printOptionLine(const CommandOption& option, std::string_view prefix, std::string_view suffix);
// Column (1-based) of the descriptions on the syntax screen.
int32_t descriptionColumn(const OptionTable& table);

// The most detailed level of -DebugVerbose; higher levels act as this one.
constexpr int32_t kMostVerbose = 4;

// The handlers of the table.
int32_t splitResourceList(RunSettings& settings, const std::vector<std::string>& params);
int32_t setLevelNames(RunSettings& settings, const std::vector<std::string>& params);
int32_t setVerbosity(RunSettings& settings, const std::vector<std::string>& params);
int32_t setScale(RunSettings& settings, const std::vector<std::string>& params);
int32_t textureTGA(RunSettings& settings, const std::vector<std::string>& params);
int32_t textureWAD2(RunSettings& settings, const std::vector<std::string>& params);
int32_t textureWAD3(RunSettings& settings, const std::vector<std::string>& params);
int32_t textureWAL(RunSettings& settings, const std::vector<std::string>& params);
int32_t textureMIP(RunSettings& settings, const std::vector<std::string>& params);

void releaseRunSettings(RunSettings& settings);
