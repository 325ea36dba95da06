// present_probe: a preloaded library (LD_PRELOAD) that watches a program's calls to
// SDL_RenderPresent without changing them. It writes to the file named by
// PRESENT_PROBE_LOG:
//   first_present_ms=T   wall time from PRESENT_PROBE_LAUNCH_US (microseconds since the
//                        epoch, taken by the launching shell just before the program starts)
//                        to the return of the program's first SDL_RenderPresent
//   presents=N           at exit: how many times SDL_RenderPresent was called
// Each call is passed straight on to SDL; the probe adds one clock read to the first call
// and one increment to every call.
#include <SDL.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <sys/time.h>

namespace {

using present_function = void (*)(SDL_Renderer*);

present_function real_present;
long present_count;

double now_us()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) * 1e6 + static_cast<double>(tv.tv_usec);
}

// Appends "name=value" with the given decimals.
void write_line(const char* name, int decimals, double value)
{
    const char* path = std::getenv("PRESENT_PROBE_LOG");
    if (path == nullptr) {
        return;
    }
    if (FILE* log = std::fopen(path, "a")) {
        std::fprintf(log, "%s=%.*f\n", name, decimals, value);
        std::fclose(log);
    }
}

struct exit_report {
    ~exit_report()
    {
        if (present_count > 0) {
            write_line("presents", 0, static_cast<double>(present_count));
        }
    }
} report_at_exit;

} // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    if (real_present == nullptr) {
        real_present = reinterpret_cast<present_function>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    }
    real_present(renderer);
    if (++present_count == 1) {
        const char* launch = std::getenv("PRESENT_PROBE_LAUNCH_US");
        if (launch != nullptr) {
            write_line("first_present_ms", 1, (now_us() - std::atof(launch)) / 1000.0);
        }
    }
}
