/*
 * Runs programs on an X display of their own and lets tests type into them, look at their pixels
 * and read what they print. An XServer forks Xvfb, holds the connection to it, injects input
 * through XTEST and copies the screen back as an Image. A GameProcess forks a program on a
 * pseudo-terminal, where a reader thread gathers the output under mu_ while the test thread polls
 * for windows, pixels and the exit status. Tearing down has an order: keys are released, the
 * program is killed, the reader is joined, and then the terminal is closed.
 */
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

long long elapsed_ms(Clock::time_point since)
{
    return std::chrono::duration_cast<Ms>(Clock::now() - since).count();
}

// ---- X errors are recorded, never fatal (windows vanish while we look at them).
std::mutex g_error_mu;
// Xlib has one error handler for the whole process, so the errors of every XServer gather in this
// one list. Hold g_error_mu to touch it.
std::vector<std::string> g_errors;
// Kept beside the list so that without_x_error can compare two readings without taking the lock.
// It goes up and is not reset, so what counts is the difference between two readings.
std::atomic<unsigned long> g_error_count{0};

// Replaces Xlib's default handler, which ends the process. Xlib ignores the value returned here.
// The resource id goes through snprintf because std::to_string would print it in decimal.
int record_x_error(Display* dpy, XErrorEvent* ev)
{
    char text[256] = {};
    XGetErrorText(dpy, ev->error_code, text, sizeof text);
    std::lock_guard<std::mutex> lock(g_error_mu);
    g_errors.push_back(std::string(text) + " (request " + std::to_string(ev->request_code) + ", resource 0x" + [&] {
        char b[32];
        std::snprintf(b, sizeof b, "%lx", ev->resourceid);
        return std::string(b);
    }() + ")");
    ++g_error_count;
    return 0;
}

// Runs `fn` followed by XSync and reports whether it raised no X error.
template <class F>
bool without_x_error(Display* dpy, F&& fn)
{
    // Requests are buffered and their errors come back later. This first round trip brings in the
    // errors of earlier requests, which would otherwise be blamed on fn.
    XSync(dpy, False);
    unsigned long before = g_error_count.load();
    fn();
    // Waits until the server has dealt with what fn asked for, so an error it caused has been
    // counted before the comparison.
    XSync(dpy, False);
    return g_error_count.load() == before;
}

// Gives the first executable match in PATH order, or an empty string. Callers do this before they
// fork, as the child then hands a finished path to exec.
std::string find_in_path(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        // An empty entry in PATH means the current directory, as in a shell.
        std::filesystem::path p = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (::access(p.c_str(), X_OK) == 0)
            return p.string();
    }
    return {};
}

