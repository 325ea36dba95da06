// End-to-end test harness: runs the real game binary in its own Xvfb, sends real key
// events through XTEST, grabs real screenshots from the X server and reads the game's
// stdout through a pseudo-terminal.
//
// Typical use (inside namespace e2e or with `using namespace e2e;`):
//   TempDir dir = make_game_dir({{"imovelog.txt", "..."}});
//   GameProcess game(dir.path());             // MORVAT_GAME_BIN, 1280x720
//   ASSERT_TRUE(game.enter_game());           // past the title screen
//   std::size_t m = game.mark();
//   game.tap(XK_Left);
//   ASSERT_TRUE(game.wait_for_pixel(430, 300, kWallGrey, 2s));
//   EXPECT_TRUE(game.wait_for_output("some message", 2s, m));
//   game.tap(XK_Escape);
//   EXPECT_EQ(game.wait_for_exit(3s), 0);
//   EXPECT_EQ(dir.read("omovelog.txt"), "...");
//
// Coordinates given to GameProcess are window coordinates; those given to XServer are
// root (screen) coordinates. Screenshots are taken from the X server, so they show what
// a person would see. Frames arrive asynchronously: wait for a state (wait_for_pixel,
// wait_until, wait_for_output) rather than sleeping.
//
// Each test process starts its own Xvfb (ctest runs every test as its own process), so
// tests may run in parallel. Within a process, calls come from the test's thread.
// Failures to set things up (Xvfb, fork, window never appears) throw std::runtime_error,
// which GoogleTest reports as a test failure with the message.
#pragma once

#include "picture_checks.h"

#include <X11/keysym.h> // XK_* key names (macros only; Xlib.h is kept out of this header)
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct _XDisplay; // Xlib's Display

namespace e2e {

using Window = unsigned long; // an X window id (XID)
using KeySym = unsigned long; // an XK_* value

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Colours are 0xRRGGBB.
using Rgb = std::uint32_t;
std::string rgb_hex(Rgb c); // "#RRGGBB"

// ---------------------------------------------------------------------------------------
// Screenshots

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // row-major, width * height

    // Colour at (x, y); throws std::out_of_range outside the image.
    Rgb pixel(int x, int y) const;
    // Copies the rectangle (clipped to the image).
    Image crop(Rect r) const;
    // Write the image for a person to look at. Return false on I/O error.
    bool save_png(const std::filesystem::path& path) const; // uncompressed PNG
};

// The screenshot for the checks of picture_checks.h, which look only inside the picture.
inline picture_checks::picture_view view_of(const Image& img)
{
    return {img.width, img.height,
            [&img](int x, int y) { return img.pixels[static_cast<std::size_t>(y) * img.width + x]; }};
}

// Checks that every pixel in the inclusive rectangle x0..x1, y0..y1 has colour `rgb`.
// On failure the message names the first mismatching point, its colour and how many differ.
::testing::AssertionResult all_pixels(const Image& img, int x0, int y0, int x1, int y1, Rgb rgb);

// ---------------------------------------------------------------------------------------
// The X server

// The screen of an XServer and what runs on it besides the programs under test.
struct ScreenSetup {
    int width = 1920;
    int height = 1080;
    bool window_manager = false; // run openbox, which places, sizes and frames windows
};

// An Xvfb of 1920x1080x24 (or as set up) on the first free display from :90 up, plus the
// harness's own client connection to it, and the window manager when asked for. Killed in
// the destructor.
class XServer {
public:
    XServer();
    explicit XServer(const ScreenSetup& setup);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // One server per test process, started on first use, stopped at exit.
    static XServer& shared();

    const std::string& display_name() const { return name_; } // e.g. ":90"
    _XDisplay* display() const { return dpy_; }               // the harness's own connection

    // Grab of the root window (the whole screen), or of a rectangle of it.
    Image screenshot() const;
    Image screenshot(Rect r) const;

    // Viewable window whose _NET_WM_NAME or WM_NAME is `title` and, if `pid` is given,
    // whose _NET_WM_PID is `pid` (or unset: a window of a process that has just been
    // killed may linger a moment); the topmost if several. 0 when there is none.
    Window find_window(const std::string& title, pid_t pid = 0) const;
    // Position (root coordinates) and size of a window; nullopt if it does not exist
    // (any more) or is not viewable.
    std::optional<Rect> window_rect(Window w) const;

