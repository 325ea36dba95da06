// The sound of the real game and viewer, heard through SDL's disk audio driver
// (SDL_AUDIODRIVER=disk), which writes every sample the program plays into a file: real keys
// give sound, M silences it at once, -volume=0 and -mute are silence, a driver that does not
// exist leaves the game playing as before, and the viewer sounds while it plays, not while it
// goes places.
#include "harness.h"
#include "view_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {
namespace {

// One block of the device (512 samples) and the driver's file buffering: what may still come
// after a change has taken effect.
constexpr std::size_t kSlackBytes = 8192;
constexpr std::size_t kBytesPerSecond = 48000 * 2;

// The samples the program played so far into the driver's file.
struct Heard {
    std::filesystem::path file;

    std::string bytes() const { return read_file(file); }
    std::size_t size() const { return bytes().size(); }
    // Whether any sample from byte `from` on is not silence.
    bool sound_from(std::size_t from) const
    {
        const std::string all = bytes();
        for (std::size_t i = from & ~std::size_t{1}; i + 1 < all.size(); i += 2) {
            if (all[i] != 0 || all[i + 1] != 0)
                return true;
        }
        return false;
    }
    bool wait_for_sound_from(std::size_t from, Ms timeout) const
    {
        return wait_for_state([&] { return sound_from(from); }, timeout);
    }
    bool wait_for_size(std::size_t size, Ms timeout) const
    {
        return wait_for_state([&] { return this->size() >= size; }, timeout);
    }
};

// The program's sound goes to dir/sound.raw from the next program started on.
Heard hear_into(const TempDir& dir)
{
    const std::filesystem::path file = dir.path() / "sound.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    return {file};
}

class Sound : public ::testing::Test {
protected:
    void TearDown() override
    {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
};

TEST_F(Sound, RealKeysAreHeardAndMSilencesThemAtOnceAndBringsThemBack)
{
    TempDir dir = make_game_dir();
    const Heard heard = hear_into(dir);
    GameProcess game(dir.path());
    ASSERT_TRUE(game.enter_game());
    ASSERT_TRUE(heard.wait_for_size(kBytesPerSecond / 10, 10s)) << "the device plays";
    EXPECT_FALSE(heard.sound_from(0)) << "nothing is heard before a command";
    game.tap(XK_Down);
    ASSERT_TRUE(heard.wait_for_sound_from(0, 5s)) << "a move down is heard";

    std::size_t mark = game.mark();
    game.tap(XK_m);
    ASSERT_TRUE(game.wait_for_output("Sound muted.\n", 5s, mark));
    const std::size_t muted_at = heard.size() + kSlackBytes;
    for (KeySym key : {XK_Left, XK_Right, XK_x, XK_c, XK_Down, XK_bracketleft}) {
        game.tap(key);
    }
    ASSERT_TRUE(heard.wait_for_size(muted_at + kBytesPerSecond / 2, 10s));
    EXPECT_FALSE(heard.sound_from(muted_at)) << "muted, the commands are silent";

    mark = game.mark();
    game.tap(XK_m);
    ASSERT_TRUE(game.wait_for_output("Sound on, volume 50.\n", 5s, mark));
    const std::size_t on_at = heard.size();
    game.tap(XK_Left);
    EXPECT_TRUE(heard.wait_for_sound_from(on_at, 5s)) << "the sound is back";
    game.tap(XK_Escape);
    EXPECT_EQ(game.wait_for_exit(10s), 0);
    EXPECT_EQ(dir.read("omovelog.txt"), "SADXCS[A") << "M is no command of the log";
}

TEST_F(Sound, TheKeysFilesVolumeKeysSayTheNewVolume)
{
    TempDir dir = make_game_dir();
    std::filesystem::create_directories(dir.path() / "config/morvat-quob");
    dir.write("config/morvat-quob/keys.conf", "volume-down = J\nvolume-up = K\n");
    hear_into(dir);
    GameProcess game(dir.path(), {"-volume=95"});
    ASSERT_TRUE(game.enter_game());
    std::size_t mark = game.mark();
    game.tap(XK_k);
    ASSERT_TRUE(game.wait_for_output("Volume 100.\n", 5s, mark));
    game.tap(XK_j);
    game.tap(XK_j);
    EXPECT_TRUE(game.wait_for_output("Volume 100.\nVolume 90.\nVolume 80.\n", 5s, mark));
}

TEST_F(Sound, VolumeZeroAndMuteAreSilence)
{
    for (const char* option : {"-volume=0", "-mute"}) {
        SCOPED_TRACE(option);
        TempDir dir = make_game_dir({{"imovelog.txt", "SSSSDDDDXZC[]"}});
        const Heard heard = hear_into(dir);
        GameProcess game(dir.path(), {option});
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(game.wait_for_output("End of file reached.", 10s));
        for (KeySym key : {XK_Left, XK_Right, XK_x, XK_c, XK_Down}) {
            game.tap(key);
        }
        const std::size_t after_keys = heard.size();
        ASSERT_TRUE(heard.wait_for_size(after_keys + kBytesPerSecond / 2, 10s));
        EXPECT_FALSE(heard.sound_from(0)) << "a replay and keys were heard";
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(10s), 0);
    }
}

// A driver that does not exist: one line on stderr, and the game as without sound.
TEST_F(Sound, ANonsenseDriverPlaysOnSilentWithTheSameOutputAndLog)
{
    const std::string log = "SSSSSSSSSSSSSSSSSSSSSSDDAAXZCSS[]";
    std::string outputs[2];
    for (int nonsense = 0; nonsense < 2; nonsense++) {
        TempDir dir = make_game_dir({{"imovelog.txt", log}});
        ::setenv("SDL_AUDIODRIVER", nonsense ? "no-such-driver" : "dummy", 1);
        GameProcess game(dir.path());
        ASSERT_TRUE(game.enter_game());
        ASSERT_TRUE(game.wait_for_output("Now use keyboard input.", 10s));
        game.tap(XK_Left);
        game.tap(XK_Escape);
        ASSERT_EQ(game.wait_for_exit(10s), 0);
        EXPECT_EQ(dir.read("omovelog.txt"), log + "A");
        outputs[nonsense] = game.output();
    }
    const std::string said =
        "No sound: no audio device could be opened (SDL_Error: Audio target 'no-such-driver' "
        "not available); playing on without it.\n";
    const std::size_t at = outputs[1].find(said);
    ASSERT_NE(at, std::string::npos) << outputs[1];
    EXPECT_EQ(outputs[1].substr(0, at) + outputs[1].substr(at + said.size()), outputs[0]);
    EXPECT_EQ(outputs[0].find("No sound"), std::string::npos) << outputs[0];
}

TEST_F(Sound, TheViewerIsHeardWhilePlayingNotWhileGoingPlaces)
{
    TempDir dir = make_game_dir({{"game.log", "SSSSSSSSSSSSSSSSSSSSSSDDAAXZCSS[]SSSSSSSSSSSSSSSSSSSSSSSS"}});
    const Heard heard = hear_into(dir);
    GameProcess view(dir.path(), {"game.log"}, MORVAT_VIEW_BIN, kViewTitle);
    ASSERT_TRUE(view.wait_for_output("Opened \"game.log\"", kViewStartTimeout));
    ASSERT_TRUE(heard.wait_for_size(kBytesPerSecond / 10, kViewStartTimeout));
    for (KeySym key : {XK_End, XK_Left, XK_Left, XK_period, XK_comma, XK_Home}) {
        view.tap(key);
    }
    const std::size_t went_places = heard.size();
    ASSERT_TRUE(heard.wait_for_size(went_places + kBytesPerSecond / 2, 10s));
    EXPECT_FALSE(heard.sound_from(0)) << "going places is silent";

    std::size_t mark = view.mark();
    view.tap(XK_space);
    ASSERT_TRUE(view.wait_for_output("End of the log", 10s, mark));
    EXPECT_TRUE(heard.wait_for_sound_from(went_places, 5s)) << "playing is heard";

    mark = view.mark();
    view.tap(XK_m);
    ASSERT_TRUE(view.wait_for_output("Sound muted.\n", 5s, mark));
    const std::size_t muted_at = heard.size() + kSlackBytes;
    view.tap(XK_space);
    ASSERT_TRUE(heard.wait_for_size(muted_at + kBytesPerSecond, 10s));
    EXPECT_FALSE(heard.sound_from(muted_at)) << "muted, playing is silent";
}

} // namespace
} // namespace e2e