// True if display :n has a lock file naming a live process (a stale one, left by a
// killed server, does not count: Xvfb replaces it).
bool display_in_use(int n)
{
    std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
    long pid = 0;
    if (!(lock >> pid) || pid <= 0)
        return false;
    // Signal 0 delivers nothing and just tests whether the process exists. EPERM also means it is
    // alive, but belongs to another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Uses the shell's convention, so a program that returns 0 gives 0 and one killed by SIGKILL (9)
// gives 128 + 9 = 137. A status that is neither an exit nor a death by signal gives -1.
int decode_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME property. A window that has vanished
// yields an empty title, with the X error recorded by the handler.
std::string window_title(Display* dpy, Window w)
{
    static Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
    static Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(dpy, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data) {
        if (type == utf8 && format == 8)
            title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(dpy, w, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

// _NET_WM_PID of a window, 0 if it has none.
long window_pid(Display* dpy, Window w)
{
    static Atom net_wm_pid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(dpy, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
            Success &&
        data) {
        // Xlib hands over format 32 items as an array of C long, which is 8 bytes on 64-bit Linux,
        // hence the cast to long rather than to a 32-bit type.
        if (type == XA_CARDINAL && format == 32 && n == 1)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// Appends matching windows below w, each parent before its children and siblings from bottom to
// top; find_window relies on that order. It descends because a window manager may wrap a program's
// window in a frame. Starting at depth 0 it looks four levels down, as the call at depth 3 still
// examines children but goes no further.
void find_windows(Display* dpy, Window w, const std::string& title, pid_t pid, int depth, std::vector<Window>& out)
{
    Window root_ret = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy, w, &root_ret, &parent, &children, &n))
        return;
    for (unsigned int i = 0; i < n; ++i) { // bottom to top
        // The game's coach puts the last lock's cost after its title: "SDL Morvat Quob - Lock 3 ...".
        const std::string name = window_title(dpy, children[i]);
        // The " - " matters: with the title "SDL Morvat Quob", a window called "SDL Morvat Quob -
        // Lock 3" matches, while one that merely begins with the same words does not.
        if (name == title || name.starts_with(title + " - ")) {
            long owner = pid > 0 ? window_pid(dpy, children[i]) : 0;
            // A window that states no pid is accepted on its title alone. With pid 0 or less the
            // owner is not asked for, so each title match counts.
            if (owner == 0 || owner == pid)
                out.push_back(children[i]);
        }
        if (depth < 3)
            find_windows(dpy, children[i], title, pid, depth + 1, out);
    }
    if (children)
        XFree(children);
}

// ---- PNG writing (stored deflate blocks: large files, no dependency)
std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0)
{
    // Built once, at the first call: entry i is the CRC of the single byte i, worked out bit by
    // bit. The loop below can then take a whole byte per step.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register is inverted on the way in and again on the way out, as the PNG checksum
    // requires. This also lets a caller pass an earlier result as crc to carry on over more data.
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void put_be32(std::string& s, std::uint32_t v)
{
    for (int sh = 24; sh >= 0; sh -= 8)
        s.push_back(static_cast<char>((v >> sh) & 0xFF));
}

// The length counts the body alone, while the checksum covers the type and the body, which is why
// the two are joined first. The type must have at least four characters.
void png_chunk(std::string& out, const char* type, const std::string& body)
{
    std::string c(type, 4);
    c += body;
    put_be32(out, static_cast<std::uint32_t>(body.size()));
    out += c;
    put_be32(out, crc32(reinterpret_cast<const unsigned char*>(c.data()), c.size()));
}

} // namespace

std::string rgb_hex(Rgb c)
{
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", c & 0xFFFFFFu);
    return b;
}

// =======================================================================================
// Image

Rgb Image::pixel(int x, int y) const
{
    // Throws rather than clamps, so a wrong coordinate cannot pass as a neighbouring pixel.
    // Callers whose window may be smaller than expected have to check the bounds first, as
    // wait_for_pixel does.
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel (" + std::to_string(x) + "," + std::to_string(y) + ") outside " +
                                std::to_string(width) + "x" + std::to_string(height) + " image");
    return pixels[static_cast<std::size_t>(y) * width + x];
}

// The part of r outside the image is cut off, not filled in: on an image 10 wide, x = 8 with width
// 5 gives x0 = 8 and x1 = 10, so the result is 2 wide. If r starts left of or above the image, the
// result's (0,0) is the image's own edge.
Image Image::crop(Rect r) const
{
    int x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    int x1 = std::clamp(r.x + r.width, 0, width), y1 = std::clamp(r.y + r.height, 0, height);
    Image out;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            out.pixels.push_back(pixels[static_cast<std::size_t>(y) * width + x]);
    return out;
}

bool Image::save_png(const std::filesystem::path& path) const
{
    std::string raw; // filter byte 0 + RGB per row
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            Rgb p = pixels[static_cast<std::size_t>(y) * width + x];
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
        }
    }
    // The zlib header: deflate with a 32 KB window, and check bits that make 0x7801 a multiple of
    // 31.
    std::string z = {'\x78', '\x01'};
    std::size_t pos = 0;
    // The body runs at least once, because a deflate stream needs a block marked as final even
    // when there are no bytes to store.
    do {
        // A stored block holds its length in 16 bits, so 65535 bytes is the most it can take. With
        // 70000 bytes of rows the first block takes 65535 and is not final, and the second takes
        // the remaining 4465 and is. The length is followed by its complement, both low byte
        // first.
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed rows, which ends a zlib stream. The bytes must be read as
    // unsigned, or values above 127 would be subtracted. Unlike the block lengths it is stored
    // high byte first.
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, (b << 16) | a);

    std::string ihdr;
    put_be32(ihdr, static_cast<std::uint32_t>(width));
    put_be32(ihdr, static_cast<std::uint32_t>(height));
    ihdr += std::string{8, 2, 0, 0, 0}; // 8-bit RGB, deflate, no filter method, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    png_chunk(png, "IHDR", ihdr);
    png_chunk(png, "IDAT", z);
    png_chunk(png, "IEND", "");
    std::ofstream out(path, std::ios::binary);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

::testing::AssertionResult all_pixels(const Image& img, int x0, int y0, int x1, int y1, Rgb rgb)
{
    // Both corners are inclusive, so x1 may be at most width - 1: the whole of a 1280 wide image
    // is 0..1279. A rectangle that is empty or reaches outside is a failure, so a wrong coordinate
    // cannot pass by comparing nothing.
    if (x0 > x1 || y0 > y1 || x0 < 0 || y0 < 0 || x1 >= img.width || y1 >= img.height)
        return ::testing::AssertionFailure() << "rectangle x " << x0 << ".." << x1 << ", y " << y0 << ".." << y1
                                             << " is not inside the " << img.width << "x" << img.height << " image";
    long differ = 0;
    int fx = -1, fy = -1;
    Rgb first = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            Rgb p = img.pixels[static_cast<std::size_t>(y) * img.width + x];
            if (p != rgb) {
                // The first difference in reading order is kept for the message, while the loop
                // carries on to count all of them.
                if (differ++ == 0)
                    fx = x, fy = y, first = p;
            }
        }
    if (differ == 0)
        return ::testing::AssertionSuccess();
    long total = static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1);
    return ::testing::AssertionFailure() << "pixel (" << fx << "," << fy << ") is " << rgb_hex(first) << ", expected "
                                         << rgb_hex(rgb) << " (" << differ << " of " << total << " pixels in x " << x0
                                         << ".." << x1 << ", y " << y0 << ".." << y1 << " differ)";
}

// =======================================================================================
// XServer

XServer::XServer()
{
    start();
}

XServer::XServer(const ScreenSetup& setup) : setup_(setup)
{
    start();
    if (setup_.window_manager)
        start_window_manager();
}

// Started by the first test that asks for it and ended when the process exits. Programs run one
// after another share its keyboard and focus, so each has to leave no key held down.
XServer& XServer::shared()
{
    static XServer server;
    return server;
}

