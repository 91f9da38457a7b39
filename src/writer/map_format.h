#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "map/map_data.h"
#include "platform/filesystem.h"

// Writes the converted map. 0 when the file was written or the user chose to
// keep the existing one; -1 when there was no area to write or the target
// could not be written (the line has been printed), so the run can end with a
// failure status.
int32_t mapFormat(const std::string& targetName, const std::string& texturePath, MapData& map,
                  bool quake1);
// Scales every area in place: (value - origin) * factor per axis.
void mapScale(MapData& map, const Point3& origin, double horizontal, double vertical);

struct MapText;

// The map written while its areas are still being made, for runs that need
// no area once it is written: each area goes into a temporary file beside the
// target as it comes and can be freed. finish then does what mapFormat does
// once the areas are there (the question about an existing target, the
// messages, the file put in place) and returns the same; the console reads
// as it does for mapFormat. A playable level is not written this way: its
// last steps need all areas.
class MapStream {
  public:
    MapStream(const std::string& targetName, const std::string& texturePath, MapData& map,
              bool quake1);
    ~MapStream();
    MapStream(const MapStream&) = delete;
    MapStream& operator=(const MapStream&) = delete;
    // Moves the area to output units and writes its brushes.
    void write(Area& area);
    int32_t finish();

  private:
    MapData& map_;
    std::string target_;
    bool quake1_ = false;
    int32_t areas_ = 0;
    AtomicFileWriter file_;
    std::unique_ptr<MapText> text_;
};
