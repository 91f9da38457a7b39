#include "fuzz_common.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/run_state.h"
#include "platform/console.h"

FuzzRun::FuzzRun() {
    resetRunState();
    runState().settings.runFlags |= FLAG_REPLACE;
    consoleCaptureBegin();
}

FuzzRun::~FuzzRun() { consoleCaptureEnd(); }

// Under TMPDIR when set (run.sh points it at its own scratch tree); removed
// again when the process ends normally. The text is never destroyed, so that
// the exit handler can still read it.
const std::string& scratchDirectory() {
    static const std::string* directory = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("brushforge-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratchDirectory(), error);
        });
        return new std::string(path.string());
    }();
    return *directory;
}

std::string scratchPath(const std::string& name) { return scratchDirectory() + "/" + name; }

void writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(scratchPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

ByteReader readerOf(const uint8_t* data, size_t size, const std::string& name) {
    ByteReader reader;
    setReaderData(reader, std::vector<uint8_t>(data, data + size), name);
    return reader;
}

std::vector<std::vector<uint8_t>> splitInput(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::vector<uint8_t>> parts(count);
    size_t header = 2 * (count - 1);
    if (size < header) return parts;
    size_t at = header;
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t want = static_cast<size_t>(data[2 * i]) | static_cast<size_t>(data[2 * i + 1]) << 8;
        size_t take = std::min(want, size - at);
        parts[i].assign(data + at, data + at + take);
        at += take;
    }
    parts[count - 1].assign(data + at, data + size);
    return parts;
}

std::vector<uint8_t> joinParts(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        bytes.push_back(static_cast<uint8_t>(parts[i].size() & 0xFF));
        bytes.push_back(static_cast<uint8_t>(parts[i].size() >> 8 & 0xFF));
    }
    for (const std::vector<uint8_t>& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}
