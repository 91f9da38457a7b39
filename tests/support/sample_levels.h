#pragma once
// The bundled sample levels, made by the fixture builders. examples/make_samples
// writes them to disk for examples/run.sh, and the end-to-end tests convert them
// in-process. One function per sample; sampleLevels() lists them all, so a new
// sample is one function and one line there.

#include <cstdint>
#include <string>
#include <vector>

struct SampleFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct SampleLevel {
    std::string name;               // also the name of the converted .map
    std::vector<SampleFile> files;  // written side by side into one directory
    // Arguments of the conversion, run in that directory; they end with
    // "-Level" and the source, so the target name follows them.
    std::vector<std::string> options;
    // The sector floor area of the level in map units squared (pillars and
    // other holes left out), to measure what the floor brushes cover.
    double floorArea = 0;
};

// A Build map of four rooms: a hall with a square pillar, a raised step east
// of it, a room whose floor rises as a ramp beyond the step, and a low alcove
// south of the hall. version is the builder's: 7, or one of the Blood forms
// for the same rooms as a Blood map.
SampleLevel buildRoomsSample(int32_t version = 7);

std::vector<SampleLevel> sampleLevels();
