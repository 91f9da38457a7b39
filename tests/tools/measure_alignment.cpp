// Prints how a written .map shows the walls of the Doom level it came from:
//   measure_alignment WAD MAP file.map [--faults]
// With --faults, every wall part that is not right is listed first.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "support/doom_alignment.h"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "--faults")) {
        std::cerr << "usage: measure_alignment WAD MAP file.map [--faults]\n";
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::cerr << "measure_alignment: cannot read " << argv[3] << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::cout << argv[2] << ": "
              << describe(measureDoomAlignment(argv[1], argv[2], text.str(),
                                               argc == 5 ? &std::cout : nullptr))
              << "\n";
    return 0;
}
