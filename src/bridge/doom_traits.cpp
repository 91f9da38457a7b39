#include "bridge/doom_traits.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// Doom's door line actions. Those of the first list open the sector behind
// the line they are on; those of the second open every sector of their tag.
constexpr std::array<int16_t, 10> kManualDoors = {1, 26, 27, 28, 31, 32, 33, 34, 117, 118};
constexpr std::array<int16_t, 32> kTaggedDoors = {
    2,   3,   4,   16,  29,  42,  46,  50,  61,  63,  75,  76,  86,  90,  103, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 133, 134, 135, 136, 137};
// Hexen's Door_Close, Door_Open, Door_Raise and Door_LockedRaise; tag 0 means
// the sector behind the line.
constexpr uint8_t kHexenFirstDoor = 10;
constexpr uint8_t kHexenLastDoor = 13;

// Doom's thing types of the player starts.
constexpr int16_t kThingStart = 1;
constexpr int16_t kThingLastCoop = 4;
constexpr int16_t kThingDeathmatch = 11;

// Doom coordinates to map units (see the Doom loader's units).
constexpr double kDoomScale = 16.0;

template <size_t N>
bool isOneOf(const std::array<int16_t, N>& list, int16_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

int32_t backSector(const DoomMap& doom, const DoomLineDef& line) {
    if (line.leftSide == DOOM_NONE || line.leftSide >= doom.sideDefs.size())
        return -1;
    return doom.sideDefs[line.leftSide].sector;
}

}  // namespace

std::vector<bool> doomDoorSectors(const DoomMap& doom) {
    const size_t count =
        std::min<size_t>(doom.sectors.size(), static_cast<size_t>(std::max(doom.numSectors, 0)));
    std::vector<bool> doors(count, false);
    std::unordered_map<int32_t, bool> doorTags;
    auto mark = [&](int32_t sector) {
        if (sector >= 0 && static_cast<size_t>(sector) < count)
            doors[static_cast<size_t>(sector)] = true;
    };
    for (const DoomLineDef& line : doom.lineDefs) {
        if (doom.kind == 2) {
            if (line.hexenAction < kHexenFirstDoor || line.hexenAction > kHexenLastDoor)
                continue;
            if (line.hexenTag == 0)
                mark(backSector(doom, line));
            else
                doorTags[line.hexenTag] = true;
            continue;
        }
        if (isOneOf(kManualDoors, line.special))
            mark(backSector(doom, line));
        else if (isOneOf(kTaggedDoors, line.special) && line.tag != 0)
            doorTags[line.tag] = true;
    }
    for (size_t s = 0; s < count; ++s) {
        if (doom.sectors[s].tag != 0 && doorTags.count(doom.sectors[s].tag))
            doors[s] = true;
    }
    return doors;
}

SectorTraits doomSectorTraits(const DoomMap& doom, const std::vector<bool>& doors, int32_t s) {
    SectorTraits traits;
    if (s < 0 || static_cast<size_t>(s) >= doom.sectors.size())
        return traits;
    const DoomSector& sector = doom.sectors[static_cast<size_t>(s)];
    traits.light = std::clamp<int32_t>(sector.light, 0, 255);
    // Doom's sky flat is F_SKY1, Hexen's F_SKY.
    traits.sky = sector.ceilingFlat == "f_sky1" || sector.ceilingFlat == "f_sky";
    traits.door = static_cast<size_t>(s) < doors.size() && doors[static_cast<size_t>(s)];
    return traits;
}

void doomStarts(const DoomMap& doom, PlayableData& play) {
    play.startsRead = true;
    for (const DoomThing& thing : doom.things) {
        MapStart start;
        if (thing.type == kThingStart)
            start.kind = START_SINGLE;
        else if (thing.type > kThingStart && thing.type <= kThingLastCoop)
            start.kind = START_COOP;
        else if (thing.type == kThingDeathmatch)
            start.kind = START_DEATHMATCH;
        else {
            ++play.thingsLeftOut;
            continue;
        }
        start.x = thing.x * kDoomScale;
        start.y = thing.y * -kDoomScale;
        // Doom's angles turn the same way as the written map's.
        start.angle = ((thing.angle % 360) + 360) % 360;
        play.starts.push_back(start);
    }
}
