/*
 * Maps a plain map's version number to the field tables and byte sizes of its three record kinds,
 * so the loader can check and read records without knowing the version's field order.
 */
#include "map/build_layout.h"

namespace buildLayout {

// Versions 3 to 7 of plain Build maps.
VersionForms formsOf(int32_t version) {
    using namespace older;
    switch (version) {
        case 3:
            return {{sectorV3, storedSize(sectorV3)},
                    {wallV3, storedSize(wallV3)},
                    {spriteV3, storedSize(spriteV3)}};
        case 4:
            return {{sectorV4, storedSize(sectorV4)},
                    {wallV4, storedSize(wallV4)},
                    {spriteV4, storedSize(spriteV4)}};
        // Versions 5 and 6 share one sector table, so an edit to sectorV56 changes how both are
        // read; their wall and sprite tables differ.
        case 5:
            return {{sectorV56, storedSize(sectorV56)},
                    {wallV5, storedSize(wallV5)},
                    {spriteV5, storedSize(spriteV5)}};
        case 6:
            return {{sectorV56, storedSize(sectorV56)},
                    {wallV6, storedSize(wallV6)},
                    {spriteV6, storedSize(spriteV6)}};
        default:
            return kVersion7Forms;
    }
}

}  // namespace buildLayout
