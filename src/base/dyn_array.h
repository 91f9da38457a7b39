#pragma once
// Growable arrays: records keep their index, records that come into existence
// through growth start zeroed (value-initialised), and a resize to n <= 0
// leaves an empty array.

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename T>
void resizeArray(std::vector<T>& array, int64_t n) {
    if (n <= 0) {
        std::vector<T>().swap(array);
        return;
    }
    array.resize(static_cast<size_t>(n));
}

// How many of count records the array really holds: a damaged or half-built
// map may claim more records than it has.
template <typename T>
int32_t heldCount(int32_t count, const std::vector<T>& array) {
    return static_cast<int32_t>(std::min<int64_t>(count, static_cast<int64_t>(array.size())));
}

template <typename T>
void releaseArray(std::vector<T>& array) {
    std::vector<T>().swap(array);
}
