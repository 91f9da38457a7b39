#pragma once
// What every fuzz target shares: a quiet console, a private scratch directory,
// the ways to hand the input to the readers, and checks of what they give back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "map/map_data.h"
#include "textures/canvas.h"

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

// What every rebuilt map promises, checked so that a wrong result stops the
// fuzzer as a crash would (the message names the broken promise). Sectors own
// consecutive runs of walls from wall 0 on, each of at least three walls whose
// pt2 links stay inside the run and close every loop (each wall is the pt2 of
// exactly one wall); links to neighbours name existing walls and sectors.
void checkRebuiltMap(const MapData& map);
// The converted areas: counts agree with the arrays, every area names a
// sector, and every point of every shape and plane is a finite number.
void checkConvertedMap(const MapData& map);
// The written .map text: key lines of two quoted strings, braces, comments,
// and face lines of three points, one texture name and the five numbers of
// the texture placement (Quake II: three more). Every number is finite.
void checkMapSyntax(const std::string& text, bool quake1);
// A decoded image: as many pixels as its sides say, within the size limit.
void checkCanvas(const Canvas& canvas);
void checkTextureList(const TextureList& list);
