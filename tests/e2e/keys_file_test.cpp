// A keys file in the real game: keys of the player's own move the block and the old ones no
// longer do, with the log the game's own keys give; a bad file is named with its line, on
// stdout and stderr, and the default keys play; -print-keys prints the table in effect.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace e2e {
namespace {

// Where the game started in `dir` looks for its keys file (the harness points XDG_CONFIG_HOME
// at dir/config).
std::string keys_file_of(const TempDir& dir)
{
    const std::filesystem::path folder = std::filesystem::absolute(dir.path()) / "config" / "morvat-quob";
    std::filesystem::create_directories(folder);
    return (folder / "keys.conf").string();
}

void write_keys_file(const TempDir& dir, const std::string& text)
{
    keys_file_of(dir); // makes its folder
    dir.write("config/morvat-quob/keys.conf", text);
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

::testing::AssertionResult tap_and_see(GameProcess& game, KeySym key, const char* name, const Board& board)
{
    game.tap(key);
    if (auto r = wait_for_board(game, board); !r)
        return ::testing::AssertionFailure() << "after " << name << ": " << r.message();
    return ::testing::AssertionSuccess();
}

TEST(KeysFileGame, JAndKMoveLeftAndAAndLeftNoLongerDoWithTheLogOfTheDefaultKeys)
{
    TempDir dir = make_game_dir();
    write_keys_file(dir, "# my keys\nleft = J, K\n");
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(wait_for_board(game, i_lying(3, 1)));
    ASSERT_TRUE(tap_and_see(game, XK_j, "J", i_lying(2, 1)));
    ASSERT_TRUE(tap_and_see(game, XK_k, "K", i_lying(1, 1)));
    // Were A or Left still left's, the block would reach column 0 and D bring it to 1 only.
    game.tap(XK_a);
    game.tap(XK_Left);
    ASSERT_TRUE(tap_and_see(game, XK_d, "A, Left and D", i_lying(2, 1)));
    EXPECT_EQ(escape_and_read_log(game, dir), "AAD"); // what Left, Left, D give without the file
    EXPECT_EQ(game.output().find("Keys file"), std::string::npos) << game.output();
}

// A bad keys file, and the end of the message that names it (after "Keys file <path>").
struct BadKeysFile {
    const char* name;
    std::function<void(const TempDir&)> make;
    const char* problem;
};

void PrintTo(const BadKeysFile& file, std::ostream* out)
{
    *out << file.name;
}

class BadKeysFileGame : public ::testing::TestWithParam<BadKeysFile> {};

TEST_P(BadKeysFileGame, IsNamedWithItsLineAndTheDefaultKeysPlay)
{
    TempDir dir = make_game_dir();
    GetParam().make(dir);
    const std::string message =
        "Keys file " + keys_file_of(dir) + GetParam().problem + ". The default keys are in effect.\n";
    GameProcess game(dir.path());
    ASSERT_TRUE(game.wait_for_output(message, 15s));
    ASSERT_TRUE(game.enter_game());
    EXPECT_EQ(count_of(game.output(), message), 2u) << "once on stdout and once on stderr:\n" << game.output();
    ASSERT_TRUE(tap_and_see(game, XK_Left, "Left", i_lying(2, 1)));
    // Had the file's J been left's, A would find the block in column 0 already.
    game.tap(XK_j);
    ASSERT_TRUE(tap_and_see(game, XK_a, "J and A", i_lying(1, 1)));
    EXPECT_EQ(escape_and_read_log(game, dir), "AA");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadKeysFileGame,
    ::testing::Values(
        BadKeysFile{"UnknownCommand", [](const TempDir& d) { write_keys_file(d, "left = J\n\nlft = K\n"); },
                    ", line 3: unknown command \"lft\""},
        BadKeysFile{"UnknownKey", [](const TempDir& d) { write_keys_file(d, "left = J, Jj\n"); },
                    ", line 1: unknown key \"Jj\""},
        BadKeysFile{"KeyForTwoCommands", [](const TempDir& d) { write_keys_file(d, "left = J\nright = J\n"); },
                    ", line 2: \"J\" is given to both left and right"},
        BadKeysFile{"NotCommandEqualsKeys", [](const TempDir& d) { write_keys_file(d, "left = J\nleft J\n"); },
                    ", line 2: not \"command = key, key\""},
        BadKeysFile{"AFifoNobodyWrites",
                    [](const TempDir& d) {
                        if (::mkfifo(keys_file_of(d).c_str(), 0600) != 0)
                            throw std::runtime_error("mkfifo failed");
                    },
                    ": not a regular file"}),
    [](const ::testing::TestParamInfo<BadKeysFile>& kind) { return std::string(kind.param.name); });

TEST(KeysFileGame, PrintKeysPrintsTheTableInEffectAloneAndOpensNoWindow)
{
    TempDir dir = make_game_dir();
    write_keys_file(dir, "left = J, K\n");
    const std::string out = run_tool(dir.path(), MORVAT_GAME_BIN, {"-fullscreen", "-print-keys"});
    EXPECT_TRUE(out.starts_with("# Morvat Quob's keys")) << out;
    EXPECT_NE(out.find("\nleft = J, K\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nright = D, Right, pad:dpright\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("argv["), std::string::npos) << out;
    EXPECT_FALSE(dir.read("omovelog.txt")) << "the game never started";
}

} // namespace
} // namespace e2e
