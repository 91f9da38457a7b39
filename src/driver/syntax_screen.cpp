/*
 * Prints the syntax screen from the option table. The whole table is measured first, so that the
 * descriptions line up in one column; then each option is written in colour, followed by its
 * description, and the screen waits for a key.
 */
#include "driver/options.h"
#include "platform/console.h"

namespace {

std::string programLabel(std::string_view program) {
    if (program.empty())
        program = "brushforge";
    std::string label;
    for (char c : program)
        label += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // The upper-casing above lets "tool.exe" pass this test unchanged. The size is checked first
    // because size() - 4 would wrap round on a shorter name.
    if (label.size() < 4 || label.compare(label.size() - 4, 4, ".EXE") != 0)
        label += ".EXE";
    size_t slash = label.find_last_of("/\\");
    if (slash != std::string::npos)
        label.erase(0, slash + 1);
    return label;
}

}  // namespace

void printOptionLine(const CommandOption& option, std::string_view prefix,
                     std::string_view suffix) {
    consoleSetColor(ConsoleColor::Grey);
    consoleWrite(prefix);
    // The letters of the short form stand out.
    for (char c : option.name) {
        bool shortLetter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        consoleSetColor(shortLetter ? ConsoleColor::White : ConsoleColor::Grey);
        consoleWrite(std::string_view(&c, 1));
    }
    if (!(option.state & OPTION_FLAG)) {
        consoleSetColor(ConsoleColor::DarkGrey);
        for (const std::string& param : option.paramNames)
            consoleWrite(" <" + param + ">");
    }
    consoleSetColor(ConsoleColor::Grey);
    consoleWrite(suffix);
}

int32_t descriptionColumn(const OptionTable& table) {
    size_t widest = 0;
    for (const CommandOption& option : table.options) {
        size_t width = option.name.size();
        if (!(option.state & OPTION_FLAG)) {
            // Each parameter counts its length plus 4: the space and two brackets that
            // printOptionLine writes, and one spare. "-ResFile" with a parameter "file" is 8 + 8 =
            // 16 wide, which puts the column at 20.
            for (const std::string& param : option.paramNames)
                width += param.size() + 4;
        }
        widest = std::max(widest, width);
    }
    return static_cast<int32_t>(widest) + 4;
}

void showSyntax(const OptionTable& table, std::string_view program) {
    consoleWrite("Syntax: " + programLabel(program) + " [Commands]\n\n");
    int32_t column = descriptionColumn(table);
    for (const CommandOption& option : table.options) {
        printOptionLine(option, "   ", "");
        consoleSetColor(ConsoleColor::White);
        // A line already past the column gets its description on the next line.
        if (consoleColumn() > column)
            consoleWrite("\n");
        consoleMoveToColumn(column);
        consoleWrite(option.description + "\n");
    }
    consoleSetColor(ConsoleColor::Grey);
    consoleWaitKey();
}
