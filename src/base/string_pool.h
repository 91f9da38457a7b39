#pragma once
// Names kept once each, without regard to letter case, and known by the byte
// offset at which they start. Lump names, container names, resource file
// names and texture names all live in pools.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StringPool {
    std::vector<char> data;        // strings back to back, each followed by one zero byte
    std::vector<int32_t> offsets;  // offset of each string, in order of addition
    uint32_t length = 0;           // bytes used in data
    uint32_t count = 0;            // number of strings
    // Case-folded name -> offset of the first string added with that folding.
    // Gives exactly what the linear case-insensitive scan would give. Open
    // addressing over a power-of-two table at most half full, so that a
    // lookup allocates nothing and a name costs no node of its own.
    struct Slot {
        uint32_t hash = 0;
        uint32_t size = 0;    // of the name the slot stands for
        int32_t offset = -1;  // -1: empty
    };
    std::vector<Slot> index;
    uint32_t indexed = 0;  // slots in use
};

// Offset of the string equal to text ignoring case, adding text first if there is none.
int32_t poolAdd(StringPool& pool, std::string_view text);
// Offset of the string equal to text ignoring case, or -1.
int32_t poolFind(const StringPool& pool, std::string_view text);
// The string at that index; nullptr when the index is outside the pool.
const char* poolGet(const StringPool& pool, int64_t index);
// The string starting at that byte offset; nullptr when the offset is outside the pool.
const char* poolGetAt(const StringPool& pool, int64_t offset);
void poolCopy(StringPool& destination, const StringPool& source);
void poolRelease(StringPool& pool);

// ASCII case folding used by every case-insensitive comparison of names.
std::string foldCase(std::string_view text);
// The same, on the text itself.
void foldCaseInPlace(std::string& text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// The text without the spaces at its start and end (option names, resource
// lists, block names, paths); other white space is kept.
std::string_view stripSpaces(std::string_view text);
