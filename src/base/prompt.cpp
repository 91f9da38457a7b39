/*
 * Asks a one-key question on the console and turns the key into an option number. confirmReplace
 * puts its question through askChoice only when the file exists and the caller's flag bit is
 * clear. An "Always" sets that bit, so later calls with the same flags and bit no longer ask.
 */
#include "base/prompt.h"

#include <vector>

#include "base/string_pool.h"
#include "platform/console.h"
#include "platform/filesystem.h"

int32_t askChoice(const std::string& question, const std::string& options) {
    std::string choices = options;
    // The closing slash gives every option an end for the loop below to find: "Yes/No" becomes
    // "Yes/No/" and splits into "Yes" and "No".
    if (choices.empty() || choices.back() != '/')
        choices += '/';
    std::vector<std::string> names;
    for (size_t start = 0; start < choices.size();) {
        size_t slash = choices.find('/', start);
        names.push_back(choices.substr(start, slash - start));
        start = slash + 1;
    }
    auto keyOf = [](int key) { return (key >= 'A' && key <= 'Z') ? key - 'A' + 'a' : key; };
    // End of input answers No, or the last option if there is none.
    int32_t fallback = static_cast<int32_t>(names.size());
    // Counting down lets the first option on n win: "Yes/No/Always" gives 2.
    for (size_t k = names.size(); k-- > 0;) {
        if (!names[k].empty() && keyOf(static_cast<unsigned char>(names[k][0])) == 'n') {
            fallback = static_cast<int32_t>(k + 1);
        }
    }

    std::string prompt = question + "? [" + choices.substr(0, choices.size() - 1) + "]";
    int column = consoleColumn();
    consoleSaveCursor();
    consoleWrite(prompt);

    // 0 stands for no answer yet, so keys matching no option are passed over.
    int32_t answer = 0;
    while (answer == 0) {
        int key = consoleReadKey();
        if (key < 0) {
            answer = fallback;
            break;
        }
        for (size_t k = 0; k < names.size(); ++k) {
            if (!names[k].empty() && keyOf(static_cast<unsigned char>(names[k][0])) == keyOf(key)) {
                answer = static_cast<int32_t>(k + 1);
                break;
            }
        }
    }

    if (stdoutIsTerminal()) {
        consoleRestoreCursor();
        consoleWrite(std::string(prompt.size() + 1, ' '));
        consoleRestoreCursor();
    } else {
        // Output that cannot be wiped keeps the question with its answer;
        // the next text starts in the column where the prompt began.
        consoleWrite(" " + names[static_cast<size_t>(answer - 1)] + "\n");
        consoleWrite(std::string(static_cast<size_t>(column - 1), ' '));
    }
    return answer;
}

bool confirmReplace(const std::string& fileName, uint32_t& flags, uint32_t bit) {
    if (!ordinaryFileExists(fileName))
        return true;
    if (flags & bit)
        return true;
    // End of input counts as No here, which leaves the existing file alone.
    int32_t answer = askChoice("\"" + fileName + "\" already exists, replace", "Yes/No/Always");
    if (answer == 2)
        return false;
    if (answer == 3)
        flags |= bit;
    return true;
}
