// E1M1 of Freedoom exported in every kind, checked against a second,
// independent reading of the WAD done here.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "base/run_settings.h"
#include "bridge/load_map.h"
#include "resources/res_load.h"
#include "resources/resource_set.h"
#include "textures/load_art.h"
#include "writer_test.h"

namespace {

// On a machine without this file, SetUp skips the tests of this fixture instead of failing them.
constexpr const char* kFreedoom = "/usr/share/games/doom/freedoom1.wad";

// tolower is undefined for negative values other than EOF, hence the cast to unsigned char for
// bytes above 127.
std::string lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Just enough of a WAD reader for the checks: directory, lumps by name,
// the flat group, the texture definitions and patch decoding.
struct RawWad {
    std::vector<uint8_t> bytes;
    struct Entry {
        std::string name;
        uint32_t offset, size;
    };
    std::vector<Entry> entries;

    explicit RawWad(const char* path) {
        std::ifstream in(path, std::ios::binary);
        bytes.resize(std::filesystem::file_size(path));
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        // The header holds the lump count at byte 4 and the directory's offset at byte 8. An entry
        // takes 16 bytes: offset, size and an 8-byte name, so entry 2 starts 32 bytes into the
        // directory.
        for (uint32_t i = 0; i < readU32At(bytes, 4); ++i) {
            size_t at = readU32At(bytes, 8) + 16 * i;
            entries.push_back(
                {readFieldAt(bytes, at + 8, 8), readU32At(bytes, at), readU32At(bytes, at + 4)});
        }
    }
    // Gives a copy of the first lump of that name, whatever the case of its letters. A name that
    // is not there gives an empty vector, just as a lump without data does.
    std::vector<uint8_t> lump(const std::string& name) const {
        for (const auto& e : entries) {
            if (lower(e.name) == lower(name))
                return {bytes.begin() + e.offset, bytes.begin() + e.offset + e.size};
        }
        return {};
    }
    std::set<std::string> flats() const {
        std::set<std::string> out;
        bool inside = false;
        for (const auto& e : entries) {
            if (e.name == "F_START")
                inside = true;
            if (e.name == "F_END")
                inside = false;
            // The size test drops entries without data, such as markers nested in the group. The
            // "f_" prefix is how the map names its flats, and it keeps a flat apart from a wall
            // texture with the same name.
            if (inside && e.size > 0)
                out.insert("f_" + lower(e.name));
        }
        return out;
    }
    struct Placement {
        int16_t x, y;
        std::string patch;
    };
    struct Definition {
        int16_t width, height;
        std::vector<Placement> patches;
    };
    // A texture record has its name at byte 0, width at 12, height at 14, patch count at 20 and
    // 10-byte placements from 22 on. Placement 2 thus begins at 22 + 20 = 42.
    std::map<std::string, Definition> definitions() const {
        auto pnames = lump("PNAMES");
        std::map<std::string, Definition> out;
        for (const char* name : {"TEXTURE1", "TEXTURE2"}) {
            auto t = lump(name);
            // A WAD may lack TEXTURE2. Its lump is then empty, and the check comes first so that
            // no count is read from it.
            for (uint32_t i = 0; !t.empty() && i < readU32At(t, 0); ++i) {
                uint32_t at = readU32At(t, 4 + 4 * i);
                Definition def{s16(t, at + 12), s16(t, at + 14), {}};
                for (int p = 0; p < s16(t, at + 20); ++p) {
                    size_t patch = at + 22 + 10 * p;
                    // The third number of a placement is an index into PNAMES, where 8-byte names
                    // follow a 4-byte count: index 3 is found at byte 28.
                    def.patches.push_back({s16(t, patch), s16(t, patch + 2),
                                           readFieldAt(pnames, 4 + 8 * s16(t, patch + 4), 8)});
                }
                // emplace keeps the entry already there, so the first definition of a name wins.
                out.emplace(lower(readFieldAt(t, at, 8)), def);
            }
        }
        return out;
    }
    // The low byte comes first. Converting to int16_t restores the sign, so 0xFFE5 becomes -27, as
    // an origin above the texture needs.
    static int16_t s16(const std::vector<uint8_t>& b, size_t at) {
        return int16_t(b[at] | b[at + 1] << 8);
    }
};

// Colours of the first PLAYPAL palette, in the pixel form of the TGA (BGRA read as one number).
uint32_t playpalColor(const RawWad& wad, uint8_t index) {
    // The lump is fetched on the first call and kept for the rest of the run, so every call has to
    // pass the same WAD.
    static std::vector<uint8_t> playpal = wad.lump("PLAYPAL");
    return 0xFF000000u | playpal[3 * index] << 16 | playpal[3 * index + 1] << 8 |
           playpal[3 * index + 2];
}

// Patches are drawn in their order in the definition, later ones over earlier ones. A pixel no
// post reaches keeps 0, which differs even from black, 0xFF000000.
std::vector<uint32_t> decodeTexture(const RawWad& wad, const RawWad::Definition& def) {
    std::vector<uint32_t> pixels(size_t(def.width) * def.height, 0);
    for (const auto& placement : def.patches) {
        auto patch = wad.lump(placement.patch);
        int width = RawWad::s16(patch, 0);
        for (int column = 0; column < width; ++column) {
            size_t at = readU32At(patch, 8 + 4 * column);
            // A post is its top row, its length, an unused byte, the pixels and another unused
            // byte. The pixels therefore start at at + 3 and the next post lies length + 4
            // further: 9 bytes for 5 pixels. A top of 255 ends the column.
            while (patch[at] != 255) {
                int top = patch[at], length = patch[at + 1];
                for (int j = 0; j < length; ++j) {
                    int x = placement.x + column, y = placement.y + top + j;
                    // Parts outside the texture are dropped one pixel at a time. For a patch
                    // placed at y = -27, a post with top 0 loses its first 27 pixels.
                    if (x >= 0 && y >= 0 && x < def.width && y < def.height) {
                        pixels[size_t(y) * def.width + x] = playpalColor(wad, patch[at + 3 + j]);
                    }
                }
                at += length + 4;
            }
        }
    }
    return pixels;
}

// TGA pixels back in rows from the top.
std::vector<uint32_t> tgaPixels(const std::vector<uint8_t>& tga, uint32_t width, uint32_t height) {
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The file stores the bottom row first, after an 18-byte header. At a height of 64,
            // the top row is stored row 63.
            pixels[size_t(y) * width + x] =
                readU32At(tga, 18 + 4 * (size_t(height - 1 - y) * width + x));
        }
    }
    return pixels;
}

