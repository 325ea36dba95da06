// The Debian package as a player gets it: unpacked into a directory of its own (and, in CI,
// installed for real with apt-get), started from an unrelated directory with a fresh HOME,
// played for one key and left with Esc. The move log must land in the player's game
// directory, and a purge must leave nothing behind.
#include "harness.h"
#include "playfield_view.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;

fs::path the_package()
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(MORVAT_PACKAGE_DIR))
        if (entry.path().extension() == ".deb")
            found.push_back(entry.path());
    if (found.size() != 1)
        throw std::runtime_error("expected one .deb in " + std::string(MORVAT_PACKAGE_DIR) + ", found " +
                                 std::to_string(found.size()));
    return found.front();
}

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

int run_shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the launcher (`program` with `args`) from an unrelated directory with a fresh HOME
// whose name has a space; the title screen must show its text (the font came through the
// launcher's link), Enter starts the game, Left moves the I block, and Esc writes the log
// into ~/.local/share/morvat-quob and keeps the game in its games/.
void play_one_move(const std::string& program, const std::vector<std::string>& args)
{
    TempDir home("morvat home");
    TempDir elsewhere("morvat-elsewhere");
    ScopedEnv set_home("HOME", home.path().string());
    ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    GameProcess game(elsewhere.path(), args, program);

    auto drawn = [](const Image& img) {
        return std::count_if(img.pixels.begin(), img.pixels.end(), [](Rgb p) { return p != 0; }) > 1000;
    };
    Image title;
    game.window();
    ASSERT_TRUE(game.wait_until(drawn, 10s, &title)) << "the title screen stayed black:\n" << game.output();
    EXPECT_EQ(game.output().find("SDL could not load image"), std::string::npos) << game.output();

    ASSERT_TRUE(game.enter_game());
    game.tap(XK_Left);
    Image last;
    EXPECT_TRUE(game.wait_until([](const Image& img) { return board_on_screen(img) == i_lying(2, 1); }, 3s, &last))
        << "board:" << describe(board_on_screen(last));
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(5s), 0);

    const fs::path player_dir = home.path() / ".local/share/morvat-quob";
    EXPECT_EQ(read_file(player_dir / "omovelog.txt"), "A");
    // The installed game keeps every finished game, named by when it ended.
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(player_dir / "games"))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.front().filename().string().starts_with("game-")) << kept.front();
    EXPECT_EQ(read_file(kept.front()), "A");
    EXPECT_TRUE(fs::is_symlink(player_dir / "font/FreeBASIC Font 8.bmp"));
    EXPECT_FALSE(fs::exists(elsewhere.path() / "omovelog.txt"));
}

TEST(Package, UnpackedLauncherPlaysInThePlayersDirectory)
{
    TempDir root("morvat-unpacked");
    ASSERT_EQ(run_shell("dpkg-deb -x " + quoted(the_package().string()) + " " + quoted(root.path().string())), 0);
    play_one_move((root.path() / "usr/games/morvat-quob").string(), {});
}