// Tries the displays :90 to :189 in turn. A server that ends, or does not report itself ready
// within 10 s, is reaped, its log is kept for the final message, and the next number is tried. On
// return pid_, name_ and dpy_ are all set.
void XServer::start()
{
    std::string xvfb = find_in_path("Xvfb");
    if (xvfb.empty())
        throw std::runtime_error("Xvfb not found in PATH");
    std::string last_log;
    pid_t parent = ::getpid();
    for (int n = 90; n < 190; ++n) {
        if (display_in_use(n))
            continue;
        std::string name = ":" + std::to_string(n);
        log_ = std::filesystem::temp_directory_path() /
               ("morvat-e2e-xvfb-" + std::to_string(parent) + "-" + std::to_string(n) + ".log");
        int fds[2];
        // Close-on-exec keeps the pipe out of other programs started from here. A stray copy of
        // the write end would hold the pipe open, and the loop below would not see end of file
        // when Xvfb exits.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe2 failed");
        std::string log = log_.string();
        const std::string screen = std::to_string(setup_.width) + "x" + std::to_string(setup_.height) + "x24";
        // The server reports on descriptor 3, which the child sets up below. "-noreset" keeps it
        // from resetting when its last client leaves, and "-br" gives a black root window.
        const char* argv[] = {xvfb.c_str(), name.c_str(), "-screen",    "0", screen.c_str(), "-nolisten", "tcp",
                              "-noreset",   "-br",        "-displayfd", "3", nullptr};
        pid_t pid = ::fork();
        if (pid < 0)
            throw std::runtime_error("fork failed");
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM); // no stray server if the tests die
            // The parent may have died before prctl took effect, in which case the death signal
            // would not come. A changed parent pid shows that, and the child leaves.
            if (::getppid() != parent)
                ::_exit(127);
            int logfd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int devnull = ::open("/dev/null", O_RDONLY);
            if (devnull >= 0)
                ::dup2(devnull, 0);
            if (logfd >= 0)
                ::dup2(logfd, 1), ::dup2(logfd, 2);
            // dup2 onto the same descriptor does nothing and would leave close-on-exec set, so the
            // flag is cleared by hand. In the other case the copy made by dup2 does not carry the
            // flag.
            if (fds[1] == 3)
                ::fcntl(3, F_SETFD, 0);
            else
                ::dup2(fds[1], 3);
            ::setpgid(0, 0); // keys typed at the terminal (^C) go to the tests only
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Xvfb writes the display number to fd 3 once it accepts connections, or exits
        // (e.g. the display was taken meanwhile).
        std::string got;
        auto started = Clock::now();
        while (elapsed_ms(started) < 10000) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[32];
            ssize_t r = ::read(fds[0], buf, sizeof buf);
            // End of file means that Xvfb has exited, so there is no point in waiting out the 10
            // s.
            if (r <= 0)
                break;
            got.append(buf, static_cast<std::size_t>(r));
            if (got.find('\n') != std::string::npos)
                break;
        }
        ::close(fds[0]);
        // The newline ends the number, so without it the server is not ready, even if some digits
        // came. The child has not been waited for yet, so its pid still belongs to it and the kill
        // cannot reach another process, even if it has already exited.
        if (got.find('\n') == std::string::npos) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            last_log = read_file(log_);
            std::filesystem::remove(log_);
            continue;
        }
        pid_ = pid;
        name_ = name;
        // Installed before the first connection, so that no request runs under Xlib's default
        // handler.
        XSetErrorHandler(record_x_error);
        auto deadline = Clock::now() + 5s;
        while (!(dpy_ = XOpenDisplay(name_.c_str())) && Clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        if (!dpy_) {
            last_log = read_file(log_);
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            throw std::runtime_error("cannot connect to Xvfb on " + name_ + "\n" + last_log);
        }
        int ev, err, major, minor;
        if (!XTestQueryExtension(dpy_, &ev, &err, &major, &minor))
            throw std::runtime_error("Xvfb on " + name_ + " has no XTEST extension");
        return;
    }
    throw std::runtime_error("could not start Xvfb on any display :90..:189; last log:\n" + last_log);
}

void XServer::start_window_manager()
{
    std::string openbox = find_in_path("openbox");
    if (openbox.empty())
        throw std::runtime_error("openbox not found in PATH");
    window_manager_log_ = std::filesystem::path(log_).replace_extension(".openbox.log");
    // Everything the child needs is prepared before fork: the parent may have threads.
    std::vector<std::string> env_s;
    // The child gets a copy of this process's environment with DISPLAY replaced. Dropping the old
    // entry first leaves a single one, so it cannot matter which of two a program would read.
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("DISPLAY="))
            env_s.emplace_back(*e);
    env_s.push_back("DISPLAY=" + name_);
    std::vector<char*> envp;
    for (auto& e : env_s)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* argv[] = {openbox.c_str(), "--sm-disable", nullptr};
    std::string log = window_manager_log_.string();
    pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        int logfd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            ::dup2(devnull, 0);
        if (logfd >= 0)
            ::dup2(logfd, 1), ::dup2(logfd, 2);
        ::setpgid(0, 0);
        ::execve(argv[0], const_cast<char* const*>(argv), envp.data());
        ::_exit(127);
    }
    window_manager_pid_ = pid;
    // A window manager that has taken over names its check window on the root window.
    Atom check = XInternAtom(dpy_, "_NET_SUPPORTING_WM_CHECK", False);
    auto started = Clock::now();
    while (elapsed_ms(started) < 10000) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        XSync(dpy_, False);
        if (XGetWindowProperty(dpy_, DefaultRootWindow(dpy_), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                               &data) == Success &&
            data) {
            XFree(data);
            if (n == 1) {
                wait_until_window_manager_maps_windows();
                return;
            }
        }
        // waitpid has now reaped the process, so its pid may be given to another. Setting the
        // field to -1 keeps the destructor from signalling it.
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            window_manager_pid_ = -1;
            throw std::runtime_error("openbox ended at start:\n" + read_file(window_manager_log_));
        }
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("openbox did not take over the screen in 10 s:\n" + read_file(window_manager_log_));
}

