// The move log's files where they cannot simply be written or read: a disk that fills up, a
// FIFO in the place of "omovelog.txt", of the journal or of "imovelog.txt". Nothing hangs, the
// older "omovelog.txt" is never cut short, and a log that could not be written ends the game
// with status 3 while the journal keeps its commands.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJournal = "unsaved-movelog.txt";
constexpr int kNotSaved = 3;

std::set<std::string> names_in(const TempDir& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    return names;
}

// A FIFO nobody reads or writes, in the game's directory.
void make_fifo(const TempDir& dir, const std::string& name)
{
    ASSERT_EQ(::mkfifo((dir.path() / name).c_str(), 0644), 0) << name;
}

// A made-up game of `count` commands in which every command takes effect.
std::string generated_game(int count)
{
    TempDir gen = make_game_dir();
    run_tool(gen.path(), MORVAT_MAKE_LOG_BIN, {"-seed", "7", std::to_string(count), "game.log"});
    return gen.read("game.log").value_or("");
}

// Gives this test process a mount namespace of its own, which the game it starts shares, so
// that a small tmpfs or a read-only directory can be mounted for it alone. False where the
// machine allows none (then the file size limit's test stands for the full disk).
bool own_mount_namespace()
{
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Undoes a mount over a test's directory before the directory itself is removed.
struct unmount_at_end {
    fs::path point;
    ~unmount_at_end() { ::umount2(point.c_str(), MNT_DETACH); }
};

// A small tmpfs with an old "omovelog.txt" and room for the journal of a replayed game but not
// for a second copy of it. The old log stays whole, the journal keeps the game.
TEST(MoveLogFiles, OnAFullTmpfsTheOldLogStaysAndTheJournalKeepsTheGame)
{
    if (!own_mount_namespace())
        GTEST_SKIP() << "no mount namespace here for a small tmpfs; the file size limit's test covers a full disk";
    const std::string input = generated_game(4000);
    TempDir dir;
    ASSERT_EQ(::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=128k"), 0) << std::strerror(errno);
    const unmount_at_end unmount{dir.path()};
    fs::create_directory_symlink(fs::path(MORVAT_SOURCE_DIR) / "font", dir.path() / "font");
    dir.write("imovelog.txt", input);
    dir.write("omovelog.txt", "the old game");
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(dir.path().c_str(), &disk), 0);
    const std::size_t room = static_cast<std::size_t>(disk.f_bavail) * disk.f_frsize;
    ASSERT_GT(room, 4096u);
    dir.write("filler", std::string(room - 4096, 'x')); // one page left, which the journal takes

    GameProcess game(dir.path(), {"-fps=2000"});
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(game.wait_for_output("End of file reached.\n", 120s));
    const std::size_t at_exit = game.mark();
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(10s), kNotSaved);
    EXPECT_TRUE(
        game.wait_for_output("Failed to write file \"omovelog.txt\": No space left on device. The file is "
                             "left as it was.\nThe 4000 commands of this game are kept in "
                             "\"unsaved-movelog.txt\" (copy it to imovelog.txt to replay them).\n",
                             1s, at_exit));
    EXPECT_EQ(dir.read("omovelog.txt"), "the old game");
    EXPECT_EQ(dir.read(kJournal), input);
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"filler", "font", "imovelog.txt", "omovelog.txt", kJournal}));
}

// A read-only directory: neither the journal nor the log can be made. The old log stays, and
// the status says that this game's log is not there.
TEST(MoveLogFiles, InAReadOnlyDirectoryTheOldLogStaysAndTheStatusSaysSo)
{
    if (!own_mount_namespace())
        GTEST_SKIP() << "no mount namespace here for a read-only directory (as root, permissions do not stop writes)";
    TempDir dir = make_game_dir({{"omovelog.txt", "the old game"}});
    const char* path = dir.path().c_str();
    ASSERT_EQ(::mount(path, path, nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
    const unmount_at_end unmount{dir.path()};
    ASSERT_EQ(::mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0) << std::strerror(errno);

    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    EXPECT_TRUE(
        game.wait_for_output("Journal \"unsaved-movelog.txt\" could not be created: Read-only file system.", 3s));
    game.tap(XK_Left);
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 1), filled, 3s));
    const std::size_t at_exit = game.mark();
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(5s), kNotSaved);
    EXPECT_TRUE(game.wait_for_output(
        "Failed to create file \"omovelog.txt\".\n\"omovelog.txt\": Read-only file system.\n", 1s, at_exit));
    EXPECT_EQ(dir.read("omovelog.txt"), "the old game");
}