    // Give `w` the keyboard focus (directly, even under a window manager). False if it failed.
    bool focus(Window w) const;
    Window focused_window() const;

    // Key events through XTEST, each followed by XSync. `keysym` is an XK_* value.
    void press(KeySym keysym);
    void release(KeySym keysym);
    void release_all(); // releases every key pressed here and not yet released

    // The pointer through XTEST, in root coordinates, each followed by XSync: move it, and
    // press or release the left button where it is.
    void move_pointer(int x, int y);
    void press_button();
    void release_button();

    // WM_PROTOCOLS / WM_DELETE_WINDOW client message, as a window manager sends when
    // the user clicks the close button.
    void request_close(Window w) const;

    // X protocol errors seen so far (they are recorded, never fatal), e.g. "BadWindow".
    std::vector<std::string> x_errors() const;

    // Kills the server at once (SIGKILL), as a crashed or closed display does to its clients.
    // The harness's own connection is dropped unclosed: Xlib would end this process on any
    // request to a dead server. Only for a server of the test's own, not shared().
    void kill_server();

private:
    void start();
    void start_window_manager();
    void wait_until_window_manager_maps_windows();
    ScreenSetup setup_;
    std::string name_;
    pid_t pid_ = -1;
    pid_t window_manager_pid_ = -1;
    std::filesystem::path window_manager_log_;
    _XDisplay* dpy_ = nullptr;
    std::filesystem::path log_;
    std::set<unsigned> held_; // keycodes
};

// ---------------------------------------------------------------------------------------
// Working directories