// openbox names its check window on the root before it handles map requests, and a window
// whose map request comes in between is never mapped: SDL then waits for its MapNotify
// forever, and the game never shows a window. The window manager is ready once it has mapped
// a window of ours. An unanswered request is made again, as one made too early is lost (under
// load the first one always was).
void XServer::wait_until_window_manager_maps_windows()
{
    // The window exists but is not shown until the window manager acts on a map request. Selecting
    // structure events beforehand is what makes the MapNotify reach this connection.
    const Window probe = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 16, 16, 0, 0, 0);
    XSelectInput(dpy_, probe, StructureNotifyMask);
    const auto started = Clock::now();
    long long asked_at = -1;
    XEvent event;
    bool mapped = false;
    while (!mapped && elapsed_ms(started) < 30000) {
        // The -1 makes the first pass ask at once; later passes ask again when 100 ms have gone by
        // without an answer.
        if (asked_at < 0 || elapsed_ms(started) - asked_at >= 100) {
            XMapWindow(dpy_, probe);
            asked_at = elapsed_ms(started);
        }
        XSync(dpy_, False);
        mapped = XCheckTypedWindowEvent(dpy_, probe, MapNotify, &event);
        if (!mapped)
            std::this_thread::sleep_for(10ms);
    }
    XDestroyWindow(dpy_, probe);
    XSync(dpy_, False);
    // Takes the probe's remaining events, such as its DestroyNotify, off the queue, since nothing
    // else here reads them. This and the destruction come before the throw, so they happen on
    // failure too.
    while (XCheckWindowEvent(dpy_, probe, StructureNotifyMask, &event)) {
    }
    if (!mapped)
        throw std::runtime_error("openbox mapped no window in 30 s:\n" + read_file(window_manager_log_));
}

namespace {

// Asks a child of ours to end (SIGTERM), and kills it if it has not ended within 2 s.
void end_child(pid_t pid)
{
    ::kill(pid, SIGTERM);
    const auto asked = Clock::now();
    // Zero means still running. The child's pid, or -1 when there is no such child to wait for,
    // ends the loop, so it cannot hang on a process that was already reaped.
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (elapsed_ms(asked) > 2000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(5ms);
    }
}

} // namespace

// The window manager goes first, while its display is still up, then the held keys and the
// connection, and the server last. After kill_server the pointer is null and the pid is -1, so
// those steps are passed over and the log file is still removed.
XServer::~XServer()
{
    if (window_manager_pid_ > 0) {
        end_child(window_manager_pid_);
        // The overload with an error code does not throw when the file cannot be removed, which
        // matters in a destructor.
        std::error_code ec;
        std::filesystem::remove(window_manager_log_, ec);
    }
    if (dpy_) {
        release_all();
        XCloseDisplay(dpy_);
    }
    if (pid_ > 0) {
        end_child(pid_);
    }
    std::error_code ec;
    std::filesystem::remove(log_, ec);
}

Image XServer::screenshot() const
{
    Screen* s = DefaultScreenOfDisplay(dpy_);
    return screenshot(Rect{0, 0, WidthOfScreen(s), HeightOfScreen(s)});
}

// The rectangle is cut to the screen first, because XGetImage refuses one that reaches outside it.
// A rectangle wholly outside gives an empty image. For one starting at x = -5, column 0 of the
// result is column 0 of the screen.
Image XServer::screenshot(Rect r) const
{
    Screen* s = DefaultScreenOfDisplay(dpy_);
    int x0 = std::clamp(r.x, 0, WidthOfScreen(s)), y0 = std::clamp(r.y, 0, HeightOfScreen(s));
    int x1 = std::clamp(r.x + r.width, 0, WidthOfScreen(s));
    int y1 = std::clamp(r.y + r.height, 0, HeightOfScreen(s));
    Image img;
    if (x1 <= x0 || y1 <= y0)
        return img;
    // Reads the root window, so the picture is what the screen shows, including any other window
    // that covers the area.
    XImage* xi = XGetImage(dpy_, DefaultRootWindow(dpy_), x0, y0, static_cast<unsigned>(x1 - x0),
                           static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!xi)
        throw std::runtime_error("XGetImage failed");
    img.width = xi->width;
    img.height = xi->height;
    img.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
    // With this layout each pixel is already 0xRRGGBB below an unused top byte, and a row can be
    // copied with one mask per pixel. Other layouts take the slower path through XGetPixel.
    bool fast = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && xi->red_mask == 0xFF0000 &&
                xi->green_mask == 0xFF00 && xi->blue_mask == 0xFF;
    // Counts the zero bits below a channel's mask, so 0xFF0000 gives 16. The test for a zero mask
    // keeps the loop from running forever.
    auto shift_of = [](unsigned long mask) {
        int sh = 0;
        while (mask && !(mask & 1))
            mask >>= 1, ++sh;
        return sh;
    };
    int rs = shift_of(xi->red_mask), gs = shift_of(xi->green_mask), bs = shift_of(xi->blue_mask);
    for (int y = 0; y < img.height; ++y) {
        Rgb* dst = &img.pixels[static_cast<std::size_t>(y) * img.width];
        if (fast) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(xi->data + y * xi->bytes_per_line);
            for (int x = 0; x < img.width; ++x)
                dst[x] = row[x] & 0xFFFFFFu;
        } else {
            for (int x = 0; x < img.width; ++x) {
                unsigned long p = XGetPixel(xi, x, y);
                dst[x] =
                    static_cast<Rgb>((((p & xi->red_mask) >> rs) & 0xFF) << 16 |
                                     (((p & xi->green_mask) >> gs) & 0xFF) << 8 | (((p & xi->blue_mask) >> bs) & 0xFF));
            }
        }
    }
    XDestroyImage(xi);
    return img;
}

