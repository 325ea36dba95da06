// bare_present: the floor under the game's frame cost. It opens the same window and the
// same renderer as the game and then only clears to black and presents, frames back to
// back, for a fixed time. Whatever the game's frame costs beyond this is the playfield,
// the panel, the caption and the square.
//
//   bare_present [-fullscreen] [-draw] [-seconds=S | -frames=N]
//
// -frames=N draws exactly N frames, whatever the time (for instruction counts). -draw also
// draws one thing of each kind the game draws (a filled and an outlined rectangle, a piece of
// a texture, a triangle) in every frame: the floor under drawing anything at all, which makes
// the GL driver compile its shaders.
// Prints one line: "frames=N seconds=T fps=F cpu_ms_per_frame=C vmhwm_kb=K renderer=NAME
// gl=GL_RENDERER", where C is the CPU time of all the process' threads (the GL driver
// renders in worker threads) over the frames, divided by their number. With BENCH_XSERVER_PID
// set, it adds "xserver_cpu_ms_per_frame=X": the X server's CPU time over the same frames. Last,
// "resident_kb=R llvm_kb=L heap_kb=H anonymous_kb=A files_kb=F": where its resident memory is
// at the end (the LLVM library's pages, the heap, other memory of its own, other files' pages).
// It pumps the event queue every frame, as every SDL program (and the game) must.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Peak resident set size of this process in kB, from /proc/self/status (0 if unknown).
long peak_resident_kb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kb = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kb;
}

// Where this process' resident memory is now, by /proc/self/smaps, in kB: the LLVM library's
// pages (the GL driver's shader compiler), the heap, other memory without a file, other files.
void print_resident_split()
{
    FILE* smaps = std::fopen("/proc/self/smaps", "r");
    if (smaps == nullptr) {
        return;
    }
    long total = 0, llvm = 0, heap = 0, anonymous = 0, files = 0;
    char line[512];
    char name[400] = "";
    while (std::fgets(line, sizeof line, smaps) != nullptr) {
        unsigned long start = 0, end = 0;
        char path[400] = "";
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %399s", &start, &end, path) >= 2) {
            std::snprintf(name, sizeof name, "%s", path); // a mapping's first line
            continue;
        }
        long kb = 0;
        if (std::sscanf(line, "Rss: %ld kB", &kb) != 1) {
            continue;
        }
        total += kb;
        if (std::strstr(name, "libLLVM") != nullptr) {
            llvm += kb;
        } else if (std::strcmp(name, "[heap]") == 0) {
            heap += kb;
        } else if (name[0] != '/') {
            anonymous += kb;
        } else {
            files += kb;
        }
    }
    std::fclose(smaps);
    std::printf("resident_kb=%ld llvm_kb=%ld heap_kb=%ld anonymous_kb=%ld files_kb=%ld\n", total, llvm, heap, anonymous,
                files);
}

// User and system CPU time of all threads of this process, in milliseconds.
double process_cpu_ms()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// User and system CPU time of another process, from /proc/PID/stat (-1 if unreadable).
double other_process_cpu_ms(const char* pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* stat = std::fopen(path, "r");
    if (stat == nullptr) {
        return -1;
    }
    unsigned long user_ticks = 0;
    unsigned long system_ticks = 0;
    // Fields 14 and 15, after the command name in parentheses.
    const int read = std::fscanf(stat, "%*d (%*[^)]) %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user_ticks,
                                 &system_ticks);
    std::fclose(stat);
    return read == 2 ? (user_ticks + system_ticks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK)) : -1;
}

// A filled and an outlined rectangle, a texture copied, a triangle: the game's kinds of drawing.
void draw_one_of_each(SDL_Renderer* renderer, SDL_Texture* texture)
{
    SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
    const SDL_Rect filled{10, 10, 32, 32};
    SDL_RenderFillRect(renderer, &filled);
    const SDL_Rect outlined{50, 10, 32, 32};
    SDL_RenderDrawRect(renderer, &outlined);
    const SDL_Rect copied{90, 10, 32, 32};
    SDL_RenderCopy(renderer, texture, nullptr, &copied);
    const SDL_Color white{255, 255, 255, 255};
    const SDL_Vertex triangle[3] = {{{130, 10}, white, {0, 0}}, {{162, 42}, white, {0, 0}}, {{130, 42}, white, {0, 0}}};
    SDL_RenderGeometry(renderer, nullptr, triangle, 3, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    int width = 1280;
    int height = 720;
    Uint32 flags = 0;
    double seconds = 5.0;
    long frame_limit = -1;
    bool draw = false;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-fullscreen") == 0) {
            width = 1920;
            height = 1080;
            flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
        } else if (std::strncmp(argv[i], "-seconds=", 9) == 0) {
            seconds = std::atof(argv[i] + 9);
        } else if (std::strncmp(argv[i], "-frames=", 8) == 0) {
            frame_limit = std::atol(argv[i] + 8);
        } else if (std::strcmp(argv[i], "-draw") == 0) {
            draw = true;
        } else {
            std::fprintf(stderr, "usage: bare_present [-fullscreen] [-draw] [-seconds=S | -frames=N]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("SDL bare present", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) {
        std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // The OpenGL renderer leaves its context current: ask it which driver draws.
    const char* gl_name = "-";
    using get_string_function = const unsigned char* (*)(unsigned int);
    if (std::strcmp(info.name, "opengl") == 0) {
        if (auto get_string = reinterpret_cast<get_string_function>(SDL_GL_GetProcAddress("glGetString"))) {
            constexpr unsigned int gl_renderer = 0x1F01;
            if (const unsigned char* name = get_string(gl_renderer)) {
                gl_name = reinterpret_cast<const char*>(name);
            }
        }
    }

    SDL_Texture* texture = nullptr;
    if (draw) {
        SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        if (white != nullptr) {
            SDL_FillRect(white, nullptr, 0xFFFFFFFF);
            texture = SDL_CreateTextureFromSurface(renderer, white);
            SDL_FreeSurface(white);
        }
    }

    using clock = std::chrono::steady_clock;
    const char* xserver_pid = std::getenv("BENCH_XSERVER_PID");
    const double xserver_start = xserver_pid != nullptr ? other_process_cpu_ms(xserver_pid) : -1;
    const double cpu_start = process_cpu_ms();
    const auto start = clock::now();
    const auto end = start + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(seconds));
    long frames = 0;
    auto now = start;
    bool quit = false;
    while ((frame_limit < 0 ? now < end : frames < frame_limit) && !quit) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (draw) {
            draw_one_of_each(renderer, texture);
        }
        SDL_RenderPresent(renderer);
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
        frames++;
        now = clock::now();
    }
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const double cpu_ms = process_cpu_ms() - cpu_start;
    const double xserver_end = xserver_pid != nullptr ? other_process_cpu_ms(xserver_pid) : -1;
    std::printf("frames=%ld seconds=%.3f fps=%.1f cpu_ms_per_frame=%.3f vmhwm_kb=%ld renderer=%s gl=%s\n", frames,
                elapsed, elapsed > 0 ? frames / elapsed : 0.0, frames > 0 ? cpu_ms / frames : 0.0, peak_resident_kb(),
                info.name, gl_name);
    if (xserver_start >= 0 && xserver_end >= 0 && frames > 0) {
        std::printf("xserver_cpu_ms_per_frame=%.3f\n", (xserver_end - xserver_start) / frames);
    }
    print_resident_split();
    std::fflush(stdout);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
