// Outlines that touch themselves.
//
// Every row runs the whole program in a child process of its own (see
// support/bad_input_harness.h) and checks what the user sees, the exit status,
// and what becomes of the files an earlier run left behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/bad_input_harness.h"

namespace {

using namespace badInput;

// An outline that touches itself at one point: two triangles of one sector
// joined at a corner, as Build maps store them and as the reconstruction of a
// line-based map joins two parts of a sector that meet at a vertex (real Doom
// levels have such sectors). Each part gets its floor and ceiling brushes.
std::vector<Row> touchingRows() {
    // Where the clipping fails on a pinched outline, the failure is still
    // reported and counted, and the area is rebuilt so the floor stays.
    const std::vector<std::string> clean = {"0 warning(s), 0 error(s)"};
    const std::vector<std::string> rebuiltOnce = {"areaClip:: Sector[0], Shape[0] failed to clip",
                                                  "0 warning(s), 2 error(s)"};
    const std::vector<std::string> rebuiltTwice = {"areaClip:: Sector[0], Shape[0] failed to clip",
                                                   "areaClip:: Sector[1], Shape[0] failed to clip",
                                                   "0 warning(s), 4 error(s)"};
    return {
        buildGeometry("outline touching itself, parts side by side",
                      loopOf({{2528, -7792}, {8192, 0}, {0, 0}, {7792, 2528}, {0, 8192}, {0, 0}}),
                      rebuiltOnce),
        buildGeometry("outline touching itself, parts facing each other",
                      loopOf({{256, 256}, {0, 0}, {512, 0}, {256, 256}, {512, 512}, {0, 512}}),
                      clean),
        doomGeometry(
            "sector of 4 triangles meeting at one point",
            [](DoomMapBuilder& doom) { triangleFan(doom, 4); }, rebuiltTwice),
    };
}

TEST(BadInput, OutlinesTouchingThemselvesKeepTheirFloors) {
    checkRows(touchingRows());
}

}  // namespace
