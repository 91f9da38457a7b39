// Prints how a written .map shows the walls of the Doom level it came from:
//   measure_alignment WAD MAP file.map [--faults] [--moved-from unmoved.map]
// With --faults, every wall part that is not right is listed first. A map
// moved as a whole (a playable one) is measured where it lies against the
// same level written unmoved.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/doom_alignment.h"

namespace {

bool readFile(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "measure_alignment: cannot read " << path << "\n";
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool faults = false;
    const char* unmoved = nullptr;
    bool usage = argc < 4;
    for (int i = 4; i < argc && !usage; ++i) {
        const std::string option = argv[i];
        if (option == "--faults")
            faults = true;
        else if (option == "--moved-from" && i + 1 < argc)
            unmoved = argv[++i];
        else
            usage = true;
    }
    if (usage) {
        std::cerr << "usage: measure_alignment WAD MAP file.map [--faults] [--moved-from "
                     "unmoved.map]\n";
        return 2;
    }
    std::string text, unmovedText;
    if (!readFile(argv[3], text) || (unmoved && !readFile(unmoved, unmovedText)))
        return 1;
    const MapMove moved = unmoved ? mapMoveBetween(unmovedText, text) : MapMove{};
    if (unmoved)
        std::cout << "moved by " << moved.x << " " << moved.y << " " << moved.z << "\n";
    std::cout << argv[2] << ": "
              << describe(measureDoomAlignment(argv[1], argv[2], text,
                                               faults ? &std::cout : nullptr, moved))
              << "\n";
    return 0;
}
