#include "base/string_pool.h"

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
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int32_t poolFind(const StringPool& pool, std::string_view text) {
    if (pool.count == 0)
        return -1;
    auto found = pool.index.find(foldCase(text));
    return found == pool.index.end() ? -1 : found->second;
}

int32_t poolAdd(StringPool& pool, std::string_view text) {
    std::string key = foldCase(text);
    auto found = pool.index.find(key);
    if (found != pool.index.end())
        return found->second;

    auto offset = static_cast<int32_t>(pool.length);
    pool.data.resize(pool.length);
    pool.data.insert(pool.data.end(), text.begin(), text.end());
    pool.data.push_back('\0');
    pool.offsets.push_back(offset);
    pool.length += static_cast<uint32_t>(text.size()) + 1;
    pool.count += 1;
    pool.index.emplace(std::move(key), offset);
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
        if (text)
            destination.index.emplace(foldCase(text), offset);
    }
}

void poolRelease(StringPool& pool) {
    std::vector<char>().swap(pool.data);
    std::vector<int32_t>().swap(pool.offsets);
    std::unordered_map<std::string, int32_t>().swap(pool.index);
    pool.length = 0;
    pool.count = 0;
}
