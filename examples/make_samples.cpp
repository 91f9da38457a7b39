// Writes the bundled sample levels into a directory, with samples.txt: one
// line per level, its name followed by the brushforge options that convert
// it from inside that directory (the target name goes last).
//
//   make_samples examples/levels

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/sample_levels.h"

int main(int argc, char** argv) {
    const std::filesystem::path directory = argc > 1 ? argv[1] : "levels";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "make_samples: cannot create %s: %s\n", directory.c_str(),
                     error.message().c_str());
        return 1;
    }
    std::ofstream manifest(directory / "samples.txt", std::ios::binary);
    for (const SampleLevel& level : sampleLevels()) {
        for (const SampleFile& file : level.files) {
            const std::filesystem::path path = directory / file.name;
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.bytes.data()),
                      static_cast<std::streamsize>(file.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "make_samples: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
        manifest << level.name;
        for (const std::string& option : level.options)
            manifest << ' ' << option;
        manifest << '\n';
    }
    if (!manifest.flush()) {
        std::fprintf(stderr, "make_samples: cannot write %s\n",
                     (directory / "samples.txt").c_str());
        return 1;
    }
    return 0;
}
