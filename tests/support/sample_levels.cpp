#include "support/sample_levels.h"

#include "support/build_map_builder.h"
#include "support/samples_lines.h"

namespace {

// Build heights grow downward; 256 height units make one output unit and 16
// map units one horizontal output unit.
constexpr int32_t kBuildFloor = 0;
constexpr int32_t kBuildCeiling = -32768;  // 128 units above the floor
constexpr int32_t kBuildStep = -2048;      // 8 units up
constexpr int32_t kBuildLowCeiling = -16384;
constexpr int32_t kBuildRampCeiling = -49152;
constexpr int16_t kBuildRampSlope = -512;  // rises 2 height units per map unit eastward

}  // namespace

SampleLevel buildRoomsSample(int32_t version) {
    BuildMapBuilder map(version);
    // Walls are split wherever a neighbour's wall begins, so that shared walls
    // match point for point. Outlines run clockwise on screen (y down), the
    // pillar the other way.
    map.sector({{{0, 0},
                 {4096, 0},
                 {4096, 1024},
                 {4096, 3072},
                 {4096, 4096},
                 {3072, 4096},
                 {1024, 4096},
                 {0, 4096}},
                holeLoop(1536, 1536, 1024)},
               kBuildFloor, kBuildCeiling);
    map.lastSector().floorTile = 11;
    map.lastSector().ceilingTile = 12;

    map.sector({{{4096, 1024}, {5120, 1024}, {5120, 3072}, {4096, 3072}}}, kBuildStep,
               kBuildCeiling);
    map.lastSector().floorTile = 21;
    map.lastSector().ceilingTile = 12;

    // The ramp turns about its first wall, on x = 5120, where it meets the
    // step at the step's height.
    map.sector({{{5120, 4096}, {5120, 3072}, {5120, 1024}, {5120, 0}, {9216, 0}, {9216, 4096}}},
               kBuildStep, kBuildRampCeiling);
    map.lastSector().floorTile = 31;
    map.lastSector().ceilingTile = 32;
    map.lastSector().floorStat = buildLayout::planeSloped;
    map.lastSector().floorSlope = kBuildRampSlope;

    map.sector({{{1024, 4096}, {3072, 4096}, {3072, 5120}, {1024, 5120}}}, kBuildFloor,
               kBuildLowCeiling);
    map.lastSector().floorTile = 41;
    map.lastSector().ceilingTile = 42;

    for (size_t i = 0; i < map.walls().size(); ++i)
        map.wallAt(i).tile = 5;
    map.start(512, 512, kBuildFloor - 8192, 0, 0);

    SampleLevel level;
    level.name = "rooms";
    level.files.push_back({"rooms.map", map.bytes()});
    level.options = {"-Level", "rooms.map"};
    level.floorArea = 4096.0 * 4096 - 1024.0 * 1024 + 1024.0 * 2048 + 4096.0 * 4096 + 2048.0 * 1024;
    return level;
}

std::vector<SampleLevel> sampleLevels() {
    return {buildRoomsSample(), doomRoomsSample(), jediRoomsSample()};
}
