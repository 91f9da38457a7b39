// The brush checker that every written level is held to: it must accept a
// sound brush and name each kind of brush that a map compiler would reject.

#include "support/brush_checker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The slab spans x 0 to 64, y -64 to 0 and z -8 to 0. The order of the points decides which way a
// face looks: (p0 - p1) x (p2 - p1) points out of the brush, here (-64, 0, 0) x (-64, -64, 0) =
// (0, 0, 4096), so up.
const std::string kTop = "( 0 -0 -0 ) ( 64 -0 -0 ) ( 0 -64 -0 ) floor 0 0 0 1 1";
const std::string kBottom = "( 0 -0 -8 ) ( 0 -64 -8 ) ( 64 -0 -8 ) caulk 0 0 0 1 1";
// The planes y = -64, x = 64, y = 0 and x = 0, each looking outwards. The points only fix a plane,
// so heights 1 and 0 serve although the slab lies below 0.
const std::string kSides[4] = {
    "( 0 -64 1 ) ( 64 -64 1 ) ( 64 -64 0 ) caulk 0 0 0 1 1",
    "( 64 -64 1 ) ( 64 -0 1 ) ( 64 -0 0 ) wall 1 1 0 1 1",
    "( 64 -0 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1",
    "( 0 -0 1 ) ( 0 -64 1 ) ( 0 -64 0 ) caulk 0 0 0 1 1",
};

// The closing brace follows the faces directly, so the last face must bring its own line break, as
// lines() gives it. The sector and brush numbers in the comment line are read back by the checker.
std::string mapWith(const std::string& faces) {
    return "// entity 0\r\n{\r\n\"classname\" \"worldspawn\"\r\n// sector[4], brush[0]\r\n{\r\n" +
           faces + "}\r\n}\r\n";
}

std::string lines(std::initializer_list<std::string> faces) {
    std::string out;
    for (const std::string& f : faces)
        out += f + "\r\n";
    return out;
}

TEST(BrushChecker, SoundSlab) {
    const MapCheck check =
        checkMapText(mapWith(lines({kTop, kBottom, kSides[0], kSides[1], kSides[2], kSides[3]})));
    ASSERT_TRUE(check.sound()) << check.report();
    ASSERT_EQ(check.entities.size(), 1u);
    EXPECT_EQ(check.entities[0].keys.at("classname"), "worldspawn");
    // Stops the test here unless there is exactly one brush, since the next line indexes it.
    ASSERT_EQ(check.brushes.size(), 1u);
    const CheckedBrush& b = check.brushes[0];
    EXPECT_EQ(b.sector, 4);
    EXPECT_EQ(b.number, 0);
    EXPECT_NEAR(b.volume, 64.0 * 64 * 8, 1e-6);
    EXPECT_NEAR(b.footprintArea, 64.0 * 64, 1e-6);
    EXPECT_EQ(b.minZ, -8);
    EXPECT_EQ(b.maxZ, 0);
    // The footprint runs from y = -64 to 0, so a positive y lies outside.
    EXPECT_TRUE(footprintContains(b, 10, -10));
    EXPECT_FALSE(footprintContains(b, 10, 10));
    EXPECT_EQ(b.faces[0].texture, "floor");
    // Five numbers follow each texture name; a Quake II line has three more.
    EXPECT_FALSE(check.quake2);
}

struct FaultCase {
    const char* fault;
    std::string faces;
    const char* problem;
};

TEST(BrushChecker, NamesEveryUnsoundBrush) {
    // Each row spoils the sound slab in one way. Swapping a side's first two points reverses its
    // normal, which leaves the slab open towards -y. Faces count from 0, so the plane at x = 100,
    // added after the usual six, is face 6.
    const FaultCase cases[] = {
        {"side turned inside out",
         lines({kTop, kBottom, "( 64 -64 1 ) ( 0 -64 1 ) ( 0 -64 0 ) caulk 0 0 0 1 1", kSides[1],
                kSides[2], kSides[3]}),
         "not closed"},
        {"side missing", lines({kTop, kBottom, kSides[0], kSides[1], kSides[2]}), "not closed"},
        {"points on a line",
         lines({kTop, kBottom, kSides[0], kSides[1], kSides[2], kSides[3],
                "( 0 -0 1 ) ( 0 -0 1 ) ( 0 -0 0 ) caulk 0 0 0 1 1"}),
         "has no plane"},
        {"plane twice",
         lines({kTop, kBottom, kSides[0], kSides[1], kSides[2], kSides[3], kSides[1]}),
         "share one plane"},
        {"plane that touches nothing",
         lines({kTop, kBottom, kSides[0], kSides[1], kSides[2], kSides[3],
                "( 100 -64 1 ) ( 100 -0 1 ) ( 100 -0 0 ) caulk 0 0 0 1 1"}),
         "face 6 does not contribute"},
        {"no height",
         lines({kTop, "( 0 -0 -0 ) ( 0 -64 -0 ) ( 64 -0 -0 ) caulk 0 0 0 1 1", kSides[0], kSides[1],
                kSides[2], kSides[3]}),
         "does not contribute"},
        {"texture name missing",
         lines({kTop, kBottom, kSides[0], "( 64 -64 1 ) ( 64 -0 1 ) ( 64 -0 0 )  1 1 0 1 1",
                kSides[2], kSides[3]}),
         "face without a texture name"},
        {"syntaxes mixed",
         lines({kTop, kBottom, kSides[0], kSides[1], kSides[2],
                "( 0 -0 1 ) ( 0 -64 1 ) ( 0 -64 0 ) caulk 0 0 0 1 1 0 0 0"}),
         "Quake I and Quake II face lines mixed"},
    };
    for (const FaultCase& c : cases) {
        const MapCheck check = checkMapText(mapWith(c.faces));
        EXPECT_FALSE(check.sound()) << c.fault;
        // Looks for part of the report only, so a fault may cause further problems too.
        EXPECT_NE(check.report().find(c.problem), std::string::npos)
            << c.fault << ": " << check.report();
    }
}

TEST(BrushChecker, UnclosedEntityIsAProblem) {
    // Neither the brush nor the entity gets its closing brace.
    const MapCheck check = checkMapText("{\n\"classname\" \"worldspawn\"\n{\n" + kTop + "\n");
    EXPECT_NE(check.report().find("file ends inside an entity or brush"), std::string::npos);
}

}  // namespace
