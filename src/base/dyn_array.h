#pragma once
// Growable arrays: records keep their index, records that come into existence
// through growth start zeroed (value-initialised), and a resize to n <= 0
// leaves an empty array.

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

template <typename T>
void ensureIndex(std::vector<T>& array, int64_t i) {
    if (i >= static_cast<int64_t>(array.size()))
        resizeArray(array, i + 1);
}

template <typename T>
void releaseArray(std::vector<T>& array) {
    std::vector<T>().swap(array);
}
