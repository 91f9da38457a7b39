#pragma once
// A fresh directory under /tmp for one test, removed with everything in it on
// destruction. With enter = true it is also the current directory until then
// (loose files are looked up in the current directory), and the previous
// current directory is restored.

#include <cstdint>
#include <string>
#include <vector>

class TempDir {
  public:
    explicit TempDir(bool enter = false);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute path of the directory itself.
    const std::string& root() const { return root_; }
    // Absolute path of a file inside it.
    std::string path(const std::string& name) const;
    // Write a file inside it (sub-directories must exist); throws on failure.
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void write(const std::string& name, const std::string& text) const;
    // Create a sub-directory; returns its absolute path.
    std::string makeDirectory(const std::string& name) const;
    // Whole content of a file inside it; empty when it cannot be read.
    std::vector<uint8_t> readBytes(const std::string& name) const;
    std::string readText(const std::string& name) const;
    bool exists(const std::string& name) const;

  private:
    std::string root_;
    std::string previous_;  // current directory before entering; empty when not entered
};