Window XServer::find_window(const std::string& title, pid_t pid) const
{
    std::vector<Window> found;
    find_windows(dpy_, DefaultRootWindow(dpy_), title, pid, 0, found);
    // Matches were listed bottom to top and parents before children, so going backwards prefers
    // the topmost, innermost one. window_rect passes over those not on the screen.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        if (window_rect(*it))
            return *it;
    return 0;
}

std::optional<Rect> XServer::window_rect(Window w) const
{
    if (!w)
        return std::nullopt;
    XWindowAttributes a{};
    Window child = 0;
    int x = 0, y = 0;
    // The window can vanish between the two requests, so both are made under one error check. The
    // translation to root coordinates is needed because the attributes give a position relative to
    // the parent, which may be a window manager's frame.
    bool ok = without_x_error(dpy_, [&] {
        if (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable)
            XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    });
    if (!ok || a.map_state != IsViewable)
        return std::nullopt;
    return Rect{x, y, a.width, a.height};
}

// False when the window has gone or is not viewable, as the server answers both with an error.
// GameProcess::focus takes that as a reason to look the window up again.
bool XServer::focus(Window w) const
{
    return without_x_error(dpy_, [&] { XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime); });
}

Window XServer::focused_window() const
{
    Window w = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &w, &revert);
    return w;
}

// XTEST acts as the keyboard itself, so the key goes to whichever window has the focus;
// GameProcess::press sets that first. The key code is noted in held_ so that release_all can lift
// it if the test stops halfway.
void XServer::press(KeySym keysym)
{
    KeyCode kc = XKeysymToKeycode(dpy_, keysym);
    if (!kc)
        throw std::runtime_error("no keycode for keysym 0x" + std::to_string(keysym));
    XTestFakeKeyEvent(dpy_, kc, True, CurrentTime);
    XSync(dpy_, False);
    held_.insert(kc);
}

void XServer::release(KeySym keysym)
{
    KeyCode kc = XKeysymToKeycode(dpy_, keysym);
    if (!kc)
        throw std::runtime_error("no keycode for keysym 0x" + std::to_string(keysym));
    XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
    XSync(dpy_, False);
    held_.erase(kc);
}

void XServer::move_pointer(int x, int y)
{
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XSync(dpy_, False);
}

// Acts where the pointer is, so move it first. Buttons are not noted in held_, so each press needs
// its own release_button.
void XServer::press_button()
{
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XSync(dpy_, False);
}

void XServer::release_button()
{
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    XSync(dpy_, False);
}

void XServer::release_all()
{
    if (!dpy_)
        return; // the server was killed
    for (KeyCode kc : held_)
        XTestFakeKeyEvent(dpy_, kc, False, CurrentTime);
    held_.clear();
    XSync(dpy_, False);
}

// Sends the message a window manager sends when the close button is clicked. It is a request: the
// program gets to end in its own way, unlike with XDestroyWindow or XKillClient.
void XServer::request_close(Window w) const
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
}

