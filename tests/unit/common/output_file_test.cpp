// Files written whole or not at all: what the target holds after every way a write can end.
#include "common/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// A write ended by a kill or by a signal mid-way leaves the old file and no temporary: the
// temporary has no name until it is whole (or, named, is removed by the signal's handler).
TEST_F(OutputFile, AKillOrASignalMidWriteLeavesTheOldFileAndNoTemporary)
{
    const fs::path gif = dir / "game.gif";
    write(gif, "old picture");
    for (const int signal_number : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal_number));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            remove_temporary_on_fatal_signals();
            output_file file;
            if (!open_output_file(&file, gif.c_str())) {
                _exit(1);
            }
            const std::string megabyte(1 << 20, 'G');
            std::fwrite(megabyte.data(), 1, megabyte.size(), file.stream);
            std::fflush(file.stream);
            kill(getpid(), signal_number);
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(read(gif), "old picture");
        EXPECT_EQ(names(), std::vector<std::string>{"game.gif"});
    }
}

// Where files cannot be unnamed, a kill leaves ".NAME.XXXXXX": the next write beside it removes
// such a temporary once no program holds it, and leaves every other file alone.
TEST_F(OutputFile, TheNextWriteRemovesTemporariesThatNoProgramHolds)
{
    const fs::path log = dir / "omovelog.txt";
    write(log, "old game");
    write(dir / ".omovelog.txt.Ab12Cd", "left by a kill");
    write(dir / ".omovelog.txt.Xy34Zw", "being written");
    const std::vector<std::string> others = {".omovelog.txt.abc", ".omovelog.txt.Ab12C!", ".other.txt.Ab12Cd",
                                             "omovelog.txt.Ab12Cd"};
    for (const std::string& name : others) {
        write(dir / name, "not ours");
    }
    const int held = open((dir / ".omovelog.txt.Xy34Zw").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0); // a write going on in another program

    std::string error;
    ASSERT_TRUE(write_whole_file(log.c_str(), "SS", 2, &error)) << error;
    close(held);
    EXPECT_EQ(read(log), "SS");
    std::vector<std::string> left = others;
    left.push_back(".omovelog.txt.Xy34Zw");
    left.push_back("omovelog.txt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names(), left);
}

// A symbolic link is written where it leads, through a chain of relative links, also when its
// target is not there yet: the target is made and every link stays a link.
TEST_F(OutputFile, ALinkIsWrittenWhereItLeadsAndStaysALinkWhenItsTargetIsMissing)
{
    fs::create_directory(dir / "games");
    fs::create_symlink("games/last.log", dir / "first link");
    fs::create_symlink("first link", dir / "omovelog.txt");
    std::string error;
    ASSERT_TRUE(write_whole_file((dir / "omovelog.txt").c_str(), "WAS", 3, &error)) << error;
    EXPECT_TRUE(fs::is_symlink(dir / "omovelog.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "first link"));
    EXPECT_EQ(read(dir / "games" / "last.log"), "WAS");

    fs::create_symlink("loop b", dir / "loop a");
    fs::create_symlink("loop a", dir / "loop b");
    EXPECT_FALSE(write_whole_file((dir / "loop a").c_str(), "S", 1, &error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir / "loop a"));
}

// Names up to NAME_MAX bytes, although ".NAME.XXXXXX" would not fit; one byte more is the
// system's own refusal.
TEST_F(OutputFile, NamesUpToTheLongestAFileSystemTakesCanBeWritten)
{
    for (const size_t length : {247u, 248u, 251u, 255u}) {
        const fs::path path = dir / std::string(length, 'n');
        std::string error;
        ASSERT_TRUE(write_whole_file(path.c_str(), "S", 1, &error)) << length << ": " << error;
        ASSERT_TRUE(write_whole_file(path.c_str(), "SS", 2, &error)) << length << ": " << error;
        EXPECT_EQ(read(path), "SS") << length;
        fs::remove(path);
    }
    std::string error;
    EXPECT_FALSE(write_whole_file((dir / std::string(256, 'n')).c_str(), "S", 1, &error));
    EXPECT_EQ(error, "File name too long");
    EXPECT_TRUE(names().empty());
}

// What a user may write, as the shell's ">" sees it; root may write anything, so these run as
// "nobody" in a child process when the tests run as root.
class OutputFileAsAUser : public OutputFile {
protected:
    void SetUp() override
    {
        OutputFile::SetUp();
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            if (nobody == nullptr) {
                GTEST_SKIP() << "no user \"nobody\" to run as";
            }
            user = nobody->pw_uid;
            group = nobody->pw_gid;
        } else {
            user = geteuid();
            group = getegid();
        }
        own(dir, 0755);
    }
    void own(const fs::path& path, mode_t mode) const
    {
        ASSERT_EQ(lchown(path.c_str(), user, group), 0) << path;
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
    void root_owned(const fs::path& path, mode_t mode) const
    {
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
        }
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }
    // write_whole_file as the user: "" when it wrote, else its error.
    std::string write_as_user(const fs::path& path, const std::string& bytes) const
    {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) {
            return "no pipe";
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipe_ends[0]);
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 ||
                                   setresuid(user, user, user) != 0)) {
                _exit(1);
            }
            std::string error;
            const std::string said = write_whole_file(path.c_str(), bytes.data(), bytes.size(), &error) ? "" : error;
            (void)!::write(pipe_ends[1], said.data(), said.size());
            _exit(0);
        }
        close(pipe_ends[1]);
        std::string said;
        char chunk[256];
        for (ssize_t got = 0; (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;) {
            said.append(chunk, static_cast<size_t>(got));
        }
        close(pipe_ends[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
    }

    uid_t user = 0;
    gid_t group = 0;
};

// A file the user may not write is refused as ">" refuses it, and stays as it was.
TEST_F(OutputFileAsAUser, AFileTheUserMayNotWriteIsRefusedAndStays)
{
    const fs::path log = dir / "omovelog.txt";
    write(log, "kept game");
    own(log, 0444);
    EXPECT_EQ(write_as_user(log, "new game"), "Permission denied");
    EXPECT_EQ(read(log), "kept game");
    EXPECT_EQ(fs::status(log).permissions() & fs::perms::all, fs::perms(0444));
    EXPECT_EQ(names(), std::vector<std::string>{"omovelog.txt"});
}

// A writable file in a directory that takes no new file is written in place, as ">" writes it;
// through a link from a directory of the user's too. A file that cannot be written either way is
// refused.
TEST_F(OutputFileAsAUser, AWritableFileInADirectoryThatTakesNoNewFileIsWrittenInPlace)
{
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    write(locked / "game.log", "a long old game");
    own(locked / "game.log", 0640);
    write(locked / "read-only.log", "kept");
    own(locked / "read-only.log", 0440);
    root_owned(locked, 0755);
    fs::create_symlink("locked/game.log", dir / "link.log");
    struct stat before {};
    ASSERT_EQ(stat((locked / "game.log").c_str(), &before), 0);

    EXPECT_EQ(write_as_user(locked / "game.log", "new"), "");
    EXPECT_EQ(read(locked / "game.log"), "new");
    EXPECT_EQ(write_as_user(dir / "link.log", "newer"), "");
    EXPECT_EQ(read(locked / "game.log"), "newer");
    EXPECT_TRUE(fs::is_symlink(dir / "link.log"));
    struct stat after {};
    ASSERT_EQ(stat((locked / "game.log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, written where it is
    EXPECT_EQ(fs::status(locked / "game.log").permissions() & fs::perms::all, fs::perms(0640));

    EXPECT_EQ(write_as_user(locked / "read-only.log", "new"), "Permission denied");
    EXPECT_EQ(write_as_user(locked / "missing.log", "new"), "Permission denied");
    EXPECT_EQ(read(locked / "read-only.log"), "kept");
    EXPECT_FALSE(fs::exists(locked / "missing.log"));
}

} // namespace
