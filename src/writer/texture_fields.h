#pragma once
// The texture fields of a face line: shift x and y, rotation, scale x and y.

#include "map/map_data.h"

struct TextureFields {
    double shift[2] = {0, 0};
    double rotation = 0;
    double scale[2] = {1, 1};
};

// What a face line writes after its texture name. Without alignment, or for
// a surface the level gives no mapping, the surface's own offset, rotation and
// scale. Aligned, the fields that make the map tools' projection give every
// point of the face the texel the level's mapping gives it: the tools project
// the texture along the axis nearest to the face's normal, so a face that
// looks along -x or +y gets a negative scale (or it would show the texture
// mirrored) and a slanted one a scale below 1 (or it would stretch it).
// points are the face's three points as written, in output units; the map's
// mappings must be in output units too.
// On a level written at another scale, scale is its factor: own fields get
// their texture scale times it (mappings are scaled with the level).
TextureFields faceTextureFields(const MapData& map, const Point3 (&points)[3],
                                const SurfaceTexture& surface, bool align, double scale = 1);

// Which axes the map tools lay a face's texture along: 0 for a floor or
// ceiling, 1 for a wall facing x, 2 for a wall facing y; -1 for points on a
// line. Faces with the same texture fields and axes share the tools' record.
int32_t textureAxes(const Point3 (&points)[3]);

// Brings every texture mapping of the map along when its points are moved
// to (p - origin) * factor, axis by axis.
void scaleTextureMappings(MapData& map, const Point3& origin, const double (&factor)[3]);
