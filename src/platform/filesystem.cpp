/*
 * Finds, reads and writes files by names whose letter case may differ from the disk. Names are
 * first turned into real paths by resolvePath, which goes through matchComponent one component at
 * a time; appendToRegularFile alone takes its path as it stands. Atomic writing has a fixed order:
 * the AtomicFileWriter constructor creates a temporary file, write fills it, and commit closes and
 * renames it. Meanwhile PendingTemp keeps that file's name in static storage, where a signal
 * handler can reach it.
 */
#include "platform/filesystem.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Folds only the ASCII letters A to Z: 'B' (66) becomes 66 - 65 + 97 = 98, 'b'. Other bytes, such
// as those of accented UTF-8 letters, must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) {
            return false;
        }
    }
    return true;
}

// stat follows symbolic links, so a link whose target is gone counts as missing. The two tests
// below follow links too.
bool entryExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty base adds no slash, so a relative name stays relative: "" and "a" give "a", "/" and "a"
// give "/a", "a" and "b" give "a/b".
std::string joinPath(const std::string& base, const std::string& component) {
    if (base.empty()) {
        return component;
    }
    if (base.back() == '/') {
        return base + component;
    }
    return base + "/" + component;
}

// The entry of directory base whose name equals component ignoring case.
// Several candidates (names differing only in case) are taken in name order,
// so the choice does not depend on the order of the directory listing; for a
// component that must be a directory, a directory is preferred.
std::optional<std::string> matchComponent(const std::string& base, const std::string& component,
                                          bool wantDirectory) {
    // The exact spelling wins before any listing is read, so entries that differ only in case can
    // each still be reached.
    std::string exact = joinPath(base, component);
    if (entryExists(exact) && (!wantDirectory || isDirectory(exact))) {
        return exact;
    }
    std::error_code error;
    fs::directory_iterator it(base.empty() ? fs::path(".") : fs::path(base), error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> candidates;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        std::string entryName = it->path().filename().string();
        if (sameIgnoringCase(entryName, component)) {
            candidates.push_back(entryName);
        }
    }
    std::sort(candidates.begin(), candidates.end());
    std::optional<std::string> first;
    for (const std::string& candidate : candidates) {
        std::string path = joinPath(base, candidate);
        if (!wantDirectory || isDirectory(path)) {
            return path;
        }
        if (!first) {
            first = path;
        }
    }
    // Holds a path only when a directory was wanted and just other entries matched; the walk in
    // resolvePath then fails at its next step.
    return first;
}

// The directory part of a path as it exists on disk, plus the last component
// as given, for files that are about to be created.
std::string resolveForWriting(const std::string& path) {
    // An existing file keeps the name it has on disk: writing "save.txt" where only "SAVE.TXT"
    // exists replaces that one instead of adding a second.
    if (std::optional<std::string> existing = resolvePath(path)) {
        return *existing;
    }
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return path;
    }
    // With the slash at position 0 the parent is the root; substr would give an empty string,
    // which resolvePath rejects.
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    std::optional<std::string> resolved = resolvePath(directory);
    if (!resolved) {
        return path;
    }
    return joinPath(*resolved, path.substr(slash + 1));
}

}  // namespace

std::optional<std::string> resolvePath(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (entryExists(name)) {
        return name;
    }
    std::vector<std::string> components;
    size_t start = 0;
    // Empty components are dropped, so "a//b/" gives "a" and "b". A round that starts at the very
    // end finds nothing and moves start past the size, which ends the loop.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            slash = name.size();
        }
        if (slash > start) {
            components.push_back(name.substr(start, slash - start));
        }
        start = slash + 1;
    }
    std::string path = name.front() == '/' ? "/" : "";
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& component = components[i];
        bool last = i + 1 == components.size();
        // directory_iterator skips these two, so they could not be matched in a listing. They are
        // appended unchecked, and the test after the loop catches a path that does not exist.
        if (component == "." || component == "..") {
            path = joinPath(path, component);
            continue;
        }
        std::optional<std::string> next = matchComponent(path, component, !last);
        if (!next) {
            return std::nullopt;
        }
        path = *next;
    }
    if (path.empty() || !entryExists(path)) {
        return std::nullopt;
    }
    return path;
}