void XServer::kill_server()
{
    held_.clear();
    // The connection is dropped, not closed: XCloseDisplay talks to the server, and Xlib ends the
    // whole process when it finds the connection broken. The null pointer makes release_all and
    // the destructor skip their X calls.
    dpy_ = nullptr;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::vector<std::string> XServer::x_errors() const
{
    std::lock_guard<std::mutex> lock(g_error_mu);
    return g_errors;
}

// =======================================================================================
// TempDir

TempDir::TempDir(const std::string& prefix)
{
    // mkdtemp writes the chosen name over the X's, so it needs a buffer it can change, and tmpl
    // holds the real path afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed for " + tmpl);
    path_ = tmpl;
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::move(other.path_))
{
    // An empty path marks an object that owns no directory. Without the clearing, the destructor
    // of the moved-from object could remove the directory its new owner is using.
    other.path_.clear();
}

TempDir::~TempDir()
{
    if (path_.empty())
        return;
    // A GameProcess declared after its TempDir is destroyed first, so its screenshot and output
    // are already in here, and a sanitizer report it raised counts as a failure in time to keep
    // the directory.
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "[harness] test failed: kept %s\n", path_.c_str());
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& content) const
{
    std::filesystem::path p = path_ / name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::optional<std::string> TempDir::read(const std::string& name) const
{
    std::ifstream in(path_ / name, std::ios::binary);
    // A file that cannot be opened gives nullopt and an empty file gives an empty string, so tests
    // can tell "not written" from "written empty". read_file gives an empty string for both.
    if (!in)
        return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string read_file(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The condition is tested before the clock, so it gets at least one try even with a timeout of
// zero.
bool wait_for_state(const std::function<bool()>& ready, Ms timeout)
{
    const auto started = Clock::now();
    while (!ready()) {
        if (elapsed_ms(started) >= timeout.count())
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Looks for both the socket and the lock file, in a range well above the one XServer::start uses.
// Nothing reserves the number that is returned.
std::string display_nobody_serves()
{
    for (int n = 400; n < 1000; ++n) {
        const std::string id = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + id) && !std::filesystem::exists("/tmp/.X" + id + "-lock"))
            return ":" + id;
    }
    throw std::runtime_error("every display from :400 to :999 seems to be in use");
}

TempDir make_game_dir(const std::map<std::string, std::string>& files)
{
    TempDir dir;
    // The font directory is linked, not copied. When the TempDir is removed the link goes and the
    // directory it points to stays.
    std::filesystem::create_directory_symlink(std::filesystem::path(MORVAT_SOURCE_DIR) / "font", dir.path() / "font");
    for (const auto& [name, content] : files)
        dir.write(name, content);
    return dir;
}

std::string sanitizer_report(const std::string& output)
{
    std::size_t start = std::string::npos;
    for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        start = std::min(start, output.find(marker));
    if (start == std::string::npos)
        return {};
    start = output.rfind('\n', start);
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t end = start;
    // Moves on one newline at a time, so the report ends before the fortieth one, or with the
    // output if there are fewer. Starting at end + 1 is what steps past the newline just found.
    for (int lines = 0; lines < 40 && end != std::string::npos; ++lines)
        end = output.find('\n', end + 1);
    return output.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// =======================================================================================
// GameProcess

GameProcess::GameProcess(const std::filesystem::path& workdir, std::vector<std::string> args, std::string program,
                         XServer& server)
    : GameProcess(workdir, std::move(args), std::move(program), kWindowTitle, server)
{
}

GameProcess::GameProcess(const std::filesystem::path& workdir, std::vector<std::string> args, std::string program,
                         std::string window_title, XServer& server)
    : server_(server), workdir_(workdir), argv0_(program), window_title_(std::move(window_title))
{
    // Everything the child needs is prepared before fork: the parent has threads.
    std::vector<std::string> argv_s{program};
    // argv holds pointers into these strings, so the list has to be complete before the pointers
    // are taken. program is both argv[0] and the path to run; execve does not search PATH, and a
    // relative path would be resolved after the chdir.
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e) {
        std::string_view v(*e);
        // These are left out so that the values added below are the only ones, and so that SDL
        // cannot choose the Wayland session the tests were started from.
        if (v.starts_with("DISPLAY=") || v.starts_with("WAYLAND_DISPLAY=") || v.starts_with("SDL_VIDEODRIVER=") ||
            v.starts_with("XDG_CONFIG_HOME="))
            continue;
        env_s.emplace_back(v);
    }
    env_s.push_back("DISPLAY=" + server_.display_name());
    env_s.push_back("SDL_VIDEODRIVER=x11");
    // The sound goes to SDL's silent driver unless the test asks for another (its own
    // SDL_AUDIODRIVER, such as "disk"): a machine without a sound card would say so in every test.
    if (std::getenv("SDL_AUDIODRIVER") == nullptr)
        env_s.push_back("SDL_AUDIODRIVER=dummy");
    // The player's own keys file never plays a part: a test that wants one writes it here.
    env_s.push_back("XDG_CONFIG_HOME=" + (std::filesystem::absolute(workdir_) / "config").string());
    std::vector<char*> envp;
    for (auto& e : env_s)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string dir = workdir_.string();
    termios tio{};
    ::cfmakeraw(&tio); // no "\n" -> "\r\n", no echo
    ::cfsetspeed(&tio, B38400);
    winsize ws{};
    ws.ws_row = 50;
    ws.ws_col = 200;
    pid_t parent = ::getpid();
    // The child's standard input, output and error all become this terminal, so everything it
    // prints arrives at master_fd_, including the harness's own messages from a failed chdir or
    // exec.
    pid_ = ::forkpty(&master_fd_, nullptr, &tio, &ws);
    if (pid_ < 0)
        throw std::runtime_error(std::string("forkpty failed: ") + std::strerror(errno));
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        if (::chdir(dir.c_str()) != 0) {
            const char msg[] = "harness: chdir to the working directory failed\n";
            (void)!::write(2, msg, sizeof msg - 1);
            ::_exit(127);
        }
        ::execve(argv[0], argv.data(), envp.data());
        const char msg[] = "harness: exec failed\n";
        (void)!::write(2, msg, sizeof msg - 1);
        ::_exit(127);
    }
    ::fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
    // With this copy open the master side does not report a hang-up when the program closes its
    // terminal. The reader therefore stops through exited_ or stop_reader_.
    if (const char* slave_name = ::ptsname(master_fd_))
        slave_keep_fd_ = ::open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Started last, since the thread uses master_fd_ at once and a fork before it has one thread
    // fewer to worry about.
    reader_ = std::thread([this] { reader_loop(); });
}

GameProcess::~GameProcess()
{
    try {
        // The evidence is gathered before the kill, while the window can still be on the screen.
        // The catch is needed because a screenshot can throw, and an exception must not leave a
        // destructor.
        if (::testing::Test::HasFailure() && !workdir_.empty()) {
            if (running()) {
                Image img;
                if (auto r = server_.window_rect(window_))
                    img = server_.screenshot(*r);
                else
                    img = server_.screenshot();
                img.save_png(workdir_ / "failure-screenshot.png");
            }
            std::ofstream(workdir_ / "failure-output.txt") << output();
        }
    } catch (...) {
    }
    // The X server may outlive this program, and a key left down would be held for the next one.
    server_.release_all();
    kill();
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_reader_ = true;
    }
    // The reader polls master_fd_, so it has to end before the descriptor is closed; a closed
    // number could be handed out again for something else.
    if (reader_.joinable())
        reader_.join();
    if (master_fd_ >= 0)
        ::close(master_fd_);
    if (slave_keep_fd_ >= 0)
        ::close(slave_keep_fd_);
    const std::string report = sanitizer_report(output());
    if (!report.empty())
        ADD_FAILURE() << argv0_ << " printed a sanitizer report:\n" << report;
}

void GameProcess::reader_loop()
{
    char buf[4096];
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (stop_reader_)
                break;
        }
        pollfd p{master_fd_, POLLIN, 0};
        int pr = ::poll(&p, 1, 50);
        if (pr < 0 && errno != EINTR)
            break;
        // Looked at only when a poll found nothing to read, so what the program wrote before it
        // ended is taken in first. The 50 ms limit on the poll is what lets the loop notice both
        // flags.
        if (pr == 0 && exited_)
            break; // the program has ended and everything was read
        if (pr <= 0)
            continue;
        ssize_t n = ::read(master_fd_, buf, sizeof buf);
        if (n > 0) {
            std::lock_guard<std::mutex> lock(mu_);
            raw_.append(buf, static_cast<std::size_t>(n));
            cv_.notify_all();
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        break; // EIO: every copy of the terminal's other side is closed
    }
    std::lock_guard<std::mutex> lock(mu_);
    // Reached by each way out of the loop. It wakes waiters, so wait_for_output fails at once
    // instead of sitting out its timeout when no more can come.
    reader_done_ = true;
    cv_.notify_all();
}