class FreedoomTest : public WriterTest {
  protected:
    ResourceSet set;
    MapData map;
    std::unique_ptr<RawWad> wad;
    std::set<std::string> expected;  // names the map uses that the WAD holds

    void SetUp() override {
        WriterTest::SetUp();
        if (!std::filesystem::exists(kFreedoom))
            GTEST_SKIP() << kFreedoom << " is not installed";
        ASSERT_EQ(appendContainer(set, kFreedoom), 0);
        ASSERT_EQ(loadMap(set, "E1M1", loadDoomSource, map), 0);
        wad = std::make_unique<RawWad>(kFreedoom);
        auto flats = wad->flats();
        auto definitions = wad->definitions();
        for (uint32_t i = 0; i < map.textureNames.count; ++i) {
            // A map can use names that the WAD does not define. They are left out here because the
            // export makes no file for them.
            std::string name = poolGet(map.textureNames, i);
            if (flats.count(name) || definitions.count(name))
                expected.insert(name);
        }
        // Keeps the comparisons from passing on a nearly empty set of names.
        ASSERT_GT(expected.size(), 90u);
        runState().settings.runFlags |= FLAG_REPLACE;
    }
    std::set<std::string> stems(const std::string& directory, const std::string& extension) const {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path(directory))) {
            std::string name = entry.path().filename().string();
            EXPECT_TRUE(name.ends_with(extension)) << name;
            out.insert(name.substr(0, name.size() - extension.size()));
        }
        return out;
    }
    // Directory entries take 32 bytes, with the name in the last 16. The set swallows duplicates,
    // so comparing its size with the stored count reveals a name written twice.
    std::set<std::string> packageNames(const std::string& file) const {
        auto bytes = dir.readBytes(file);
        std::set<std::string> out;
        for (uint32_t i = 0; i < readU32At(bytes, 4); ++i) {
            out.insert(readFieldAt(bytes, readU32At(bytes, 8) + 32 * i + 16, 16));
        }
        EXPECT_EQ(out.size(), readU32At(bytes, 4)) << file;
        return out;
    }
};

