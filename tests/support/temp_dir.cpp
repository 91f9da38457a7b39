/*
 * Gives a test its own directory under /tmp for as long as the object lives. The constructor
 * creates it and can make it the working directory, the file methods resolve their names against
 * its root, and the destructor goes back and deletes the whole tree. The working directory belongs
 * to the process, so objects that enter theirs must be destroyed in reverse order.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/container_builders.h"

TempDir::TempDir(bool enter) {
    std::string pattern = "/tmp/brushforge-test-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    root_ = pattern;
    if (enter) {
        // Saved before the change; a non-empty previous_ also tells the destructor to go back.
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(root_);
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    if (!previous_.empty()) {
        std::filesystem::current_path(previous_, ignored);
    }
    // Tests may take permissions away from files; give them back so that
    // everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Runs before the iterator advances, so a directory that had lost its permissions can be
        // opened when the walk descends into it.
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::path(const std::string& name) const {
    return root_ + "/" + name;
}

void TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    writeBytesFile(path(name), bytes);
}

void TempDir::write(const std::string& name, const std::string& text) const {
    writeBytesFile(path(name), std::vector<uint8_t>(text.begin(), text.end()));
}

std::string TempDir::makeDirectory(const std::string& name) const {
    std::filesystem::create_directories(path(name));
    return path(name);
}

std::vector<uint8_t> TempDir::readBytes(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    // A file that cannot be opened reads like an empty one; exists() tells a missing file apart.
    if (!in) {
        return {};
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

std::string TempDir::readText(const std::string& name) const {
    std::vector<uint8_t> bytes = readBytes(name);
    return std::string(bytes.begin(), bytes.end());
}

bool TempDir::exists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(path(name), ignored);
}