// A fresh directory under the system temp dir, removed in the destructor unless the
// current test has failed (then it is kept and its path printed, for the screenshot and
// output saved there).
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "morvat-e2e");
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&&) = delete;
    TempDir(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes (creating or replacing) a file in the directory; returns its path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;
    // Contents of a file in the directory; nullopt if it cannot be read.
    std::optional<std::string> read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// The whole file, or "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// Sets (or, with nullopt, removes) an environment variable while it lives: programs started
// meanwhile inherit it.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// Polls `ready` about every 10 ms until it holds; false when `timeout` passes first. For state
// outside the window and the output, such as a file the program writes as it goes.
bool wait_for_state(const std::function<bool()>& ready, Ms timeout);

// A display name that no X server serves (the first free one from :400 up), for running the
// game with no display at all.
std::string display_nobody_serves();

// A directory the game can run in: a `font` symlink to the source tree's font folder,
// plus the given files (name -> contents), e.g. {{"imovelog.txt", "..."}}.
TempDir make_game_dir(const std::map<std::string, std::string>& files = {});

// The first sanitizer report in a program's output (AddressSanitizer, LeakSanitizer or
// UndefinedBehaviorSanitizer), from its first line on, at most 40 lines; empty if none.
// GameProcess fails the test when the output of its program holds one.
std::string sanitizer_report(const std::string& output);

// ---------------------------------------------------------------------------------------
// The game

constexpr const char* kWindowTitle = "SDL Morvat Quob";
constexpr Rgb kWallGrey = 0x808080;

class GameProcess {
public:
    // Starts `program` with `args` in `workdir`. The environment is inherited except
    // DISPLAY (the server's), SDL_VIDEODRIVER (x11), WAYLAND_DISPLAY (removed) and
    // XDG_CONFIG_HOME (`workdir`/config, so a keys file is read only when a test writes one
    // there, as config/morvat-quob/keys.conf).
    // stdout and stderr go to a pseudo-terminal that is read continuously, so printf
    // output is line-buffered. Any program works (e.g. MORVAT_REPLAY_BIN); the window
    // functions need one that opens a window titled kWindowTitle.
    explicit GameProcess(const std::filesystem::path& workdir, std::vector<std::string> args = {},
                         std::string program = MORVAT_GAME_BIN, XServer& server = XServer::shared());
    // Another program that opens a window of its own, titled `window_title` (e.g. the
    // replay viewer, MORVAT_VIEW_BIN); the window functions look for that title.
    GameProcess(const std::filesystem::path& workdir, std::vector<std::string> args, std::string program,
                std::string window_title, XServer& server = XServer::shared());
    // Kills the process if it still runs and releases held keys. If the test has failed,
    // first saves failure-screenshot.png and failure-output.txt into the working dir.
    // Fails the test if the output holds a sanitizer report (see sanitizer_report).
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    pid_t pid() const { return pid_; }
    XServer& server() const { return server_; }

    // --- output (stdout + stderr, "\r\n" turned into "\n")
    std::string output() const;
    // Length of output() now: pass it to wait_for_output to look only at later output.
    std::size_t mark() const;
    // Waits until output()[from..] contains `needle`. The failure message shows the output.
    ::testing::AssertionResult wait_for_output(std::string_view needle, Ms timeout, std::size_t from = 0) const;

    // --- process
    bool running();
    // Exit status once the process has ended (255 for exit(-1); 128+N if killed by
    // signal N); nullopt if it still runs after `timeout`. Output is complete afterwards.
    std::optional<int> wait_for_exit(Ms timeout);
    void kill(); // SIGKILL and reap; no-op if already ended

    // --- window
    // The game's window, waiting up to `timeout` for it to be viewable; looked up again
    // if the remembered one has gone (SDL recreates its window for the renderer).
    // Throws std::runtime_error on timeout.
    Window window(Ms timeout = 15s);    // generous: a loaded machine with a window manager is slow to map it
    Rect window_rect(Ms timeout = 15s); // its position on the screen and its size
    // The window's title now (the game's coach adds the last lock's cost to it), and a wait for
    // one. The window is found by its title, or its title and " - " and more.
    std::string title();
    bool wait_for_title(const std::string& wanted, Ms timeout);
    // Focus window() unless it already has focus; nothing once the game has ended.
    void focus();

    // --- keys (the window is focused first). A key held longer than the server's
    // auto-repeat delay (660 ms, then every 40 ms) repeats, as on a real keyboard.
    void press(KeySym k);
    void release(KeySym k);
    void tap(KeySym k);               // press, 30 ms, release, 30 ms
    void hold(KeySym k, Ms duration); // press, duration, release, 30 ms
    void request_close();             // close request to window()

    // --- the mouse's left button, in window coordinates: press at a point, move there
    // with the button held, release; click = press and release at one point.
    void mouse_press(int x, int y);
    void mouse_move(int x, int y);
    void mouse_release();
    void click(int x, int y);

    // --- screen, in window coordinates
    Image screenshot(); // the window's area of the screen
    // Polls screenshots about every 20 ms until `pred` holds. If `last` is given it
    // receives the last screenshot taken.
    bool wait_until(const std::function<bool(const Image&)>& pred, Ms timeout, Image* last = nullptr);
    ::testing::AssertionResult wait_for_pixel(int x, int y, Rgb rgb, Ms timeout);

    // Leaves the title screen: waits until the window shows something, taps Return and
    // waits for the left wall's grey at (430, 300) (scaled to the window size).
    // Harmless when the game starts without a title screen.
    ::testing::AssertionResult enter_game(Ms timeout = 15s);

private:
    void reader_loop();
    std::string normalised_locked() const;

    XServer& server_;
    std::filesystem::path workdir_;
    std::string argv0_;
    std::string window_title_;
    pid_t pid_ = -1;
    int master_fd_ = -1;
    // The parent keeps the terminal's other side open too, so that a program that ends at
    // once cannot take its last output with it: Linux may drop what a pty master has not
    // read yet when the last slave descriptor closes. The reader stops once the program has
    // ended and nothing more is waiting.
    int slave_keep_fd_ = -1;
    std::atomic<bool> exited_{false};
    std::optional<int> status_;
    Window window_ = 0;

    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::string raw_;
    bool reader_done_ = false;
    bool stop_reader_ = false;
    std::thread reader_;
};

// Runs a program that opens no window (a tool such as MORVAT_REPLAY_BIN) in `dir` with `args`,
// waits for it to end and returns its output; the test fails unless it ends with status 0.
std::string run_tool(const std::filesystem::path& dir, const std::string& program,
                     const std::vector<std::string>& args);

} // namespace e2e