// The installed viewer, started by name from an unrelated directory with no FILE, opens the
// installed game's newest kept game; its B writes the play-on log where the installed game
// replays it, and says so; the game, started by the launcher anywhere, then replays it.
TEST(Package, TheInstalledViewerOpensTheNewestGameAndItsBPlaysOnInTheInstalledGame)
{
    TempDir root("morvat-unpacked");
    ASSERT_EQ(run_shell("dpkg-deb -x " + quoted(the_package().string()) + " " + quoted(root.path().string())), 0);
    TempDir home("morvat home");
    TempDir elsewhere("morvat-elsewhere");
    ScopedEnv set_home("HOME", home.path().string());
    ScopedEnv no_xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv path("PATH", (root.path() / "usr/games").string() + ":/usr/bin:/bin");
    const fs::path player_dir = home.path() / ".local/share/morvat-quob";
    const std::string launcher = (root.path() / "usr/games/morvat-quob").string();
    {
        GameProcess game(elsewhere.path(), {}, launcher);
        ASSERT_TRUE(game.enter_game());
        game.tap(XK_Left);
        ASSERT_TRUE(game.wait_until([](const Image& img) { return board_on_screen(img) == i_lying(2, 1); }, 3s));
        game.tap(XK_Escape);
        ASSERT_EQ(game.wait_for_exit(5s), 0);
    }
    std::string kept;
    for (const auto& entry : fs::directory_iterator(player_dir / "games"))
        kept = entry.path().string();
    ASSERT_FALSE(kept.empty());

    GameProcess view(elsewhere.path(), {"-c", "exec morvat-view"}, "/bin/sh", "Morvat Quob replay viewer");
    ASSERT_TRUE(view.wait_for_output("Opened \"" + kept + "\": 1 bytes", 15s));
    view.window();
    view.tap(XK_End);
    view.tap(XK_b);
    const std::string imovelog = (player_dir / "imovelog.txt").string();
    EXPECT_TRUE(view.wait_for_output("Wrote the first 1 bytes of \"" + kept + "\" to \"" + imovelog +
                                         "\", where the installed game replays it. To play on from byte 1, start "
                                         "the game (morvat-quob): it replays that file, then takes the keyboard.\n",
                                     5s));
    view.tap(XK_Escape);
    EXPECT_EQ(view.wait_for_exit(5s), 0);
    EXPECT_EQ(read_file(imovelog), "A");
    EXPECT_FALSE(fs::exists(elsewhere.path() / "imovelog.txt"));

    GameProcess game(elsewhere.path(), {}, launcher);
    ASSERT_TRUE(game.wait_for_output("input file \"imovelog.txt\" is opened.\n", 10s));
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(game.wait_for_output("End of file reached.\n", 5s));
    EXPECT_TRUE(game.wait_until([](const Image& img) { return board_on_screen(img) == i_lying(2, 1); }, 3s));
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(5s), 0);
}

// Every path under /usr, for telling what an install left behind.
std::set<std::string> paths_under_usr()
{
    std::set<std::string> paths;
    std::error_code ec;
    for (fs::recursive_directory_iterator it("/usr", fs::directory_options::skip_permission_denied, ec), end; it != end;
         it.increment(ec))
        paths.insert(it->path().string());
    return paths;
}

// Caches that the desktop's dpkg triggers rebuild for every package; not the package's own.
bool is_trigger_cache(const std::string& path)
{
    return path.ends_with("/icon-theme.cache") || path.ends_with("/mimeinfo.cache");
}

TEST(Package, InstalledWithAptRunsByNameAndPurgesWithoutTrace)
{
    const char* ci = std::getenv("CI");
    if (ci == nullptr || std::string(ci) != "true" || ::geteuid() != 0)
        GTEST_SKIP() << "installs into /usr: only in CI (CI=true), as root";
    ASSERT_NE(run_shell("dpkg-query -W morvat-quob >/dev/null 2>&1"), 0) << "morvat-quob is installed already";
    const std::set<std::string> before = paths_under_usr();

    ASSERT_EQ(run_shell("DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends " +
                        quoted(the_package().string()) + " >/dev/null"),
              0);
    {
        // A player's PATH on Debian ends in /usr/local/games:/usr/games; root's has neither.
        ScopedEnv path("PATH", "/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games");
        play_one_move("/usr/bin/env", {"morvat-quob"});
    }
    ASSERT_EQ(run_shell("DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq morvat-quob >/dev/null"), 0);

    std::vector<std::string> left;
    for (const std::string& path : paths_under_usr())
        if (!before.contains(path) && !is_trigger_cache(path))
            left.push_back(path);
    EXPECT_TRUE(left.empty()) << "left under /usr: " << ::testing::PrintToString(left);
}

} // namespace
} // namespace e2e
