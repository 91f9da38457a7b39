#pragma once
// File system services. Names coming from level files and the command line are
// matched without regard to case: resolvePath finds, directory by directory, an
// existing entry whose name equals each component ignoring case.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The existing path matching name ignoring case, or nullopt.
std::optional<std::string> resolvePath(const std::string& name);
// Ordinary files of a directory ("" = current): regular files whose name does
// not start with ".", in name order.
std::vector<std::string> listOrdinaryFiles(const std::string& directory);
// True when an ordinary file of that name exists (matched ignoring case).
bool ordinaryFileExists(const std::string& name);
bool directoryExists(const std::string& name);
bool createDirectory(const std::string& name);
// Length of a regular file (whether or not it may be read), or nullopt when
// there is none.
std::optional<uint64_t> fileLength(const std::string& name);
// Writes the bytes to a temporary file beside path and renames it over path,
// so an existing file is replaced only by a complete one. On failure returns
// false with a reason in error, and any existing file is left as it was.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Appends the bytes to a regular file, creating it when there is none; with
// truncate, an existing file is emptied first. A symbolic link, a directory,
// a device or a pipe of that name is never written through: NotRegular.
enum class AppendStatus { Ok, NotRegular, Failed };
AppendStatus appendToRegularFile(const std::string& path, const std::string& bytes, bool truncate);

// The temporary file of a write in progress, removed when a signal ends the run.
class PendingTemp;

// The same for a file written in pieces: the pieces go to the temporary file
// as they come, and commit renames it over path. The first failure is kept
// (later writes do nothing) and commit reports it; a writer destroyed without
// a successful commit removes its temporary file.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    void write(std::string_view bytes);
    // True when every piece was written and the file now stands at path;
    // otherwise false with the reason in error, any existing file untouched.
    bool commit(std::string& error);

  private:
    void fail(int code);
    int fd_ = -1;
    int failure_ = 0;  // errno of the first failure
    std::string target_, temp_;
    std::unique_ptr<PendingTemp> pending_;
};

// A file opened for reading bytes at offsets (the name matched ignoring case);
// closed on destruction. NoHandle tells that the process has no file handle
// left, Failed any other reason the file cannot be opened.
class InputFile {
  public:
    enum class Status { Ok, NoHandle, Failed };
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    Status open(const std::string& name);
    void close();
    uint64_t length() const { return length_; }
    // size bytes at offset into out; false when the file is shorter or unreadable.
    bool read(uint64_t offset, uint32_t size, std::vector<uint8_t>& out) const;

  private:
    int fd_ = -1;
    uint64_t length_ = 0;
};
