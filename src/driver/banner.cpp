#include "driver/banner.h"

#include <string>

#include "platform/console.h"

namespace {

constexpr const char* kRuleCharacter = "\u2500";

const char* const kBannerLines[] = {
    "brushForge, version 0.2",
    "",
    "One hundred bucks to whoever recognize the layout I'm shamelessly ripping off.",
};

}  // namespace

void printBanner() {
    int width = consoleWidth();
    std::string rule;
    for (int i = 0; i < width; ++i)
        rule += kRuleCharacter;
    // On a terminal a full-width line already brings the cursor to the next
    // row; elsewhere nothing wraps it for us.
    consoleWrite(stdoutIsTerminal() ? rule : rule + "\n");
    for (const char* line : kBannerLines) {
        int length = static_cast<int>(std::char_traits<char>::length(line));
        int spaces = width / 2 - length / 2;
        consoleWrite(std::string(spaces > 0 ? static_cast<size_t>(spaces) : 0, ' ') + line + "\n");
    }
    consoleWrite(rule + "\n");
}
