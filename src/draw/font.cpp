// The Morvat Font module: one bitmap image of the 95 printable characters, drawn scaled
// from its texture or pixel by pixel in rainbow colours.
#include "draw/draw.h"

#include <cstdio>

morvat_font main_font;
morvat_font font;

morvat_font load_font(const char* path)
{
    morvat_font record{};
    drawing_message("Loading font: %s\n", path);
    // A file that cannot be opened is not handed to SDL_LoadBMP_RW, so that SDL's error text
    // names the file ("Couldn't open ...") instead of an invalid stream parameter.
    SDL_RWops* stream = SDL_RWFromFile(path, "rb");
    SDL_Surface* image = stream != nullptr ? SDL_LoadBMP_RW(stream, 1) : nullptr;
    if (image != nullptr) {
        record.surface = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(image);
    }
    if (record.surface == nullptr) {
        drawing_message("SDL could not load image! SDL_Error: %s\n", SDL_GetError());
        return record;
    }
    record.texture = SDL_CreateTextureFromSurface(renderer, record.surface);
    if (record.texture == nullptr) {
        drawing_message("SDL could not load texture from surface! SDL_Error: %s\n", SDL_GetError());
        return record;
    }
    int texture_width = 0;
    int texture_height = 0;
    SDL_QueryTexture(record.texture, nullptr, nullptr, &texture_width, &texture_height);
    drawing_message("texture width==%d height==%d\n", texture_width, texture_height);
    record.char_width = record.surface->w / font_glyph_count;
    record.char_height = record.surface->h;
    if (record.char_height == 0) {
        drawing_message("Something went horribly wrong loading the font from file:\n%s\n", path);
    } else {
        drawing_message("Size of loaded font is %d,%d\n", record.char_width, record.char_height);
    }
    return record;
}

namespace {

// Column of the glyph's left edge in the image, or -1 for a character the image lacks
// (those draw as a blank cell).
int32_t glyph_column(unsigned char c)
{
    if (c < 32 || c > 126) {
        return -1;
    }
    return (c - 32) * font.char_width;
}

} // namespace

void draw_text_scaled(const char* text, int32_t x, int32_t y, int32_t scale)
{
    const int32_t x0 = x;
    for (const char* p = text; *p != '\0'; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = x0;
            y += font.char_height * scale;
            continue;
        }
        const int32_t sx = glyph_column(c);
        if (sx >= 0) {
            const SDL_Rect source{sx, 0, font.char_width, font.char_height};
            const SDL_Rect destination{x, y, font.char_width * scale, font.char_height * scale};
            if (SDL_RenderCopy(renderer, font.texture, &source, &destination) != 0) {
                drawing_message("RenderCopy Error SDL_Error: %s\n", SDL_GetError());
            }
        }
        x += font.char_width * scale;
    }
}

// Every lit glyph pixel becomes a scale x scale square in the next palette colour.
void draw_text_rainbow(const char* text, int32_t x, int32_t y, int32_t scale)
{
    if (font.surface == nullptr || font.surface->format->BytesPerPixel != 4) {
        return;
    }
    const int32_t width = font.surface->w;
    const int32_t row_stride = font.surface->pitch / 4;
    const uint32_t* pixels = static_cast<const uint32_t*>(font.surface->pixels);
    const int32_t glyph_height = font.char_height < font.surface->h ? font.char_height : font.surface->h;
    const int32_t x0 = x;
    for (const char* p = text; *p != '\0'; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\n') {
            x = x0;
            y += font.char_height * scale;
            continue;
        }
        const int32_t sx = glyph_column(c);
        for (int32_t r = 0; sx >= 0 && r < glyph_height; r++) {
            for (int32_t k = sx; k < sx + font.char_width && k < width; k++) {
                if ((pixels[r * row_stride + k] & 0xFFFFFF) == 0) {
                    continue;
                }
                const int32_t v = morvat_palette[morvat_palette_index];
                SDL_SetRenderDrawColor(renderer, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, 255);
                const SDL_Rect square{x + (k - sx) * scale, y + r * scale, scale, scale};
                SDL_RenderFillRect(renderer, &square);
                palette_next();
            }
        }
        x += font.char_width * scale;
    }
}

void free_font(morvat_font record)
{
    SDL_FreeSurface(record.surface);
    SDL_DestroyTexture(record.texture);
}
