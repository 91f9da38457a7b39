#pragma once
// What the container readers share: the opening steps with their codes, the
// reading of a directory into a ByteReader, and the forms of lump names.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/byte_reader.h"
#include "platform/filesystem.h"

// The opening steps of every reader: 0, or 100 (no file handle left), 101
// (not an ordinary file), 106 (cannot be opened) or 107 (empty file).
int32_t openContainer(InputFile& file, const std::string& fileName);

// A reader over the bytes [offset, offset + size) that the file holds; bytes
// past its end are simply missing, so fixed-width reads of them give 0.
ByteReader readRegion(const InputFile& file, uint64_t offset, uint32_t size);

// True when count records of recordSize bytes starting at offset lie inside
// the file (and span less than 4 GiB, the most one buffer holds). Counts come from headers: this is
// checked before a directory is read, so a lying header costs neither memory nor time.
bool fitsInFile(const InputFile& file, uint64_t offset, uint64_t count, uint64_t recordSize);

std::string trimSpaces(std::string_view text);
// Trimmed of spaces and in lower case: the name under which GRP, RFF, GOB and
// PAK entries and container files are known.
std::string trimmedLower(std::string_view text);
