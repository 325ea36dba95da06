// Files written whole or not at all: what the target holds after every way a write can end.
#include "common/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class OutputFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/output_file_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Every name in the directory: no temporary may be left behind.
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir;
};

TEST_F(OutputFile, ANewFileAndAReplacedOneHoldExactlyTheBytesAndKeepTheOldPermissions)
{
    std::string error;
    const fs::path log = dir / "omovelog.txt";
    ASSERT_TRUE(write_whole_file(log.c_str(), "WASD", 4, &error)) << error;
    EXPECT_EQ(read(log), "WASD");

    fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(write_whole_file(log.c_str(), "SS", 2, &error)) << error;
    EXPECT_EQ(read(log), "SS");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), std::vector<std::string>{"omovelog.txt"});
}

TEST_F(OutputFile, AWriteThatFailsOrIsAbandonedLeavesTheOldFileAndNoTemporary)
{
    const fs::path log = dir / "omovelog.txt";
    write(log, "old game");

    // Abandoned half way: the old bytes stay.
    output_file file;
    ASSERT_TRUE(open_output_file(&file, log.c_str())) << file.error;
    std::fputs("half of a new", file.stream);
    abandon_output_file(&file);
    EXPECT_EQ(read(log), "old game");

    // A file size limit makes the temporary's write fail as a full disk does.
    struct rlimit old_limit {};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'S');
    std::string error;
    const bool written = write_whole_file(log.c_str(), big.data(), big.size(), &error);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read(log), "old game");
    EXPECT_EQ(names(), std::vector<std::string>{"omovelog.txt"});
}

TEST_F(OutputFile, TargetsThatCannotBeWrittenAreRefusedAtOnceWithTheReason)
{
    struct refused {
        fs::path path;
        const char* reason;
    };
    fs::create_directory(dir / "a directory");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const refused cases[] = {
        {dir / "no such directory" / "x.png", "No such file or directory"},
        {dir / "a directory", "Is a directory"},
        {dir / "fifo", "it is a FIFO that nothing reads"}, // never waits for a reader
    };
    for (const refused& c : cases) {
        output_file file;
        EXPECT_FALSE(open_output_file(&file, c.path.c_str())) << c.path;
        EXPECT_EQ(file.error, c.reason) << c.path;
        EXPECT_EQ(file.stream, nullptr);
    }
    std::string error;
    EXPECT_FALSE(write_whole_file("/dev/full", "S", 1, &error));
    EXPECT_EQ(error, "No space left on device");
}

TEST_F(OutputFile, AFifoWithAReaderAndALinkAreWrittenWhereTheyLead)
{
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = read(fifo); });
    // The reader may not have opened its end yet: the open is refused until it has.
    std::string error;
    while (!write_whole_file(fifo.c_str(), "WAS", 3, &error)) {
        ASSERT_EQ(error, "it is a FIFO that nothing reads");
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_EQ(received, "WAS");
    EXPECT_TRUE(fs::is_fifo(fifo));

    write(dir / "real.log", "old");
    fs::create_symlink("real.log", dir / "link.log");
    ASSERT_TRUE(write_whole_file((dir / "link.log").c_str(), "new", 3, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "link.log"));
    EXPECT_EQ(read(dir / "real.log"), "new");
}

// The viewer's B never replaces a file: a name taken while the log was written stays as it is.
TEST_F(OutputFile, ANewFileTakesItsNameOnlyWhileNoFileHasIt)
{
    const fs::path log = dir / "imovelog.txt";
    output_file file;
    ASSERT_TRUE(open_output_file(&file, log.c_str())) << file.error;
    std::fputs("SSS", file.stream);
    ASSERT_TRUE(commit_new_output_file(&file)) << file.error;
    EXPECT_EQ(read(log), "SSS");

    const fs::path taken = dir / "playon-3.txt";
    ASSERT_TRUE(open_output_file(&file, taken.c_str())) << file.error;
    std::fputs("SSS", file.stream);
    write(taken, "another game's"); // appears while the log is written
    EXPECT_FALSE(commit_new_output_file(&file));
    EXPECT_EQ(file.error_number, EEXIST);
    EXPECT_EQ(read(taken), "another game's");
    EXPECT_EQ(names(), (std::vector<std::string>{"imovelog.txt", "playon-3.txt"}));
}

TEST_F(OutputFile, SameFileGoesByIdentityNotByName)
{
    write(dir / "game.log", "S");
    fs::create_hard_link(dir / "game.log", dir / "other name.log");
    write(dir / "copy.log", "S");
    const std::string relative = (dir / "." / "game.log").string();
    EXPECT_TRUE(same_file((dir / "game.log").c_str(), (dir / "other name.log").c_str()));
    EXPECT_TRUE(same_file((dir / "game.log").c_str(), relative.c_str()));
    EXPECT_FALSE(same_file((dir / "game.log").c_str(), (dir / "copy.log").c_str()));
    EXPECT_FALSE(same_file((dir / "game.log").c_str(), (dir / "missing.log").c_str()));
}

TEST_F(OutputFile, TheOpenTemporaryCanBeRemovedAsASignalHandlerWould)
{
    const fs::path gif = dir / "game.gif";
    write(gif, "old picture");
    output_file file;
    ASSERT_TRUE(open_output_file(&file, gif.c_str()));
    std::fputs("GIF89a", file.stream);
    std::fflush(file.stream);
    EXPECT_EQ(names().size(), 2u);
    remove_open_temporary();
    EXPECT_EQ(names(), std::vector<std::string>{"game.gif"});
    EXPECT_FALSE(commit_output_file(&file)); // its temporary is gone: nothing to rename
    EXPECT_EQ(read(gif), "old picture");
}

} // namespace
