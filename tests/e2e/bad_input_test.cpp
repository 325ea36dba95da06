// Bad input that cannot hurt: odd frame rates, broken or missing font images, a replay file
// of random bytes, and log files that are directories or cannot be written. Each case runs
// the real game, which must say what is wrong, keep running, end on Esc (with status 0, or 3
// when its log could not be written) and keep the commands it recorded (the harness also
// fails any run whose output holds a sanitizer report).
#include "harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr Rgb kBlack = 0x000000;
const fs::path kFontImage = fs::path(MORVAT_SOURCE_DIR) / "font" / "FreeBASIC Font 8.bmp";

void put_le(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A valid 24-bit BMP (bottom-up rows padded to four bytes); `lit` chooses white or black.
std::string bmp24(int width, int height, const std::function<bool(int x, int y)>& lit)
{
    const int row_size = (width * 3 + 3) / 4 * 4;
    const std::uint32_t data_size = static_cast<std::uint32_t>(row_size * height);
    std::string out = "BM";
    put_le(out, 54 + data_size, 4);
    put_le(out, 0, 4);
    put_le(out, 54, 4); // pixel data offset
    put_le(out, 40, 4); // BITMAPINFOHEADER
    put_le(out, static_cast<std::uint32_t>(width), 4);
    put_le(out, static_cast<std::uint32_t>(height), 4);
    put_le(out, 1, 2);  // planes
    put_le(out, 24, 2); // bits per pixel
    put_le(out, 0, 4);  // no compression
    put_le(out, data_size, 4);
    put_le(out, 2835, 4);
    put_le(out, 2835, 4);
    put_le(out, 0, 4);
    put_le(out, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(row_size), '\0');
        for (int x = 0; x < width; ++x)
            if (lit(x, y))
                row.replace(static_cast<std::size_t>(x) * 3, 3, "\xFF\xFF\xFF");
        out += row;
    }
    return out;
}

// Replaces the game dir's font link by a folder holding `image` as the font file.
void use_font_image(const fs::path& dir, const std::string& image)
{
    fs::remove(dir / "font");
    fs::create_directory(dir / "font");
    std::ofstream(dir / "font" / "FreeBASIC Font 8.bmp", std::ios::binary) << image;
}

