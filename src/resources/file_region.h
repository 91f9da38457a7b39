#pragma once
// Regions of an opened container file: read into a ByteReader, or checked
// against the file's length before anything is read.

#include <cstdint>
#include <string>

#include "base/byte_reader.h"
#include "platform/filesystem.h"

// A reader over the bytes [offset, offset + size) that the file holds; bytes
// past its end are simply missing, so fixed-width reads of them give 0.
ByteReader readRegion(const InputFile& file, uint64_t offset, uint32_t size);

// The next size bytes of a header as text (a signature), zero bytes included.
std::string readSignature(ByteReader& header, uint32_t size);

// True when count records of recordSize bytes starting at offset lie inside
// the file (and span less than 4 GiB, the most one buffer holds). Counts come
// from headers: this is checked before a directory is read, so a lying header
// costs neither memory nor time.
bool fitsInFile(const InputFile& file, uint64_t offset, uint64_t count, uint64_t recordSize);
