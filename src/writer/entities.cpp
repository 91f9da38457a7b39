/*
 * Turns the world keys and point entities held in the map data into quoted text lines, appended to
 * a string the caller owns and writes out.
 */
#include "writer/entities.h"

#include <cmath>

#include "base/print.h"

namespace {

constexpr double kHorizontalFactor = 0.0625;    // 16 map units make one output unit
constexpr double kVerticalFactor = 0.00390625;  // 256 height units make one output unit

void keyLine(std::string& text, const std::string& key, const std::string& value) {
    text += "\"" + key + "\" \"" + value + "\"\r\n";
}

}  // namespace

// The worldspawn block must already be open: no brace is written here, and the brushes follow
// inside the same block.
void appendWorldKeys(std::string& text, const MapData& map) {
    for (const EntityKey& key : map.play.worldKeys)
        keyLine(text, key.key, key.value);
}

void appendPointEntities(std::string& text, const MapData& map, double scale) {
    const Point3& origin = map.play.origin;
    // These factors must match the brush scaling in map_format.cpp, or entities drift from the
    // rooms around them.
    const double horizontal = kHorizontalFactor * scale, vertical = kVerticalFactor * scale;
    int32_t number = 1;
    for (const MapEntity& entity : map.play.entities) {
        // At scale 1 with a zero origin, (100, 48, -512) gives 6.25, -3 and 2, written as "6 -3
        // 2".
        const double x = std::nearbyint((entity.origin.x - origin.x) * horizontal);
        const double y = std::nearbyint((entity.origin.y - origin.y) * -horizontal);
        const double z = std::nearbyint((entity.origin.z - origin.z) * -vertical);
        text += formatMessage("// entity %i", number++) + "\r\n{\r\n";
        keyLine(text, "classname", entity.classname);
        keyLine(text, "origin",
                formatMessage("%i %i %i", static_cast<int32_t>(x), static_cast<int32_t>(y),
                              static_cast<int32_t>(z)));
        for (const EntityKey& key : entity.keys)
            keyLine(text, key.key, key.value);
        text += "}\r\n";
    }
}