// A directory that cannot be found or opened gives an empty list, just like one without files. The
// names come back bare, without the directory.
std::vector<std::string> listOrdinaryFiles(const std::string& directory) {
    std::vector<std::string> names;
    std::string where = ".";
    if (!directory.empty()) {
        std::optional<std::string> resolved = resolvePath(directory);
        if (!resolved) {
            return names;
        }
        where = *resolved;
    }
    std::error_code error;
    fs::directory_iterator it(where, error);
    if (error) {
        return names;
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        std::string entryName = it->path().filename().string();
        if (entryName.empty() || entryName.front() == '.') {
            continue;
        }
        // Permissions play no part: an unreadable file is still listed, and
        // opening it is what fails.
        if (isRegularFile(joinPath(where, entryName))) {
            names.push_back(entryName);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ordinaryFileExists(const std::string& name) {
    std::optional<std::string> path = resolvePath(name);
    if (!path || !isRegularFile(*path)) {
        return false;
    }
    // The dot is looked for in the last component, so "sub/.hidden" is refused although the name
    // itself starts with "s".
    std::string base = fs::path(*path).filename().string();
    return !base.empty() && base.front() != '.';
}

bool directoryExists(const std::string& name) {
    std::optional<std::string> path = resolvePath(name);
    return path && isDirectory(*path);
}

// Makes the last component only; with a missing parent mkdir fails. A directory that is already
// there counts as success.
bool createDirectory(const std::string& name) {
    if (name.empty()) {
        return false;
    }
    if (directoryExists(name)) {
        return true;
    }
    std::string path = resolveForWriting(name);
    // The second test accepts a directory that another process made between the check above and
    // mkdir.
    return ::mkdir(path.c_str(), 0777) == 0 || isDirectory(path);
}

// The file held before is closed first, so after a failed open the length is 0 and read returns
// false.
InputFile::Status InputFile::open(const std::string& name) {
    close();
    std::optional<std::string> path = resolvePath(name);
    if (!path) {
        return Status::Failed;
    }
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == EMFILE || errno == ENFILE ? Status::NoHandle : Status::Failed;
    }
    struct stat info;
    // Asked of the descriptor, not the path, so the type and length belong to the file actually
    // opened even if the name is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Status::Failed;
    }
    fd_ = fd;
    length_ = static_cast<uint64_t>(info.st_size);
    return Status::Ok;
}

void InputFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    length_ = 0;
}

