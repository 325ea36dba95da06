// The colours the game's frames are drawn in.
#include "studio/game_colours.h"

#include "draw/draw.h"
#include "game/game.h"

#include <algorithm>

namespace {

// Gathers the drawing colours into one list without repeats, in order of first appearance. Each
// source goes through add_colour, and the font, polygon, block types and palette are read as they
// stand at the call.
constexpr uint32_t background_colour = 0x000000; // the clear before every frame, and empty cells
constexpr uint32_t wall_colour = 0x808080;       // draw_walls

void add_colour(std::vector<uint32_t>* colours, uint32_t colour)
{
    // The top byte is dropped before the search, so 0xFF808080 from a picture matches the walls'
    // 0x808080.
    colour &= 0xFFFFFF;
    if (std::find(colours->begin(), colours->end(), colour) == colours->end()) {
        colours->push_back(colour);
    }
}

// Scaled text copies the font image's pixels as they are.
void add_font_colours(std::vector<uint32_t>* colours)
{
    const SDL_Surface* image = main_font.surface;
    // Pixels are read below as 32-bit values, so a missing image or another depth adds no colours.
    if (image == nullptr || image->format->BytesPerPixel != 4) {
        return;
    }
    for (int32_t y = 0; y < image->h; y++) {
        // The pitch is in bytes and may exceed the width, hence the byte pointer.
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(image->pixels) + y * image->pitch);
        for (int32_t x = 0; x < image->w; x++) {
            add_colour(colours, row[x]);
        }
    }
}

} // namespace

std::vector<uint32_t> game_picture_colours()
{
    std::vector<uint32_t> colours;
    add_colour(&colours, background_colour);
    add_colour(&colours, wall_colour);
    add_colour(&colours, static_cast<uint32_t>(polygon.color.r) << 16 | static_cast<uint32_t>(polygon.color.g) << 8 |
                             polygon.color.b);
    add_font_colours(&colours);
    for (const block_type_info& type : block_types) {
        add_colour(&colours, static_cast<uint32_t>(type.color));
    }
    for (int32_t i = 0; i < morvat_palette_length; i++) {
        add_colour(&colours, static_cast<uint32_t>(morvat_palette[i]));
    }
    return colours;
}