// A file size limit fails the writes beyond it as a full disk does (and runs everywhere, unlike
// a small mount). The journal fills up first, then the new "omovelog.txt" cannot be written
// whole: the old one stays, the journal keeps the first commands, and the status says so.
TEST(MoveLogFiles, OnAFullDiskTheOldLogStaysAndTheJournalKeepsWhatItCould)
{
    const std::string input = generated_game(2500);
    ASSERT_EQ(input.size(), 2500u);
    TempDir dir = make_game_dir({{"imovelog.txt", input}, {"omovelog.txt", "the old game"}});
    GameProcess game(dir.path(), {"--fsize=2048", MORVAT_GAME_BIN, "-fps=2000"}, "/usr/bin/prlimit");
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(game.wait_for_output("End of file reached.\n", 120s));
    const std::size_t at_exit = game.mark();
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(10s), kNotSaved);
    EXPECT_TRUE(game.wait_for_output("Journal \"unsaved-movelog.txt\" could not be written: File too large.", 1s));
    EXPECT_TRUE(
        game.wait_for_output("Failed to write file \"omovelog.txt\": File too large. The file is left as it "
                             "was.\nOnly the first 2048 commands of this game are kept, in "
                             "\"unsaved-movelog.txt\".\n",
                             1s, at_exit));
    EXPECT_EQ(dir.read("omovelog.txt"), "the old game");
    EXPECT_EQ(dir.read(kJournal), input.substr(0, 2048));
    EXPECT_EQ(names_in(dir), (std::set<std::string>{"font", "imovelog.txt", "omovelog.txt", kJournal}));
}

// A FIFO as "omovelog.txt" that nothing reads: the log cannot go there, which is said; the
// journal keeps the game for the next start.
TEST(MoveLogFiles, AFifoNobodyReadsAsTheLogKeepsTheJournal)
{
    TempDir dir = make_game_dir();
    make_fifo(dir, "omovelog.txt");
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    game.tap(XK_Left);
    game.tap(XK_c);
    ASSERT_TRUE(game.wait_for_pixel(460 + 4 * 36 + 18, 18, 0xFF00FF, 3s)); // the T after the hold
    const std::size_t at_exit = game.mark();
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(5s), kNotSaved);
    EXPECT_TRUE(
        game.wait_for_output("Failed to create file \"omovelog.txt\".\n\"omovelog.txt\": it is a FIFO that "
                             "nothing reads.\nThe 2 commands of this game are kept in "
                             "\"unsaved-movelog.txt\" (copy it to imovelog.txt to replay them).\n",
                             1s, at_exit));
    EXPECT_EQ(dir.read(kJournal), "AC");
    EXPECT_TRUE(fs::is_fifo(dir.path() / "omovelog.txt"));
}

// A FIFO in the journal's place: neither the start-up's look for left-over journals nor the
// game's own journal waits on it. The game plays and writes its log as always.
TEST(MoveLogFiles, AFifoInTheJournalsPlaceIsNoJournalAndNothingWaits)
{
    TempDir dir = make_game_dir();
    make_fifo(dir, kJournal);
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    EXPECT_TRUE(
        game.wait_for_output("Journal \"unsaved-movelog.txt\" could not be created: it is no regular file. "
                             "The game goes on without it.\n",
                             3s));
    game.tap(XK_Right);
    ASSERT_TRUE(wait_for_board(game, i_lying(4, 1), filled, 3s));
    EXPECT_EQ(escape_and_read_log(game, dir, 5s), "D");
    EXPECT_TRUE(fs::is_fifo(dir.path() / kJournal));
}

// "imovelog.txt" is opened for reading and updating as always; a FIFO there is replayed as its
// bytes arrive, and a frame with none waiting carries out nothing: the keys and Esc still act.
TEST(MoveLogFiles, AFifoAsTheReplayFileIsReplayedAsItsBytesComeAndNeverBlocks)
{
    TempDir dir = make_game_dir();
    make_fifo(dir, "imovelog.txt");
    GameProcess game(dir.path());
    ASSERT_TRUE(game.wait_for_output("input file \"imovelog.txt\" is opened.\n", 10s));
    ASSERT_TRUE(game.enter_game());
    game.tap(XK_Left); // acts with nothing in the FIFO
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 1), filled, 3s));
    // The game holds the FIFO's reading end, so this open finds a reader at once.
    const int fifo = ::open((dir.path() / "imovelog.txt").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    ASSERT_EQ(::write(fifo, "SS", 2), 2);
    ::close(fifo);
    ASSERT_TRUE(wait_for_board(game, i_lying(2, 3), filled, 3s));
    game.tap(XK_Right);
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 3), filled, 3s));
    EXPECT_EQ(escape_and_read_log(game, dir, 5s), "ASSD");
    EXPECT_EQ(game.output().find("End of file reached."), std::string::npos);
}

} // namespace
} // namespace e2e
