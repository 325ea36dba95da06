// Pictures of a game at a position of its move log, drawn by the game's own drawing code.
#include "studio/position_picture.h"

#include "draw/draw.h"
#include "game/game.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_file(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string program_directory(const char* program)
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    std::string path = length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string(program);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

const char* find_font_image(const char* program)
{
    static std::string found;
    const std::string candidates[] = {
        font_image_path,
        program_directory(program) + "/../share/morvat-quob/" + font_image_in_directory,
        std::string(MORVAT_SOURCE_DIR) + "/" + font_image_in_directory,
    };
    for (const std::string& candidate : candidates) {
        if (is_file(candidate)) {
            found = candidate;
            return found.c_str();
        }
    }
    return nullptr;
}

int32_t set_up_position_pictures(const char* font_path)
{
    compute_playfield_layout();
    // The tools keep stdout for their own lines: the font's loading lines go to stderr. A block
    // spawned onto the stack would say "Error: Block in Way" in every picture that shows it;
    // the picture shows the clash, so the drawing code keeps quiet from here on.
    drawing_output = stderr;
    drawing_messages = 1;
    load_drawing_resources(font_path);
    drawing_messages = 0;
    if (main_font.texture == nullptr || main_font.char_height == 0) {
        std::fprintf(stderr, "cannot load the font image \"%s\"\n", font_path);
        return 0;
    }
    set_up_square();
    return 1;
}

void finish_position_pictures()
{
    free_font(main_font);
    main_font = font = morvat_font{};
}

void draw_position_picture(int64_t position, int32_t fps)
{
    const int64_t frame = position + 1;
    polygon.radians = square_radians_in_frame(frame);
    title_color_index = static_cast<int32_t>((title_screen_frames_assumed + position) % morvat_palette_length);
    elapsed_seconds = static_cast<int32_t>(position / fps);
    clear_screen_to_black();
    draw_game_picture();
}
