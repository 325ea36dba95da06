// Every way out that leaves the program a moment writes "omovelog.txt": a hang-up or quit
// signal, and the X server going away. A standard output nobody reads any more is no way
// out at all.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace e2e {
namespace {

// Three commands, then the T at the top shows that the game has carried them out.
void play_three_commands(GameProcess& game)
{
    game.tap(XK_Left);
    game.tap(XK_Right);
    game.tap(XK_c); // holds the I: the T comes in at the top, cell (4, 0)
    ASSERT_TRUE(game.wait_for_pixel(460 + 4 * 36 + 18, 18, kMagenta, 3s));
}

// The game with its standard output into a file of `dir`, where stdio buffers it fully
// instead of line by line: what is still in the buffer at the end shows whether it was
// flushed.
GameProcess game_writing_stdout_to(const TempDir& dir, const std::string& file)
{
    return GameProcess(dir.path(), {"-c", "exec \"$0\" > " + file, MORVAT_GAME_BIN}, "/bin/sh");
}

struct SignalCase {
    const char* name;
    int signal;
    int times; // a closing terminal sends SIGHUP twice: from the kernel and from the shell
};

TEST(OrderlyExit, HangUpAndQuitSignalsWriteTheLogAndFlushStandardOutput)
{
    const SignalCase cases[] = {
        {"SIGHUP", SIGHUP, 1},
        {"SIGHUP", SIGHUP, 2},
        {"SIGQUIT", SIGQUIT, 1},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.times));
        TempDir dir = make_game_dir();
        GameProcess game = game_writing_stdout_to(dir, "stdout.txt");
        ASSERT_TRUE(game.enter_game());
        play_three_commands(game);
        for (int i = 0; i < c.times; ++i)
            ASSERT_EQ(::kill(game.pid(), c.signal), 0);
        EXPECT_EQ(game.wait_for_exit(5s), 0);
        EXPECT_EQ(dir.read("omovelog.txt"), "ADC");
        EXPECT_FALSE(dir.read("unsaved-movelog.txt"));
        const std::string out = dir.read("stdout.txt").value_or("");
        EXPECT_EQ(out.rfind("Failed to open input file \"imovelog.txt\".\n", 0), 0u) << out;
        EXPECT_NE(out.find("block_size==36\n"), std::string::npos) << out;
        const std::string last_line = std::string(c.name) + " received! This program will close!\n";
        EXPECT_TRUE(out.ends_with(last_line)) << out;
        EXPECT_EQ(out.find(last_line), out.rfind(last_line)) << out;
    }
}

// Xlib ends the program with exit(1) when its display goes away; the log is written first.
TEST(OrderlyExit, TheXServerGoingAwayWritesTheLog)
{
    XServer server; // its own: killed by the test
    TempDir dir = make_game_dir();
    GameProcess game(dir.path(), {}, MORVAT_GAME_BIN, server);
    ASSERT_TRUE(game.enter_game());
    play_three_commands(game);
    server.kill_server();
    EXPECT_EQ(game.wait_for_exit(10s), 1);
    EXPECT_EQ(dir.read("omovelog.txt"), "ADC");
    EXPECT_FALSE(dir.read("unsaved-movelog.txt"));
    // Xlib's report of the lost display: "broken" when the connection reads as closed, or, on a
    // loaded machine where the read failed another way first, its fatal IO error.
    const std::string out = game.output();
    const bool broken = out.find("X connection to " + server.display_name() + " broken") != std::string::npos;
    const bool io_error = out.find("XIO:  fatal IO error") != std::string::npos &&
                          out.find("on X server \"" + server.display_name() + "\"") != std::string::npos;
    EXPECT_TRUE(broken || io_error) << out;
}

// With -longboi the S commands stack I blocks up to the top; the block then overlaps the
// stack and every frame prints a line. Standard output is a pipe whose reader has gone: those
// lines cannot be written, and the game plays on.
TEST(OrderlyExit, AStandardOutputNobodyReadsLosesTheMessagesAndNotTheGame)
{
    const std::string input(400, 'S');
    TempDir dir = make_game_dir({{"imovelog.txt", input}});
    const std::string fifo = (dir.path() / "stdout.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    GameProcess game(dir.path(), {"-c", "exec \"$0\" -longboi -fps=500 > stdout.fifo", MORVAT_GAME_BIN}, "/bin/sh");
    game.window();
    ::close(reader); // the game's stdout is open: from now on every write fails

    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(game.wait_until(
        [&](const Image& img) {
            const Board b = board_on_screen(img);
            return colour_of(b, 3, 1) == kCyan && colour_of(b, 6, 19) == kCyan;
        },
        10s));
    std::this_thread::sleep_for(2s); // 1000 frames, a line each: stdio has tried to write often
    ASSERT_TRUE(game.running());
    game.tap(XK_bracketleft); // a key command, with its message
    // The journal tells when the whole replay and the marker have been carried out.
    EXPECT_TRUE(
        wait_for_state([&] { return dir.read("unsaved-movelog.txt").value_or("").size() >= input.size() + 1; }, 20s));
    ASSERT_TRUE(game.running());
    // Every replayed S and the marker, wherever the marker fell into the replay.
    std::string log = escape_and_read_log(game, dir, 5s);
    const std::size_t marker = log.find('[');
    ASSERT_NE(marker, std::string::npos) << log;
    EXPECT_EQ(log.erase(marker, 1), input);
}

} // namespace
} // namespace e2e
