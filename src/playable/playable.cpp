#include "playable/playable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "area/sector_area.h"
#include "base/print.h"
#include "base/string_pool.h"
#include "playable/entities.h"
#include "playable/merge.h"

namespace {

// Doom opens a door to the lowest ceiling around it less 4 units.
constexpr int32_t kDoorGap = 4 * 256;
// A sky room lower than this holds nothing Doom has (the player stands 56
// high): Doom shows its floor and, above it, the sky beside, as over a closed
// sky sector, so it rises the same way.
constexpr int32_t kLowSkyRoom = 16 * 256;
// The level moves by whole flats, so that floors keep their texture grid.
constexpr double kGrid = 64;
// The worldspawn's minimum light: enough that no room is black.
constexpr const char* kMinimumLight = "16";
// Quake II draws a sky face with the sky box the worldspawn names; this one
// comes with every copy of the game.
constexpr const char* kQuake2Sky = "unit1_";
// Names of the faces nobody sees: Quake I's tools leave out faces named
// skip, Quake II's those flagged no-draw.
constexpr const char* kHiddenQuake1 = "skip";
constexpr const char* kHiddenQuake2 = "nodraw";
// Quake I makes every brush with a face named sky... into sky: textures of
// that name on walls and floors get a copy under this prefix.
constexpr const char* kSolidPrefix = "wall_";

bool isDoomFamily(const MapData& map) {
    return map.version == "Doom" || map.version == "Hexen";
}

bool startsWithSky(std::string_view name) {
    return name.size() >= 3 && equalsIgnoreCase(name.substr(0, 3), "sky");
}

std::string poolName(const MapData& map, int32_t texture) {
    const char* name = texture < 0 ? nullptr : poolGetAt(map.textureNames, texture);
    return name ? name : "";
}

void addCopy(MapData& map, const std::string& name, const std::string& from) {
    for (const TextureCopy& copy : map.play.textureCopies) {
        if (equalsIgnoreCase(copy.name, name))
            return;
    }
    map.play.textureCopies.push_back({name, from});
}

// A texture that Quake I would take for sky, on a face that is no sky.
void keepSolid(MapData& map, int32_t& texture) {
    const std::string name = poolName(map, texture);
    if (!startsWithSky(name))
        return;
    const std::string copy = kSolidPrefix + name;
    addCopy(map, copy, name);
    texture = poolAdd(map.textureNames, copy);
}

void nameSkies(MapData& map, const std::string& sourceName, bool quake1) {
    const bool doom = isDoomFamily(map);
    const std::string doomSky = doomSkyName(sourceName);
    for (Sector& sector : map.sectors) {
        if (quake1)
            keepSolid(map, sector.floor.texture);
        if (!sector.traits.sky) {
            if (quake1)
                keepSolid(map, sector.ceiling.texture);
            continue;
        }
        if (doom) {
            // Doom's sky flat is only a marker; the picture is a wall texture.
            sector.ceiling.texture = poolAdd(map.textureNames, doomSky);
        } else if (quake1) {
            const std::string name = poolName(map, sector.ceiling.texture);
            if (!startsWithSky(name)) {
                addCopy(map, "sky" + name, name);
                sector.ceiling.texture = poolAdd(map.textureNames, "sky" + name);
            }
        }
    }
    if (!quake1)
        return;
    for (Wall& wall : map.walls) {
        keepSolid(map, wall.upper.texture);
        keepSolid(map, wall.middle.texture);
        keepSolid(map, wall.lower.texture);
    }
}

bool isHidden(const MapData& map, const SurfaceTexture& surface) {
    const std::string name = poolName(map, surface.texture);
    return name.empty() || name == "-";
}

template <typename Visit>
void forEachSurface(Area& area, Visit visit) {
    visit(area.top.surface, false);
    visit(area.bottom.surface, true);
    const int32_t shapes =
        std::min<int32_t>(area.numShapes, static_cast<int32_t>(area.shapes.size()));
    for (int32_t s = 0; s < shapes; ++s) {
        for (ShapeVertex& v : area.shapes[s].vertices)
            visit(v.edge, false);
    }
}

// A closed sky sector level with the sky around it gets no sky brush, which
// would stand in the void above the level and hold nothing, and its floor
// faces only the void.
void buryLevelSkies(MapData& map, bool quake1) {
    std::vector<bool> buried(map.sectors.size(), false);
    for (int32_t s : map.play.buriedSkies) {
        if (s >= 0 && static_cast<size_t>(s) < buried.size())
            buried[static_cast<size_t>(s)] = true;
    }
    const int32_t areas = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    for (int32_t a = 0; a < areas; ++a) {
        Area& area = map.areas[a];
        if (area.sector < 0 || static_cast<size_t>(area.sector) >= buried.size() ||
            !buried[static_cast<size_t>(area.sector)])
            continue;
        if (area.kind == AREA_CEILING) {
            area.shapes.clear();
            area.numShapes = 0;
        } else if (area.kind == AREA_FLOOR) {
            area.top.surface = hiddenSurface();
            area.top.surface.texture = map.play.hiddenTexture;
            area.top.surface.flags = quake1 ? 0 : SURF_NODRAW;
        }
    }
}

void nameFaces(MapData& map, bool quake1) {
    const int32_t hidden = poolFind(map.textureNames, quake1 ? kHiddenQuake1 : kHiddenQuake2);
    // Also for the faces the writer makes when it cuts a piece.
    map.play.hiddenTexture = hidden;
    map.play.hiddenFlags = quake1 ? 0 : SURF_NODRAW;
    const int32_t areas = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    // The walls of a raised sky sector show its sky; in Quake I their brushes
    // are sky as a whole, as its ceiling is.
    std::vector<bool> raised(map.sectors.size(), false), skyWalls(map.sectors.size(), false);
    std::vector<SurfaceTexture> skyOf(map.sectors.size());
    for (int32_t s : map.play.raisedSkies)
        raised[static_cast<size_t>(s)] = true;
    buryLevelSkies(map, quake1);
    for (int32_t a = 0; a < areas; ++a) {
        const Area& area = map.areas[a];
        if (area.kind == AREA_CEILING && area.sector >= 0 &&
            static_cast<size_t>(area.sector) < raised.size() &&
            raised[static_cast<size_t>(area.sector)]) {
            skyWalls[static_cast<size_t>(area.sector)] = true;
            skyOf[static_cast<size_t>(area.sector)] = area.bottom.surface;
        }
    }
    for (int32_t a = 0; a < areas; ++a) {
        Area& area = map.areas[a];
        const bool inRange = area.sector >= 0 && area.sector < map.numSectors &&
                             static_cast<size_t>(area.sector) < map.sectors.size();
        const bool skyWall = quake1 && area.kind == AREA_WALL && inRange &&
                             skyWalls[static_cast<size_t>(area.sector)];
        const bool sky = (area.kind == AREA_CEILING && inRange &&
                          map.sectors[static_cast<size_t>(area.sector)].traits.sky) ||
                         skyWall;
        const SurfaceTexture skyFace =
            skyWall ? skyOf[static_cast<size_t>(area.sector)] : area.bottom.surface;
        forEachSurface(area, [&](SurfaceTexture& surface, bool visibleOfCeiling) {
            if (sky && quake1) {
                // One sky brush, all of it sky: Quake I takes a brush's
                // contents from its faces and must not find two kinds.
                surface = skyFace;
                return;
            }
            if (sky && visibleOfCeiling) {
                surface.flags |= SURF_SKY;
                return;
            }
            if (isHidden(map, surface)) {
                surface = hiddenSurface();
                surface.texture = hidden;
                surface.flags = quake1 ? 0 : SURF_NODRAW;
            }
        });
    }
}

struct Extent {
    double min[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    double max[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    void add(double x, double y, double z) {
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
};

// Moves the level's middle to the origin by whole flats, and notes how far
// it still reaches once written at its scale. The flats' grid is the
// source's: textures are scaled with the level.
void centreLevel(MapData& map, const WrittenUnit& written) {
    Extent extent;
    forEachPiece(map, [&](const Area& area, const Shape& shape) {
        for (const ShapeVertex& v : shape.vertices) {
            extent.add(v.x, v.y, faceHeightAt(area.top, v.x, v.y));
            extent.add(v.x, v.y, faceHeightAt(area.bottom, v.x, v.y));
        }
    });
    if (extent.min[0] > extent.max[0])
        return;
    const WrittenUnit source = writtenUnit(1.0);
    const double grid[3] = {source.horizontal, source.horizontal, source.height};
    const double unit[3] = {written.horizontal, written.horizontal, written.height};
    double origin[3];
    double reach = 0;
    for (int k = 0; k < 3; ++k) {
        const double step = kGrid * grid[k];
        origin[k] = std::nearbyint((extent.min[k] + extent.max[k]) / 2 / step) * step;
        map.play.size[k] = (extent.max[k] - extent.min[k]) / unit[k];
        reach = std::max({reach, std::fabs(extent.min[k] - origin[k]) / unit[k],
                          std::fabs(extent.max[k] - origin[k]) / unit[k]});
    }
    map.play.origin = {origin[0], origin[1], origin[2]};
    map.play.reach = reach;
    if (reach > PLAY_MAX_COORDINATE) {
        printMessage(0, "makePlayable:: the level reaches %i units from its middle, %i past %i",
                     static_cast<int32_t>(std::ceil(reach)),
                     static_cast<int32_t>(std::ceil(reach - PLAY_MAX_COORDINATE)),
                     static_cast<int32_t>(PLAY_MAX_COORDINATE));
    }
}

// The tracks beside an opened door are walls of the door only as high as
// its ceiling, which now lies below the rooms around it: above them the
// void behind the tracks would open into those rooms. Their wall brushes go
// up into the highest ceiling slab around the door instead (behind a wall
// is void, so nothing is filled that a player can reach).
void raiseDoorTracks(MapData& map) {
    constexpr int32_t kSlabDepth = 8 * 256;  // how far a ceiling slab reaches above its ceiling
    std::vector<int32_t> highest(map.sectors.size(), 0);
    std::vector<bool> opened(map.sectors.size(), false);
    for (int32_t s : map.play.openedDoors) {
        const Sector& sector = map.sectors[static_cast<size_t>(s)];
        int32_t top = sector.ceiling.z;
        const int64_t end = std::min<int64_t>(int64_t(sector.wallPtr) + sector.wallNum,
                                              static_cast<int64_t>(map.walls.size()));
        for (int64_t w = std::max(sector.wallPtr, 0); w < end; ++w) {
            const int32_t next = map.walls[static_cast<size_t>(w)].nextSector;
            if (next >= 0 && next < map.numSectors)
                top = std::min(top, map.sectors[static_cast<size_t>(next)].ceiling.z);
        }
        highest[static_cast<size_t>(s)] = top - kSlabDepth;
        opened[static_cast<size_t>(s)] = true;
    }
    const int32_t areas = std::min<int32_t>(map.numAreas, static_cast<int32_t>(map.areas.size()));
    for (int32_t a = 0; a < areas; ++a) {
        Area& area = map.areas[a];
        if (area.kind != AREA_WALL || area.sector < 0 ||
            static_cast<size_t>(area.sector) >= opened.size() ||
            !opened[static_cast<size_t>(area.sector)])
            continue;
        for (Point3& p : area.top.points)
            p.z = std::min(p.z, static_cast<double>(highest[static_cast<size_t>(area.sector)]));
    }
}

}  // namespace

std::string doomSkyName(const std::string& sourceName) {
    const std::string name = foldCase(sourceName);
    if (name.size() >= 4 && name.compare(0, 3, "map") == 0) {
        const int number = std::atoi(name.c_str() + 3);
        return number >= 21 ? "sky3" : number >= 12 ? "sky2" : "sky1";
    }
    if (name.size() >= 4 && name[0] == 'e' && name[2] == 'm' && name[1] >= '1' && name[1] <= '4')
        return std::string("sky") + name[1];
    return "sky1";
}

namespace {

// Calls visit with each wall of the sector that the wall list holds.
template <typename Visit>
void visitWalls(MapData& map, const Sector& sector, Visit visit) {
    const int64_t end = std::min<int64_t>(int64_t(sector.wallPtr) + sector.wallNum,
                                          static_cast<int64_t>(map.walls.size()));
    for (int64_t w = std::max(sector.wallPtr, 0); w < end; ++w)
        visit(map.walls[static_cast<size_t>(w)]);
}

}  // namespace

int32_t openDoors(MapData& map) {
    const size_t count = std::min<size_t>(map.sectors.size(), static_cast<size_t>(map.numSectors));
    std::vector<int32_t> opened(count, 0);
    std::vector<bool> open(count, false);
    for (size_t s = 0; s < count; ++s) {
        const Sector& sector = map.sectors[s];
        // Heights grow downward: closed is a ceiling at or below the floor.
        if (!sector.traits.door || sector.ceiling.z < sector.floor.z)
            continue;
        bool found = false;
        int32_t lowest = 0;
        visitWalls(map, sector, [&](const Wall& wall) {
            const int32_t next = wall.nextSector;
            if (next < 0 || static_cast<size_t>(next) >= count || static_cast<size_t>(next) == s)
                return;
            const int32_t z = map.sectors[static_cast<size_t>(next)].ceiling.z;
            if (!found || z > lowest)
                lowest = z;
            found = true;
        });
        if (found && lowest + kDoorGap < sector.floor.z) {
            opened[s] = lowest + kDoorGap;
            open[s] = true;
        }
    }
    int32_t total = 0;
    for (size_t s = 0; s < count; ++s) {
        if (!open[s])
            continue;
        map.sectors[s].ceiling.z = opened[s];
        map.sectors[s].ceiling.slope = 0;
        ++total;
        map.play.openedDoors.push_back(static_cast<int32_t>(s));
    }
    return total;
}

int32_t solidUnseenSkies(MapData& map) {
    if (!isDoomFamily(map))
        return 0;
    const size_t count = std::min<size_t>(map.sectors.size(), static_cast<size_t>(map.numSectors));
    std::vector<bool> unseen(count, false);
    for (size_t s = 0; s < count; ++s) {
        const Sector& sector = map.sectors[s];
        // Heights grow downward: closed is a ceiling at or below the floor.
        if (!sector.traits.sky || sector.ceiling.z < sector.floor.z)
            continue;
        bool skyBeside = false;
        visitWalls(map, sector, [&](const Wall& wall) {
            const int32_t next = wall.nextSector;
            if (next >= 0 && static_cast<size_t>(next) < count && static_cast<size_t>(next) != s)
                skyBeside = skyBeside || map.sectors[static_cast<size_t>(next)].traits.sky;
        });
        unseen[s] = !skyBeside;
    }
    int32_t total = 0;
    for (size_t s = 0; s < count; ++s) {
        if (unseen[s]) {
            map.sectors[s].traits.sky = false;
            ++total;
        }
    }
    return total;
}

int32_t raiseSkyRooms(MapData& map, bool quake1) {
    if (!isDoomFamily(map))
        return 0;
    const size_t count = std::min<size_t>(map.sectors.size(), static_cast<size_t>(map.numSectors));
    // Heights grow downward: closed is a ceiling at or below the floor.
    std::vector<int32_t> raised(count, 0);
    std::vector<bool> raise(count, false);
    const size_t first = map.play.raisedSkies.size();
    for (size_t s = 0; s < count; ++s) {
        const Sector& sector = map.sectors[s];
        if (!sector.traits.sky || sector.traits.door ||
            sector.floor.z - sector.ceiling.z >= kLowSkyRoom || sector.floor.slope != 0 ||
            sector.ceiling.slope != 0)
            continue;
        const int32_t floor = sector.floor.z;
        const bool closed = sector.ceiling.z >= floor;
        const int32_t own = std::min(floor, sector.ceiling.z);  // its own top
        int32_t highest = own;                                  // the highest sky ceiling around
        int32_t lowest = INT32_MIN;  // as high as the other neighbours leave it closed
        bool skyAtFloor = false;     // a sky ceiling beside lies level with its floor
        visitWalls(map, sector, [&](const Wall& wall) {
            const int32_t next = wall.nextSector;
            if (next < 0 || static_cast<size_t>(next) >= count || static_cast<size_t>(next) == s)
                return;
            const Sector& other = map.sectors[static_cast<size_t>(next)];
            if (other.traits.sky) {
                highest = std::min(highest, other.ceiling.z);
                skyAtFloor = skyAtFloor || other.ceiling.z == floor;
                return;
            }
            // A room under a solid ceiling would see into this one between
            // the higher of the two floors and its own ceiling.
            const int32_t sill = std::min(own, other.floor.z);
            if (other.ceiling.z < sill)
                lowest = std::max(lowest, sill);
        });
        const int32_t top = std::max(highest, lowest);
        if (top < own) {
            raised[s] = top;
            raise[s] = true;
        } else if (closed && highest == floor && skyAtFloor) {
            map.play.buriedSkies.push_back(static_cast<int32_t>(s));
        }
    }
    for (size_t s = 0; s < count; ++s) {
        if (!raise[s])
            continue;
        map.sectors[s].ceiling.z = raised[s];
        map.sectors[s].ceiling.slope = 0;
        map.play.raisedSkies.push_back(static_cast<int32_t>(s));
    }
    for (size_t r = first; r < map.play.raisedSkies.size(); ++r) {
        Sector& sector = map.sectors[static_cast<size_t>(map.play.raisedSkies[r])];
        SurfaceTexture sky;
        sky.texture = sector.ceiling.texture;
        sky.flags = quake1 ? 0 : SURF_SKY;
        sky.placement = PLACEMENT_PLAIN;
        // Its solid walls were no higher than its floor, or only a strip
        // under 16 units high; the upper walls of the lower sky ceilings
        // around face it and are not drawn in Doom. A solid wall's brush
        // shows the wall's upper surface.
        visitWalls(map, sector, [&](Wall& wall) {
            const int32_t next = wall.nextSector;
            const bool solid = wall.nextWall == -1;
            if (solid || (next >= 0 && static_cast<size_t>(next) < count &&
                          map.sectors[static_cast<size_t>(next)].traits.sky &&
                          map.sectors[static_cast<size_t>(next)].ceiling.z > sector.ceiling.z))
                wall.upper = sky;
        });
    }
    return static_cast<int32_t>(map.play.raisedSkies.size() - first);
}

void preparePlayable(MapData& map, const std::string& sourceName, bool quake1) {
    printMessage(0, "[[makePlayable]]");
    const int32_t doors = openDoors(map);
    printMessage(0, "makePlayable:: %i doors opened", doors);
    const int32_t unseen = solidUnseenSkies(map);
    if (unseen > 0)
        printMessage(0, "makePlayable:: %i closed sky sectors with no sky beside them kept solid",
                     unseen);
    nameSkies(map, sourceName, quake1);
    const int32_t skies = raiseSkyRooms(map, quake1);
    if (skies > 0)
        printMessage(0, "makePlayable:: %i closed or low sky sectors raised to the sky around them",
                     skies);
    const char* hidden = quake1 ? kHiddenQuake1 : kHiddenQuake2;
    poolAdd(map.textureNames, hidden);
    addCopy(map, hidden, "");
    printMessage(0, "//");
}

void finishPlayable(MapData& map, bool quake1, double scale) {
    const WrittenUnit unit = writtenUnit(scale);
    printMessage(0, "[[makePlayable]]");
    nameFaces(map, quake1);
    raiseDoorTracks(map);
    placeStarts(map, unit);
    if (map.play.thingsLeftOut > 0) {
        printMessage(0, "makePlayable:: %i things left out: only player starts are written",
                     map.play.thingsLeftOut);
    }
    placeLights(map, unit);

    const BrushCount before = countBrushes(map);
    joinPieces(map, quake1);
    const BrushCount after = countBrushes(map);
    printMessage(0, "makePlayable:: %i brushes joined into %i",
                 static_cast<int32_t>(before.brushes), static_cast<int32_t>(after.brushes));

    centreLevel(map, unit);
    map.play.worldKeys.push_back({"light", kMinimumLight});
    if (!quake1)
        map.play.worldKeys.push_back({"sky", kQuake2Sky});
    printMessage(0, "//");
}

std::string largestFittingScale(double reach, double scale) {
    // In hundredths, checked by whole numbers so that no rounding of a
    // fraction can name a factor that does not fit.
    int64_t hundredths =
        static_cast<int64_t>(std::floor(scale * PLAY_MAX_COORDINATE / reach * 100)) + 1;
    while (hundredths > 0 &&
           static_cast<double>(hundredths) * reach > scale * PLAY_MAX_COORDINATE * 100)
        --hundredths;
    if (hundredths <= 0)
        return "";
    std::string text = std::to_string(hundredths / 100);
    const int64_t fraction = hundredths % 100;
    if (fraction != 0) {
        text += '.';
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

void reportPlayable(const MapData& map, bool quake1, double scale) {
    std::string misfits;
    auto note = [&](const std::string& what) { misfits += (misfits.empty() ? "" : ", ") + what; };
    if (map.play.brushesWritten > PLAY_MAX_BRUSHES)
        note(formatMessage("%i brushes over %i", map.play.brushesWritten - PLAY_MAX_BRUSHES,
                           static_cast<int32_t>(PLAY_MAX_BRUSHES)));
    if (map.play.sidesWritten > PLAY_MAX_SIDES)
        note(formatMessage("%i sides over %i", map.play.sidesWritten - PLAY_MAX_SIDES,
                           static_cast<int32_t>(PLAY_MAX_SIDES)));
    if (!quake1 && map.play.texinfosWritten > PLAY_MAX_TEXINFOS)
        note(formatMessage("%i texinfos over %i", map.play.texinfosWritten - PLAY_MAX_TEXINFOS,
                           static_cast<int32_t>(PLAY_MAX_TEXINFOS)));
    if (map.play.reach > PLAY_MAX_COORDINATE) {
        note(formatMessage("%i units past %i",
                           static_cast<int32_t>(std::ceil(map.play.reach - PLAY_MAX_COORDINATE)),
                           static_cast<int32_t>(PLAY_MAX_COORDINATE)));
        const std::string fitting = largestFittingScale(map.play.reach, scale);
        if (!fitting.empty())
            note("-Scale " + fitting + " fits it");
    }
    printMessage(0,
                 "makePlayable:: %i entities, %i brushes, %i sides, size %i x %i x %i, "
                 "%s",
                 static_cast<int32_t>(map.play.entities.size()), map.play.brushesWritten,
                 map.play.sidesWritten, static_cast<int32_t>(std::ceil(map.play.size[0])),
                 static_cast<int32_t>(std::ceil(map.play.size[1])),
                 static_cast<int32_t>(std::ceil(map.play.size[2])),
                 misfits.empty() ? std::string("everything fits") : "did not fit: " + misfits);
}
