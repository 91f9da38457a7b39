#pragma once
// Getting an exported texture file onto the disk: its name, its directory,
// the little-endian bytes of its header and the replace-safe write.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/little_endian.h"
#include "platform/filesystem.h"

// The text cut to width bytes and padded with zero bytes to width.
void putField(std::string& out, std::string_view text, size_t width);

// The name a canvas name gives its texture: cut before its last "." (zaswall1.bm
// gives zaswall1).
std::string textureName(std::string_view canvasName);

// "a\b/../c" gives "a/c/": both separators, "." and empty components dropped,
// ".." removing the component before it. A leading separator is kept.
std::string normalizePath(std::string_view path);
// Creates the directory and every missing directory above it. Failures are
// not reported here; the writers then report the files they cannot write.
void makePath(std::string_view path);

// Asks before an existing file is replaced (the run's replace flag answers for "Always").
// A file the user keeps is counted for the run's closing line.
bool mayWriteTexture(const std::string& fileName);
// Writes the bytes, replacing an existing file only by a complete one, and counts the
// file's textures as written. On failure prints the level-0 line
// "context:: cannot write NAME (reason)" and returns false; the run goes on.
bool saveTextureFile(std::string_view context, const std::string& fileName,
                     const std::string& bytes, int32_t textures = 1);
// The same for a file written piece by piece into the writer, which is committed here.
bool commitTextureFile(std::string_view context, const std::string& fileName,
                       AtomicFileWriter& file, int32_t textures);
