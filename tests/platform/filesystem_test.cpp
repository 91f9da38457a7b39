/*
 * Tests path lookup that ignores case, directory listing, ranged reads and atomic writes against a
 * real directory tree. Each test gets a fresh temporary directory with a few mixed-case files,
 * reached by relative names and through dir.path alike. The write tests compare whole directory
 * listings before and after, because a leftover temporary file shows only there. One test forks a
 * child and ends it by a signal in the middle of a write.
 */
#include "platform/filesystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "support/temp_dir.h"

namespace {

class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.makeDirectory("Maps/Episode1");
        dir.write("Freedoom1.WAD", std::string("wad"));
        dir.write("Maps/E1.grp", std::string("grp"));
        dir.write("Maps/Episode1/Start.MAP", std::string("map"));
    }
    // Entering the directory is what lets the tests use bare relative names for the files that
    // SetUp creates.
    TempDir dir{/*enter=*/true};
};

TEST_F(FileSystemTest, ResolvePathMatchesEveryComponentIgnoringCase) {
    struct Case {
        std::string asked;
        std::optional<std::string> found;
    };
    // Found paths take the case on disk but otherwise keep the shape of the request: a leading
    // "./" and a ".." stay, while a doubled slash becomes one. A regular file used as a middle
    // component finds nothing.
    const Case cases[] = {
        {"freedoom1.wad", "Freedoom1.WAD"},
        {"FREEDOOM1.wad", "Freedoom1.WAD"},
        {"maps/e1.grp", "Maps/E1.grp"},
        {"MAPS/E1.GRP", "Maps/E1.grp"},
        {"maps/episode1/start.map", "Maps/Episode1/Start.MAP"},
        {"./maps//E1.GRP", "./Maps/E1.grp"},
        {"maps/../freedoom1.wad", "Maps/../Freedoom1.WAD"},
        {"maps", "Maps"},
        {dir.root() + "/MAPS/e1.GRP", dir.root() + "/Maps/E1.grp"},
        {"maps/e2.grp", std::nullopt},
        {"freedoom1.wad/x", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolvePath(c.asked), c.found) << c.asked;
    }
}

TEST_F(FileSystemTest, ResolvePathPrefersTheExactCase) {
    dir.write("freedoom1.wad", std::string("lower"));
    dir.write("FREEDOOM1.WAD", std::string("upper"));
    EXPECT_EQ(resolvePath("freedoom1.wad"), "freedoom1.wad");
    EXPECT_EQ(resolvePath("FREEDOOM1.WAD"), "FREEDOOM1.WAD");
    EXPECT_EQ(resolvePath("Freedoom1.WAD"), "Freedoom1.WAD");
    // No exact match: the first in name order, whatever the listing order.
    EXPECT_EQ(resolvePath("FreeDoom1.wad"), "FREEDOOM1.WAD");
}

TEST_F(FileSystemTest, ResolvePathPrefersADirectoryInTheMiddle) {
    dir.write("MAPS", std::string("a file that shadows the folder"));
    // Both MAPS and Maps match here, and MAPS is first in name order, but a plain file cannot
    // contain e1.grp. As the last component, in the next check, the file is a valid answer and
    // wins.
    EXPECT_EQ(resolvePath("maps/e1.grp"), "Maps/E1.grp");
    EXPECT_EQ(resolvePath("maps"), "MAPS");
}

TEST_F(FileSystemTest, ResolvesAnInstalledWadByItsLowerCaseName) {
    const std::string path = "/usr/share/games/doom/freedoom1.wad";
    if (!std::filesystem::exists(path)) {
        GTEST_SKIP() << path << " is not installed";
    }
    EXPECT_EQ(resolvePath("/USR/share/Games/DOOM/FreeDoom1.WAD"), path);
}

TEST_F(FileSystemTest, OrdinaryFilesAreRegularAndNotHidden) {
    dir.write(".hidden", std::string("x"));
    dir.write("locked.dat", std::string("x"));
    ::chmod(dir.path("locked.dat").c_str(), 0);
    ::symlink("Freedoom1.WAD", dir.path("link.wad").c_str());
    ::symlink("nowhere", dir.path("dangling.wad").c_str());

    // An empty name lists the current directory. The folder Maps, the hidden file and the link
    // with no target are left out, while a link to a regular file counts as one.
    EXPECT_EQ(listOrdinaryFiles(""),
              (std::vector<std::string>{"Freedoom1.WAD", "link.wad", "locked.dat"}));
    EXPECT_EQ(listOrdinaryFiles("MAPS"), (std::vector<std::string>{"E1.grp"}));
    EXPECT_EQ(listOrdinaryFiles("maps/"), (std::vector<std::string>{"E1.grp"}));
    EXPECT_EQ(listOrdinaryFiles("nowhere"), (std::vector<std::string>{}));

    EXPECT_TRUE(ordinaryFileExists("freedoom1.wad"));
    // Mode 0 takes away the permission to read, not the file itself, so existence must not depend
    // on being able to open it.
    EXPECT_TRUE(ordinaryFileExists("locked.dat"));
    EXPECT_TRUE(ordinaryFileExists(dir.path("maps/e1.grp")));
    EXPECT_FALSE(ordinaryFileExists(".hidden"));
    EXPECT_FALSE(ordinaryFileExists("maps"));
    EXPECT_FALSE(ordinaryFileExists("dangling.wad"));
    EXPECT_FALSE(ordinaryFileExists("absent.wad"));
}