TEST_F(FreedoomTest, EveryKindHoldsEveryTextureTheMapUses) {
    // A MIP or WAD2 export without a destination palette writes no textures, so those calls name
    // the WAD's own playpal. TGA and WAD3 do without one.
    ASSERT_EQ(loadArt(set, "tga", "", gatherDoomTextures, map, TEXTURE_TGA), 0);
    ASSERT_EQ(loadArt(set, "mip", "playpal", gatherDoomTextures, map, TEXTURE_MIP), 0);
    ASSERT_EQ(loadArt(set, "wal", "playpal", gatherDoomTextures, map, TEXTURE_WAL), 0);
    ASSERT_EQ(loadArt(set, "quake", "playpal", gatherDoomTextures, map, TEXTURE_WAD2), 0);
    ASSERT_EQ(loadArt(set, "halflife", "", gatherDoomTextures, map, TEXTURE_WAD3), 0);
    EXPECT_EQ(stems("tga", ".tga"), expected);
    EXPECT_EQ(stems("mip", ".mip"), expected);
    EXPECT_EQ(stems("wal", ".wal"), expected);
    EXPECT_EQ(packageNames("quake.wad"), expected);
    EXPECT_EQ(packageNames("halflife.wad"), expected);
    EXPECT_FALSE(output().find("::") != std::string::npos &&
                 output().find("cannot write") != std::string::npos);

    // The outside check is optional: where identify is missing, the test ends here on the strength
    // of the comparisons above.
    if (std::system("command -v identify > /dev/null 2>&1") != 0) {
        std::cout << "identify is not installed: TGA files not checked by ImageMagick\n";
        return;
    }
    std::string command = "identify " + dir.path("tga") + "/*.tga > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "every TGA file opens in identify";
}

TEST_F(FreedoomTest, ComposedTexturesAndFlatMatchAnIndependentDecoding) {
    auto definitions = wad->definitions();
    // The first wall texture of several patches and the first flat of the map,
    // and tekwall1 (used from E1M2 on), whose first patch starts 27 rows above
    // the texture.
    std::vector<std::string> walls;
    std::string flat;
    for (const auto& name : expected) {
        if (name.starts_with("f_")) {
            if (flat.empty())
                flat = name;
        } else if (walls.empty() && definitions.at(name).patches.size() >= 2) {
            walls.push_back(name);
        }
    }
    walls.push_back("tekwall1");
    // If this patch did not start above the texture, clipping at the top would go untested here.
    ASSERT_LT(definitions.at("tekwall1").patches.at(0).y, 0);
    // loadArt makes what the map's names ask for, so the extra texture has to be added before the
    // export.
    poolAdd(map.textureNames, "tekwall1");
    ASSERT_FALSE(flat.empty());
    ASSERT_EQ(loadArt(set, "tga", "", gatherDoomTextures, map, TEXTURE_TGA), 0);

    for (const auto& wall : walls) {
        const auto& def = definitions.at(wall);
        auto tga = dir.readBytes("tga/" + wall + ".tga");
        // A 64 x 128 wall gives 18 + 4 * 8192 = 32786 bytes. The size is asserted first because
        // tgaPixels reads that many pixels from the file.
        ASSERT_EQ(tga.size(), 18u + 4u * def.width * def.height) << wall;
        EXPECT_EQ(tgaPixels(tga, def.width, def.height), decodeTexture(*wad, def)) << wall;
    }
    // The prefix is not part of the lump name. A flat lump is plain palette indices in rows from
    // the top, so it compares directly with the rows tgaPixels returns.
    auto raw = wad->lump(flat.substr(2));
    std::vector<uint32_t> flatPixels;
    for (uint8_t index : raw)
        flatPixels.push_back(playpalColor(*wad, index));
    EXPECT_EQ(tgaPixels(dir.readBytes("tga/" + flat + ".tga"), 64, 64), flatPixels) << flat;
}

}  // namespace