// The caller must hold mu_. Turns "a\r\nb" into "a\nb" and keeps a lone '\r'. A '\r' at the very
// end stays until its '\n' arrives and takes its place, so "ab\r" and "ab\r\n" both come out 3
// long and an earlier mark remains valid.
std::string GameProcess::normalised_locked() const
{
    std::string out;
    out.reserve(raw_.size());
    for (std::size_t i = 0; i < raw_.size(); ++i)
        if (!(raw_[i] == '\r' && i + 1 < raw_.size() && raw_[i + 1] == '\n'))
            out.push_back(raw_[i]);
    return out;
}

std::string GameProcess::output() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return normalised_locked();
}

std::size_t GameProcess::mark() const
{
    return output().size();
}

::testing::AssertionResult GameProcess::wait_for_output(std::string_view needle, Ms timeout, std::size_t from) const
{
    auto started = Clock::now();
    std::unique_lock<std::mutex> lock(mu_);
    for (;;) {
        // The whole output is searched again after each wake-up, because a needle may arrive split
        // over two reads. The search comes before the deadline test, so text that came at the last
        // moment still counts.
        std::string out = normalised_locked();
        if (from <= out.size() && out.find(needle, from) != std::string::npos)
            return ::testing::AssertionSuccess();
        if (Clock::now() >= started + timeout || reader_done_)
            return ::testing::AssertionFailure()
                   << "no \"" << needle << "\" in the output after " << elapsed_ms(started) << " ms"
                   << (reader_done_ ? " (output closed)" : "") << "; output" << (from ? " after the mark" : "") << ":\n"
                   << (from <= out.size() ? out.substr(from) : std::string());
        cv_.wait_until(lock, started + timeout);
    }
}

bool GameProcess::running()
{
    // waitpid reports a child's end once, and afterwards the pid may belong to another process.
    // The remembered status therefore has to be checked first.
    if (status_)
        return false;
    int st = 0;
    pid_t r = ::waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
        status_ = decode_status(st);
        exited_ = true;
        return false;
    }
    return r == 0;
}

std::optional<int> GameProcess::wait_for_exit(Ms timeout)
{
    auto deadline = Clock::now() + timeout;
    while (running()) {
        // On timeout the program is left running, and nullopt tells this apart from an exit
        // status.
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(5ms);
    }
    // Let the reader drain what the process wrote before it ended.
    std::unique_lock<std::mutex> lock(mu_);
    cv_.wait_for(lock, 1s, [this] { return reader_done_; });
    return status_;
}

void GameProcess::kill()
{
    // running() reaps a program that has already ended, so its true status is kept and no signal
    // goes to a pid that is no longer ours. Otherwise the status becomes 137.
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    int st = 0;
    if (::waitpid(pid_, &st, 0) == pid_)
        status_ = decode_status(st);
    exited_ = true;
}

Window GameProcess::window(Ms timeout)
{
    // The remembered window is used while it is still viewable. SDL may replace its first window,
    // and then the new one is looked up from scratch.
    if (window_ && server_.window_rect(window_))
        return window_;
    window_ = 0;
    auto started = Clock::now();
    for (;;) {
        if (Window w = server_.find_window(window_title_, pid_))
            return window_ = w;
        if (!running())
            throw std::runtime_error("the game ended (status " + std::to_string(status_.value_or(-1)) +
                                     ") without a window titled \"" + window_title_ + "\"; output:\n" + output());
        if (elapsed_ms(started) >= timeout.count())
            throw std::runtime_error("no viewable window titled \"" + std::string(window_title_) + "\" after " +
                                     std::to_string(timeout.count()) + " ms; output:\n" + output());
        std::this_thread::sleep_for(10ms);
    }
}

std::string GameProcess::title()
{
    return window_title(server_.display(), window());
}

bool GameProcess::wait_for_title(const std::string& wanted, Ms timeout)
{
    return wait_for_state([&] { return title() == wanted; }, timeout);
}

Rect GameProcess::window_rect(Ms timeout)
{
    auto started = Clock::now();
    for (;;) {
        Window w = window(timeout);
        // The window may go between the lookup and this question, in which case the loop finds its
        // successor.
        if (auto r = server_.window_rect(w))
            return *r;
        if (elapsed_ms(started) >= timeout.count())
            throw std::runtime_error("the game's window keeps vanishing");
    }
}