TEST_F(FileSystemTest, Directories) {
    EXPECT_TRUE(directoryExists("maps/EPISODE1"));
    EXPECT_FALSE(directoryExists("freedoom1.wad"));
    EXPECT_TRUE(createDirectory("MAPS/textures"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("Maps/textures")));
    EXPECT_TRUE(createDirectory("maps/TEXTURES"));  // already there, ignoring case
    EXPECT_FALSE(createDirectory("freedoom1.wad"));
    // Only the last component is created; a missing parent makes the call fail.
    EXPECT_FALSE(createDirectory("absent/child"));
}

TEST_F(FileSystemTest, LengthsAndRanges) {
    dir.write("data.bin", std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(fileLength("DATA.BIN"), 10u);
    EXPECT_EQ(fileLength("maps"), std::nullopt);
    EXPECT_EQ(fileLength("absent"), std::nullopt);

    auto readFileRange = [](const std::string& name, uint64_t offset, uint32_t size,
                            std::vector<uint8_t>& out) {
        InputFile file;
        return file.open(name) == InputFile::Status::Ok && file.read(offset, size, out);
    };
    // The 42 is a marker: a successful read replaces the old contents, and a failed one must leave
    // them alone.
    std::vector<uint8_t> out = {42};
    EXPECT_TRUE(readFileRange("data.bin", 3, 4, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{3, 4, 5, 6}));
    // An empty range right at the end, offset 10 of 10 bytes, is still valid and empties the
    // output.
    EXPECT_TRUE(readFileRange("data.bin", 10, 0, out));
    EXPECT_TRUE(out.empty());

    out = {42};
    // Bytes 8 to 10 are asked for, but the last one is 9, so the read fails as a whole and gives
    // no partial data.
    EXPECT_FALSE(readFileRange("data.bin", 8, 3, out));
    // Offset plus size wraps round to 0x10 in 64 bits, so the sum cannot be relied on to show that
    // the range lies past the end.
    EXPECT_FALSE(readFileRange("data.bin", 0xFFFFFFFFFFFFFFF0ull, 0x20, out));
    EXPECT_FALSE(readFileRange("absent", 0, 1, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{42}));
}

TEST_F(FileSystemTest, InputFileTellsWhyItCannotOpen) {
    InputFile file;
    EXPECT_EQ(file.open("maps/episode1/start.map"), InputFile::Status::Ok);
    EXPECT_EQ(file.length(), 3u);
    std::vector<uint8_t> out;
    EXPECT_TRUE(file.read(0, 3, out));
    EXPECT_EQ(out, (std::vector<uint8_t>{'m', 'a', 'p'}));
    // A failed open on an object already in use also drops the earlier file: the length falls to 0
    // and reads fail.
    EXPECT_EQ(file.open("maps"), InputFile::Status::Failed);
    EXPECT_EQ(file.length(), 0u);
    EXPECT_FALSE(file.read(0, 1, out));
    EXPECT_EQ(file.open("absent"), InputFile::Status::Failed);
}

// Returns every entry, hidden files and folders included, so that stray temporary files show up.
// Sorting is needed because directory_iterator gives no fixed order.
std::vector<std::string> entriesOf(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileSystemTest, WriteAtomicallyReplacesTheFileItMatches) {
    // Starts with old text to show that a successful write clears the message.
    std::string error = "stale";
    // The existing file keeps its own spelling, E1.grp; no second file named e1.GRP appears beside
    // it.
    EXPECT_TRUE(writeFileAtomically("maps/e1.GRP", "new contents", error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(dir.readText("Maps/E1.grp"), "new contents");
    EXPECT_TRUE(writeFileAtomically("MAPS/out.map", "", error));
    EXPECT_EQ(dir.readText("Maps/out.map"), "");
    EXPECT_EQ(entriesOf(dir.path("Maps")),
              (std::vector<std::string>{"E1.grp", "Episode1", "out.map"}));

    struct stat info;
    ASSERT_EQ(::stat(dir.path("Maps/out.map").c_str(), &info), 0);
    // The umask can only be read by setting it, so it is set to 0 for a moment and put back at
    // once.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);  // not the private mode of a temporary file

    ::chmod(dir.path("Maps/E1.grp").c_str(), 0640);
    // Replacing a file keeps the mode the old one had, here 0640, rather than the default for new
    // files.
    EXPECT_TRUE(writeFileAtomically("Maps/E1.grp", "again", error));
    ASSERT_EQ(::stat(dir.path("Maps/E1.grp").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileSystemTest, FailedWriteLeavesEverythingAsItWas) {
    std::string error;
    // The target is a non-empty directory: the rename fails.
    EXPECT_FALSE(writeFileAtomically("maps/episode1", "x", error));
    EXPECT_EQ(error, std::strerror(EISDIR));
    EXPECT_EQ(entriesOf(dir.path("Maps")), (std::vector<std::string>{"E1.grp", "Episode1"}));
    EXPECT_EQ(dir.readText("Maps/Episode1/Start.MAP"), "map");

    error.clear();
    EXPECT_FALSE(writeFileAtomically("absent/out.map", "x", error));
    EXPECT_EQ(error, std::strerror(ENOENT));
    EXPECT_EQ(entriesOf(dir.root()), (std::vector<std::string>{"Freedoom1.WAD", "Maps"}));
}

// Names up to the file system's limit of one name (255 bytes) are written,
// although the temporary name beside them is longer than the name itself.
TEST_F(FileSystemTest, WriteAtomicallyTakesNamesUpToTheLimit) {
    for (size_t length : {size_t(243), size_t(244), size_t(255)}) {
        const std::string name = std::string(length - 4, 'n') + ".map";
        std::string error;
        EXPECT_TRUE(writeFileAtomically("Maps/" + name, "text", error)) << length << " " << error;
        EXPECT_EQ(dir.readText("Maps/" + name), "text") << length;
        // The second write takes the path where the long-named target already exists.
        EXPECT_TRUE(writeFileAtomically("Maps/" + name, "again", error)) << length << " " << error;
        EXPECT_EQ(dir.readText("Maps/" + name), "again") << length;
    }
    // The five are E1.grp, Episode1 and the three long names.
    EXPECT_EQ(entriesOf(dir.path("Maps")).size(), 5u) << "no temporary file is left";
}

// A run ended by a signal while it writes leaves no temporary file beside the
// target, and the old target stays whole. A child writes a large file over
// and over and is ended while a temporary file stands.
TEST_F(FileSystemTest, SignalsDuringAWriteRemoveTheTemporaryFile) {
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const std::string& name : entriesOf(dir.path("Maps"))) {
            if (name.find(".tmp-") != std::string::npos)
                names.push_back(name);
        }
        return names;
    };
    // 64 MiB, large enough that the temporary file stands for a while and the parent can catch it.
    const std::string big(std::string::size_type(64) << 20, 'x');
    for (int signalNumber : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child never leaves this loop, so it cannot run on into the rest of the test or clean
        // up the directory it shares with the parent.
        if (child == 0) {
            std::string error;
            for (;;)
                writeFileAtomically("Maps/E1.grp", big, error);
        }
        // Waits until a temporary file is seen, since a signal sent earlier could arrive before
        // any write had begun.
        while (temporaries().empty())
            ::usleep(1000);
        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child must die of the signal itself: removing the temporary file may not turn its
        // end into an ordinary exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber);
        EXPECT_EQ(temporaries(), std::vector<std::string>{});
        const std::string text = dir.readText("Maps/E1.grp");
        // Either content is right, because the child may have finished some writes before the
        // signal; what must not appear is a part of the large text.
        EXPECT_TRUE(text == "grp" || text == big) << "a whole file, " << text.size() << " bytes";
    }
}

TEST_F(FileSystemTest, PiecesReachTheTargetOnlyAtCommit) {
    {
        AtomicFileWriter file("maps/e1.grp");
        file.write("first ");
        file.write("second");
        // Until the commit the old file stands, and the pieces wait beside it.
        EXPECT_EQ(dir.readText("Maps/E1.grp"), "grp");
        // E1.grp, Episode1 and the temporary file that holds the pieces.
        EXPECT_EQ(entriesOf(dir.path("Maps")).size(), 3u);
        std::string error;
        EXPECT_TRUE(file.commit(error));
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(dir.readText("Maps/E1.grp"), "first second");
    EXPECT_EQ(entriesOf(dir.path("Maps")), (std::vector<std::string>{"E1.grp", "Episode1"}));

    {
        // Leaving the block without a commit destroys the writer, which must remove its temporary
        // file and leave the target untouched.
        AtomicFileWriter abandoned("maps/e1.grp");
        abandoned.write("never kept");
    }
    EXPECT_EQ(dir.readText("Maps/E1.grp"), "first second");
    EXPECT_EQ(entriesOf(dir.path("Maps")), (std::vector<std::string>{"E1.grp", "Episode1"}));

    // A writer that could not start takes pieces and tells why at the commit.
    AtomicFileWriter nowhere("absent/out.map");
    // Neither the constructor nor write reports the missing directory, so callers must check the
    // result of commit.
    nowhere.write("x");
    std::string error;
    EXPECT_FALSE(nowhere.commit(error));
    EXPECT_EQ(error, std::strerror(ENOENT));
}

}  // namespace