bool InputFile::read(uint64_t offset, uint32_t size, std::vector<uint8_t>& out) const {
    // Subtracting avoids the overflow offset + size could bring, and needs offset <= length_
    // tested first. With length 100 and offset 90, 10 bytes are left: size 10 passes, 20 is
    // refused.
    if (fd_ < 0 || offset > length_ || length_ - offset < size) {
        return false;
    }
    // Filled apart from out, so a failed read leaves the caller's bytes as they were.
    std::vector<uint8_t> buffer(size);
    uint64_t done = 0;
    while (done < size) {
        ssize_t got =
            ::pread(fd_, buffer.data() + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file has become shorter since open measured it.
        if (got <= 0) {
            return false;
        }
        done += static_cast<uint64_t>(got);
    }
    out = std::move(buffer);
    return true;
}

std::optional<uint64_t> fileLength(const std::string& name) {
    std::optional<std::string> path = resolvePath(name);
    struct stat info;
    if (!path || ::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(info.st_size);
}

AppendStatus appendToRegularFile(const std::string& path, const std::string& bytes, bool truncate) {
    // No following of links, and no waiting on a pipe that nobody reads.
    int fd = ::open(path.c_str(),
                    O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // ELOOP comes from O_NOFOLLOW on a link, EISDIR from a directory, ENXIO from a pipe without a
    // reader.
    if (fd < 0)
        return errno == ELOOP || errno == EISDIR || errno == ENXIO ? AppendStatus::NotRegular
                                                                   : AppendStatus::Failed;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return AppendStatus::NotRegular;
    }
    // Emptying waits until fstat has shown a regular file, which is why open is not given O_TRUNC.
    bool ok = !truncate || ::ftruncate(fd, 0) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        ok = wrote > 0;
        if (ok)
            done += static_cast<size_t>(wrote);
    }
    // close stands first so that the descriptor is released even after a failed write; its own
    // error counts as a failure too.
    return ::close(fd) == 0 && ok ? AppendStatus::Ok : AppendStatus::Failed;
}

namespace {

// The temporary file of the write in progress, for the handler of the signals
// that end a run from outside: an interrupted run leaves no half-written file
// beside its target. Only async-signal-safe calls may touch it there.
char pendingTemp[PATH_MAX];
volatile sig_atomic_t pendingTempSet = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr size_t kEndingSignalCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

// Restoring the default action and raising the signal again makes the process end by that signal,
// so its parent sees the true cause.
void removeTempAndDie(int signalNumber) {
    if (pendingTempSet)
        ::unlink(pendingTemp);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

// The hidden temporary name beside a target: "." + name + ".tmp-XXXXXX",
// with the name cut so that the whole stays within the file system's limit
// on the length of one name.
std::string tempNameFor(const std::string& directory, const std::string& base) {
    static constexpr char kSuffix[] = ".tmp-XXXXXX";
    long limit = ::pathconf(directory.empty() ? "." : directory.c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    // With a limit of 255, the suffix takes 11 bytes and the leading dot 1, leaving 243 for the
    // name: 1 + 243 + 11 = 255. sizeof also counts the terminating zero, hence the inner - 1.
    const size_t room = static_cast<size_t>(limit) - (sizeof kSuffix - 1) - 1;
    return directory + "." + base.substr(0, room) + kSuffix;
}

}  // namespace

// Installs the handler for as long as it lives; set() and clear() name the
// temporary file with the signals held back, so that the handler never sees
// half a name.
class PendingTemp {
  public:
    PendingTemp() {
        struct sigaction action {};
        action.sa_handler = removeTempAndDie;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kEndingSignalCount; ++i)
            ::sigaction(kEndingSignals[i], &action, &previous_[i]);
    }
    ~PendingTemp() {
        clear();
        for (size_t i = 0; i < kEndingSignalCount; ++i)
            ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    PendingTemp(const PendingTemp&) = delete;
    PendingTemp& operator=(const PendingTemp&) = delete;

    // Creates the temporary file from the template; its descriptor, or -1.
    int create(std::string& name) {
        // Blocking from before mkstemp until the flag is set leaves no moment when the file exists
        // but the handler does not know it. A signal arriving meanwhile is delivered once the old
        // mask is back.
        sigset_t held = endingSignals(), before;
        ::sigprocmask(SIG_BLOCK, &held, &before);
        // mkstemp writes the real characters over the X's, so name changes in place. Its size must
        // stay below PATH_MAX to leave room for the terminating zero in pendingTemp.
        int fd = name.size() < sizeof pendingTemp ? ::mkstemp(name.data()) : -1;
        if (fd < 0 && name.size() >= sizeof pendingTemp)
            errno = ENAMETOOLONG;
        // Kept across the calls that follow, because the caller reads errno when it gets -1.
        int code = errno;
        if (fd >= 0) {
            std::memcpy(pendingTemp, name.c_str(), name.size() + 1);
            pendingTempSet = 1;
        }
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
        errno = code;
        return fd;
    }
    // The temporary file is gone (renamed or removed).
    void clear() {
        sigset_t held = endingSignals(), before;
        ::sigprocmask(SIG_BLOCK, &held, &before);
        pendingTempSet = 0;
        ::sigprocmask(SIG_SETMASK, &before, nullptr);
    }

  private:
    static sigset_t endingSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int signalNumber : kEndingSignals)
            sigaddset(&set, signalNumber);
        return set;
    }
    // The actions found by the constructor, put back by the destructor.
    struct sigaction previous_[kEndingSignalCount];
};

AtomicFileWriter::AtomicFileWriter(const std::string& path) {
    if (path.empty()) {
        failure_ = ENOENT;
        return;
    }
    target_ = resolveForWriting(path);
    size_t slash = target_.find_last_of('/');
    // The slash stays with the directory: "dir/file" splits into "dir/" and "file". A temporary
    // file in the same directory lets rename replace the target in one step.
    std::string directory = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    temp_ = tempNameFor(directory, base);
    pending_ = std::make_unique<PendingTemp>();
    fd_ = pending_->create(temp_);
    if (fd_ < 0) {
        failure_ = errno;
        // No file was made. From here on a non-empty temp_ means that there is a temporary file to
        // remove and that pending_ is set.
        temp_.clear();
        return;
    }
    // mkstemp makes the file private; give it the mode an ordinary new file
    // would get, or the mode of the file it replaces.
    struct stat info;
    mode_t mode;
    if (::stat(target_.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
    } else {
        // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of
        // 022 gives 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd_, mode) != 0) {
        fail(errno);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ >= 0 || !temp_.empty()) {
        fail(ECANCELED);
    }
}

// Keeps the first code, then releases whatever is still held. Each step resets its member, so a
// second call does no harm, and pending_, null for an empty path, is reached only when temp_ is
// set.
void AtomicFileWriter::fail(int code) {
    if (failure_ == 0) {
        failure_ = code;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
        pending_->clear();
    }
}

void AtomicFileWriter::write(std::string_view bytes) {
    size_t done = 0;
    while (failure_ == 0 && done < bytes.size()) {
        ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 sets no errno, so EIO stands in as the reason.
        if (wrote <= 0) {
            fail(wrote < 0 ? errno : EIO);
            break;
        }
        done += static_cast<size_t>(wrote);
    }
}

bool AtomicFileWriter::commit(std::string& error) {
    error.clear();
    if (failure_ == 0) {
        const int fd = fd_;
        // Given up before close, so that fail does not close the same number again when close
        // reports an error.
        fd_ = -1;
        // Some write errors show only at close, so it must succeed before rename may replace the
        // target.
        if (::close(fd) != 0) {
            fail(errno);
        } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
            fail(errno);
        } else {
            // The name no longer exists, so the destructor must find nothing to remove.
            temp_.clear();
            pending_->clear();
        }
    }
    if (failure_ != 0) {
        error = std::strerror(failure_);
        return false;
    }
    return true;
}

// Needs no checks in between: a failure in the constructor or in write stays in failure_ until
// commit reports it.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    AtomicFileWriter file(path);
    file.write(bytes);
    return file.commit(error);
}
