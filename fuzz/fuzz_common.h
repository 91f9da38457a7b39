#pragma once
// What every fuzz target shares: a quiet console, a private scratch directory
// and a way to hand the input to the readers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.h"

// Resets the run state and swallows console output for one input.
struct FuzzRun {
    FuzzRun();
    ~FuzzRun();
};

// A scratch directory of this process, created once and removed at exit;
// names inside are lower case.
const std::string& scratchDirectory();
std::string scratchPath(const std::string& name);
void writeScratch(const std::string& name, const uint8_t* data, size_t size);
ByteReader readerOf(const uint8_t* data, size_t size, const std::string& name = "fuzz");
// Splits the input into count parts, the first 2 * (count - 1) bytes giving
// the lengths of all parts but the last (little-endian 16-bit; a length past
// the end of the input takes what is left).
std::vector<std::vector<uint8_t>> splitInput(const uint8_t* data, size_t size, size_t count);
// The inverse, for seeds: every part but the last must be below 65,536 bytes.
std::vector<uint8_t> joinParts(const std::vector<std::vector<uint8_t>>& parts);
