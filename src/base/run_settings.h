#pragma once
// The run settings: filled once by the option handlers, read by every later step.

#include <cstdint>
#include <string>

#include "base/string_pool.h"

constexpr uint32_t FLAG_QUAKE1 = 1;
constexpr uint32_t FLAG_SKIP_WALL = 2;
constexpr uint32_t FLAG_SKIP_FLOOR = 4;
constexpr uint32_t FLAG_SKIP_CEILING = 8;
constexpr uint32_t FLAG_REPLACE = 16;
constexpr uint32_t FLAG_TEXTURES = 32;
constexpr uint32_t FLAG_TGA = 64;
constexpr uint32_t FLAG_WAL = 128;
constexpr uint32_t FLAG_MIP = 256;
constexpr uint32_t FLAG_WAD2 = 512;
constexpr uint32_t FLAG_WAD3 = 1024;
constexpr uint32_t FLAG_DEBUG_LOG = 2048;
// Faces carry the shift, rotation and scale that lay each texture as the
// source level shows it.
constexpr uint32_t FLAG_ALIGN_TEXTURES = 4096;
constexpr uint32_t FLAG_PLAYABLE = 8192;  // implies FLAG_ALIGN_TEXTURES

enum WorkingMode : int32_t {
    MODE_UNDEFINED = 0,
    MODE_DOOM = 1,
    MODE_BUILD = 2,
    MODE_JEDI = 3,
    MODE_MIXED = 999,
};

enum TextureKind : int32_t {
    TEXTURE_TGA = 0,
    TEXTURE_MIP = 1,
    TEXTURE_WAL = 2,
    TEXTURE_WAD2 = 3,
    TEXTURE_WAD3 = 4,
};

struct RunSettings {
    StringPool resourceList;  // case-insensitively unique names in command-line order
    bool hasSource = false, hasTarget = false, hasTexturePath = false, hasPalette = false;
    std::string sourceName;
    std::string targetName;  // always ends in ".map" when set
    std::string texturePath;
    std::string paletteName;
    uint32_t runFlags = 0;
    int32_t verbosity = 0;
    // Every written coordinate is multiplied by this, heights and entities
    // included, and textures are laid to look the same on the scaled faces.
    double scale = 1.0;
};

// The factors -Scale takes.
constexpr double SCALE_MIN = 0.01;
constexpr double SCALE_MAX = 100;