void GameProcess::focus()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        // A game that has ended has no window; keys still go to the server (a release
        // after the press that ended the game must not fail).
        if (!running())
            return;
        Window w = 0;
        try {
            w = window();
        } catch (const std::runtime_error&) {
            // window() throws both when the program has ended and when no window turned up in
            // time. The first is fine here, as explained above; the second is passed on.
            if (!running())
                return;
            throw;
        }
        if (server_.focused_window() == w || server_.focus(w))
            return;
        std::this_thread::sleep_for(10ms); // gone or not yet viewable: look it up again
    }
    throw std::runtime_error("cannot focus the game's window");
}

void GameProcess::press(KeySym k)
{
    focus();
    server_.press(k);
}

void GameProcess::release(KeySym k)
{
    focus();
    server_.release(k);
}

// The key is down for at least 30 ms and up for another 30 ms before the call returns, so two taps
// of one key in a row remain two separate presses.
void GameProcess::tap(KeySym k)
{
    press(k);
    std::this_thread::sleep_for(30ms);
    release(k);
    std::this_thread::sleep_for(30ms);
}

void GameProcess::hold(KeySym k, Ms duration)
{
    press(k);
    std::this_thread::sleep_for(duration);
    release(k);
    std::this_thread::sleep_for(30ms);
}

void GameProcess::request_close()
{
    server_.request_close(window());
}

void GameProcess::mouse_press(int x, int y)
{
    focus();
    const Rect r = window_rect();
    // Positions are given relative to the window: with the window at (100, 50), x = 430 and y =
    // 300 put the pointer at (530, 350). The pointer moves before the button goes down, as the
    // press lands where the pointer is.
    server_.move_pointer(r.x + x, r.y + y);
    server_.press_button();
}

void GameProcess::mouse_move(int x, int y)
{
    const Rect r = window_rect();
    server_.move_pointer(r.x + x, r.y + y);
}

void GameProcess::mouse_release()
{
    server_.release_button();
}

void GameProcess::click(int x, int y)
{
    mouse_press(x, y);
    std::this_thread::sleep_for(30ms);
    mouse_release();
    std::this_thread::sleep_for(30ms);
}

Image GameProcess::screenshot()
{
    return server_.screenshot(window_rect());
}

bool GameProcess::wait_until(const std::function<bool(const Image&)>& pred, Ms timeout, Image* last)
{
    auto deadline = Clock::now() + timeout;
    for (;;) {
        Image img = screenshot();
        bool ok = pred(img);
        // The caller gets the very picture that pred judged, on success and on failure alike, so a
        // message built from it matches the verdict. The move has to come after pred has run.
        if (last)
            *last = std::move(img);
        if (ok)
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

::testing::AssertionResult GameProcess::wait_for_pixel(int x, int y, Rgb rgb, Ms timeout)
{
    auto started = Clock::now();
    Image last;
    // Image::pixel throws outside the picture, and a window may still be small when first seen.
    // Such a picture counts as "not yet" rather than ending the test.
    auto inside = [&](const Image& img) { return x >= 0 && y >= 0 && x < img.width && y < img.height; };
    if (wait_until([&](const Image& img) { return inside(img) && img.pixel(x, y) == rgb; }, timeout, &last))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "pixel (" << x << "," << y << ") ";
    if (inside(last))
        failure << "is " << rgb_hex(last.pixel(x, y));
    else
        failure << "is outside the " << last.width << "x" << last.height << " window";
    return failure << " after " << elapsed_ms(started) << " ms, expected " << rgb_hex(rgb);
}

::testing::AssertionResult GameProcess::enter_game(Ms timeout)
{
    auto deadline = Clock::now() + timeout;
    // Goes negative once the deadline has passed; wait_until then still takes one picture before
    // it gives up.
    auto left = [&] { return std::chrono::duration_cast<Ms>(deadline - Clock::now()); };
    // Only the window the renderer draws into shows anything but black: waiting for a
    // drawn pixel also waits out SDL's replacement of its first window.
    auto drawn = [](const Image& img) { return picture_checks::lit_pixels(view_of(img)) > 0; };
    window(timeout);
    if (!wait_until(drawn, left()))
        return ::testing::AssertionFailure() << "the game's window stayed black for " << timeout.count() << " ms";
    // A window manager still settling a new window (a fullscreen one above all) can take the
    // focus back between the harness's focus and its key, and the Enter goes elsewhere. Enter
    // does nothing in the game itself, so it is pressed again until the playfield's wall shows.
    for (;;) {
        tap(XK_Return);
        const Rect r = window_rect();
        // The spot is given for a 1280 x 720 window and scaled to the actual one: at 1920 x 1080
        // it becomes (645, 450). Each try lasts 3 s at most, which leaves time to press Enter
        // again, and the size is read anew each round because it may change.
        auto shown = wait_for_pixel(430 * r.width / 1280, 300 * r.height / 720, kWallGrey, std::min(left(), Ms(3000)));
        if (shown || left() <= Ms(0))
            return shown;
    }
}

std::string run_tool(const std::filesystem::path& dir, const std::string& program, const std::vector<std::string>& args)
{
    GameProcess tool(dir, args, program);
    const auto status = tool.wait_for_exit(60s);
    // EXPECT lets the function go on and return what was printed. A tool still running after 60 s
    // gives nullopt, which also differs from 0, and the destructor then kills it.
    EXPECT_EQ(status, 0) << program << " failed:\n" << tool.output();
    return tool.output();
}

} // namespace e2e
