/*
 * Keeps names back to back in one byte array and finds them again through a hash table that
 * ignores ASCII case. poolAdd looks a name up first and appends it only when no slot matches, then
 * enters it in the index; poolFind does the lookup alone. Both rest on foldedHash and slotOf,
 * which must fold letters the same way as equalsIgnoreCase. The table stores offsets rather than
 * pointers, so it stays valid when the byte array grows and moves.
 */
#include "base/string_pool.h"

#include <algorithm>

void foldCaseInPlace(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

std::string foldCase(std::string_view text) {
    std::string folded(text);
    foldCaseInPlace(folded);
    return folded;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view stripSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // Both searches succeed once a non-space is known: "  a b " has its first at 2 and last at 4,
    // giving the 3 characters "a b".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

namespace {

char foldChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Hashes the folded bytes, so "Door" and "DOOR" start their search at the same slot.
uint32_t foldedHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(foldChar(c))) * 16777619u;
    return hash;
}

// The slot of the name, or the empty slot where it would go.
size_t slotOf(const StringPool& pool, std::string_view text, uint32_t hash) {
    // Works as a remainder only because the size is a power of two: with 16 slots, hash 35 starts
    // at slot 3. The index must not be empty here.
    const size_t mask = pool.index.size() - 1;
    // Steps to the next slot on a clash and wraps at the end. The table is at most half full, so
    // an empty slot always stops the search.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const StringPool::Slot& slot = pool.index[i];
        if (slot.offset < 0)
            return i;
        if (slot.hash == hash && slot.size == text.size() &&
            equalsIgnoreCase(text, std::string_view(pool.data.data() + slot.offset, slot.size)))
            return i;
    }
}

// Puts the string at offset (size bytes, hash its folded hash) in the index
// unless a string of the same folding is there already: the first one added
// stays.
void indexString(StringPool& pool, int32_t offset, uint32_t size, uint32_t hash) {
    // Grows before the table would be more than half full: the first name makes 16 slots, and the
    // ninth (2 * 9 > 16) makes 32.
    if (2 * (pool.indexed + 1) > pool.index.size()) {
        std::vector<StringPool::Slot> old(std::max<size_t>(16, 2 * pool.index.size()));
        old.swap(pool.index);
        for (const StringPool::Slot& slot : old) {
            if (slot.offset < 0)
                continue;
            const size_t mask = pool.index.size() - 1;
            size_t i = slot.hash & mask;
            // The old entries already differ from each other, so any free slot will do and no
            // names are compared.
            while (pool.index[i].offset >= 0)
                i = (i + 1) & mask;
            pool.index[i] = slot;
        }
    }
    const std::string_view text(pool.data.data() + offset, size);
    StringPool::Slot& slot = pool.index[slotOf(pool, text, hash)];
    if (slot.offset >= 0)
        return;
    slot = {hash, size, offset};
    ++pool.indexed;
}

}  // namespace

int32_t poolFind(const StringPool& pool, std::string_view text) {
    // An empty index has no slot for slotOf to probe.
    if (pool.count == 0 || pool.index.empty())
        return -1;
    // A missing name ends at an empty slot, whose offset is already the -1 to return.
    return pool.index[slotOf(pool, text, foldedHash(text))].offset;
}

int32_t poolAdd(StringPool& pool, std::string_view text) {
    const uint32_t hash = foldedHash(text);
    if (pool.count > 0 && !pool.index.empty()) {
        if (const int32_t found = pool.index[slotOf(pool, text, hash)].offset; found >= 0)
            return found;
    }

    // The new name starts where the used bytes end: after "WALL" at 0, which takes 5 bytes with
    // its zero, the next starts at 5.
    auto offset = static_cast<int32_t>(pool.length);
    pool.data.resize(pool.length);
    pool.data.insert(pool.data.end(), text.begin(), text.end());
    pool.data.push_back('\0');
    pool.offsets.push_back(offset);
    pool.length += static_cast<uint32_t>(text.size()) + 1;
    pool.count += 1;
    // Comes after the bytes are stored, as indexString reads the name back from the pool.
    indexString(pool, offset, static_cast<uint32_t>(text.size()), hash);
    return offset;
}

const char* poolGet(const StringPool& pool, int64_t index) {
    if (pool.count == 0 || index < 0 || index >= static_cast<int64_t>(pool.count) ||
        index >= static_cast<int64_t>(pool.offsets.size())) {
        return nullptr;
    }
    return poolGetAt(pool, pool.offsets[static_cast<size_t>(index)]);
}

const char* poolGetAt(const StringPool& pool, int64_t offset) {
    if (pool.length == 0 || offset < 0 || offset >= static_cast<int64_t>(pool.length) ||
        offset >= static_cast<int64_t>(pool.data.size())) {
        return nullptr;
    }
    return pool.data.data() + offset;
}

void poolCopy(StringPool& destination, const StringPool& source) {
    // Releasing the destination would otherwise empty the source too.
    if (&destination == &source)
        return;
    poolRelease(destination);
    if (source.length == 0 || source.count == 0 || source.data.empty() || source.offsets.empty()) {
        return;
    }
    destination.data = source.data;
    destination.offsets = source.offsets;
    destination.length = source.length;
    destination.count = source.count;
    // Rebuilt rather than copied: the first string of each folding wins, as in
    // a scan in order of addition.
    for (int32_t offset : destination.offsets) {
        const char* text = poolGetAt(destination, offset);
        if (text) {
            const std::string_view name(text);
            indexString(destination, offset, static_cast<uint32_t>(name.size()), foldedHash(name));
        }
    }
}

void poolRelease(StringPool& pool) {
    // Swapping with a temporary gives the memory back, which clear() need not do.
    std::vector<char>().swap(pool.data);
    std::vector<int32_t>().swap(pool.offsets);
    std::vector<StringPool::Slot>().swap(pool.index);
    pool.indexed = 0;
    pool.length = 0;
    pool.count = 0;
}