std::string random_bytes(std::size_t size, std::uint32_t seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Leaves the title screen even when it draws nothing (no font): Return is tapped until the
// game's left wall shows, since the first tap may reach a window SDL is about to replace.
::testing::AssertionResult leave_title(GameProcess& game)
{
    Rect r = game.window_rect(10s);
    for (int attempt = 0; attempt < 20; ++attempt) {
        game.tap(XK_Return);
        if (game.wait_for_pixel(430 * r.width / 1280, 300 * r.height / 720, kWallGrey, 500ms))
            return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the game's walls never showed";
}

enum class Text { shown, blank };

struct BadInput {
    const char* name;
    std::vector<std::string> args;
    std::function<void(const fs::path& dir)> prepare;
    std::vector<std::string> messages; // each must show in the output
    Text text;                         // the status panel and the caption
    // The keys Left, Right and C are played, or the game is left running for 2 s, and then
    // Esc ends it. Without a `check` the log must then hold "ADC"; with one, `check` decides.
    bool play_keys = true;
    std::function<void(GameProcess& game, const TempDir& dir)> check = nullptr;
    int exit_status = 0; // 3 when "omovelog.txt" could not be written
};

const std::string kRandomReplay = random_bytes(1 << 20, 20240611);

std::vector<BadInput> bad_inputs()
{
    const auto nothing = [](const fs::path&) {};
    return {
        {"fps zero is refused",
         {"-fps=0"},
         nothing,
         {"Changing fps:\nfps value \"0\" refused: it must be a whole number from 1 to 2147483647. "
          "fps stays 60.\n"},
         Text::shown},
        {"negative fps is refused",
         {"-fps=-5"},
         nothing,
         {"fps value \"-5\" refused: it must be a whole number from 1 to 2147483647. fps stays 60.\n"},
         Text::shown},
        {"fps beyond 32 bits is refused",
         {"-fps=30", "-fps=99999999999"},
         nothing,
         {"fps is now set to 30\n",
          "fps value \"99999999999\" refused: it must be a whole number from 1 "
          "to 2147483647. fps stays 30.\n"},
         Text::shown},
        {"fps with letters after the number",
         {"-fps=12abc"},
         nothing,
         {"Changing fps:\nfps is now set to 12\n"},
         Text::shown},
        {"fps with nothing after it", {"-fps="}, nothing, {"Changing fps:\nfps is now set to 60\n"}, Text::shown},
        {"no font folder",
         {},
         [](const fs::path& dir) { fs::remove(dir / "font"); },
         {"Loading font: ./font/FreeBASIC Font 8.bmp\n"
          "SDL could not load image! SDL_Error: Couldn't open ./font/FreeBASIC Font 8.bmp\n",
          "RenderCopy Error SDL_Error: "},
         Text::blank},
        {"font file that is text",
         {},
         [](const fs::path& dir) { use_font_image(dir, "these are not the pixels you are looking for\n"); },
         {"SDL could not load image! SDL_Error: "},
         Text::blank},
        {"font image cut after 100 bytes",
         {},
         [](const fs::path& dir) { use_font_image(dir, read_file(kFontImage).substr(0, 100)); },
         {"SDL could not load image! SDL_Error: "},
         Text::blank},
        {"font image narrower than 95 glyphs",
         {},
         [](const fs::path& dir) { use_font_image(dir, bmp24(94, 8, [](int, int) { return true; })); },
         {"texture width==94 height==8\nSize of loaded font is 0,8\n"},
         Text::blank},
        {"font image one pixel high",
         {},
         [](const fs::path& dir) {
             use_font_image(dir, bmp24(760, 1, [](int x, int) { return x % 8 >= 1 && x % 8 <= 5; }));
         },
         {"texture width==760 height==1\nSize of loaded font is 8,1\n"},
         Text::shown},
        {"replay file is a directory",
         {},
         [](const fs::path& dir) { fs::create_directory(dir / "imovelog.txt"); },
         {"Failed to open input file \"imovelog.txt\".\n"},
         Text::shown},
        {"output log is a directory",
         {},
         [](const fs::path& dir) { fs::create_directory(dir / "omovelog.txt"); },
         {},
         Text::shown,
         true,
         [](GameProcess& game, const TempDir& dir) {
             EXPECT_TRUE(game.wait_for_output(
                 "Failed to create file \"omovelog.txt\".\n\"omovelog.txt\": Is a directory.\nThe 3 commands of this "
                 "game are kept in \"unsaved-movelog.txt\" (copy it to imovelog.txt to replay them).\n",
                 1s));
             EXPECT_TRUE(fs::is_directory(dir.path() / "omovelog.txt"));
             EXPECT_EQ(dir.read("unsaved-movelog.txt"), "ADC");
         },
         3},
        {"output log on a full disk",
         {},
         [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / "omovelog.txt"); },
         {},
         Text::shown,
         true,
         [](GameProcess& game, const TempDir&) {
             EXPECT_TRUE(game.wait_for_output("Failed to write file \"omovelog.txt\": No space left on device.\n", 1s));
         },
         3},
        // One byte per frame at 2000 frames per second: the run is ended part-way, and what it
        // recorded must be the start of what the whole file records.
        {"replay file of random bytes",
         {"-fps=2000"},
         [](const fs::path& dir) { std::ofstream(dir / "imovelog.txt", std::ios::binary) << kRandomReplay; },
         {"input file \"imovelog.txt\" is opened.\n"},
         Text::shown,
         false,
         [](GameProcess& game, const TempDir& dir) {
             EXPECT_EQ(game.output().find("End of file reached."), std::string::npos);
             GameProcess tool(dir.path(), {"-o", "whole.txt", "imovelog.txt"}, MORVAT_REPLAY_BIN);
             ASSERT_EQ(tool.wait_for_exit(60s), 0) << tool.output();
             const std::string whole = dir.read("whole.txt").value_or("");
             EXPECT_NE(tool.output().find("move_count " + std::to_string(whole.size()) + "\n"), std::string::npos)
                 << tool.output();
             EXPECT_EQ(whole.find_first_not_of("WSADXZC[]"), std::string::npos);
             const std::string part = dir.read("omovelog.txt").value_or("");
             EXPECT_FALSE(part.empty());
             EXPECT_LT(part.size(), whole.size());
             EXPECT_EQ(whole.substr(0, part.size()), part);
         }},
    };
}

TEST(BadInput, IsReportedAndTheGameRunsOnAndKeepsItsLog)
{
    for (const BadInput& c : bad_inputs()) {
        SCOPED_TRACE(c.name);
        TempDir dir = make_game_dir();
        c.prepare(dir.path());
        GameProcess game(dir.path(), c.args);
        for (const std::string& message : c.messages)
            EXPECT_TRUE(game.wait_for_output(message, 10s));
        ASSERT_TRUE(leave_title(game));

        // Text: the status panel (left of the playfield, above the spinning square) shows
        // something, or it and the caption's side (right of the playfield) stay black.
        Image img;
        if (c.text == Text::shown) {
            EXPECT_TRUE(game.wait_until(
                [](const Image& i) {
                    return picture_checks::lit_pixels(view_of(i), {0, 0, 424, 401}) > 0;
                },
                3s, &img));
        } else {
            std::this_thread::sleep_for(300ms);
            img = game.screenshot();
            EXPECT_TRUE(all_pixels(img, 0, 0, 423, 400, kBlack));
            EXPECT_TRUE(all_pixels(img, 856, 0, 1279, 719, kBlack));
        }
        EXPECT_TRUE(all_pixels(img, 424, 0, 459, 719, kWallGrey));

        if (c.play_keys) {
            game.tap(XK_Left);
            game.tap(XK_Right);
            game.tap(XK_c);
        } else {
            std::this_thread::sleep_for(2s);
        }
        game.tap(XK_Escape);
        EXPECT_EQ(game.wait_for_exit(10s), c.exit_status);
        if (c.check) {
            c.check(game, dir);
        } else {
            EXPECT_EQ(dir.read("omovelog.txt"), "ADC");
        }
    }
}

// The sanitizer check of the harness is what makes the cases above fail on a memory error
// in a sanitized build; it must see a report however the program ended.
TEST(BadInput, HarnessFailsOnASanitizerReport)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TempDir dir;
            GameProcess p(dir.path(), {"-c", "echo '==7==ERROR: AddressSanitizer: heap-buffer-overflow'; exit 0"},
                          "/bin/sh");
            p.wait_for_exit(3s);
        },
        "heap-buffer-overflow");
    EXPECT_NONFATAL_FAILURE(
        {
            TempDir dir;
            GameProcess p(dir.path(),
                          {"-c", "echo 'font.cpp:90:5: runtime error: index 99 out of bounds'; exec sleep 5"},
                          "/bin/sh");
            p.wait_for_output("runtime error", 3s);
        },
        "index 99 out of bounds");
    EXPECT_EQ(sanitizer_report("a\nb\n"), "");
    EXPECT_EQ(sanitizer_report("ok\n==1==ERROR: LeakSanitizer: detected memory leaks\nDirect leak\n"),
              "==1==ERROR: LeakSanitizer: detected memory leaks\nDirect leak\n");
}

} // namespace
} // namespace e2e
