// PNG files through libpng. Errors in libpng end in a longjmp to the function that set it
// up, so those functions keep only plain locals between setjmp and the end.
#include "studio/png_file.h"

#include "draw/screen.h"
#include "common/output_file.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <png.h>

namespace {

// What libpng said when it gave up, kept for the caller's message.
struct png_failure {
    char message[256];
};

[[noreturn]] void note_png_error(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void ignore_png_warning(png_structp, png_const_charp) {}

// Rows of 0x??RRGGBB into rows of R, G, B bytes.
void pack_rgb_row(const uint32_t* pixels, int32_t width, png_bytep row)
{
    for (int32_t x = 0; x < width; x++) {
        row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
        row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
        row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
}

// The libpng part of writing: 0 on success, else failure->message holds why.
int encode_png(FILE* file, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, png_bytep row,
               png_failure* failure)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, note_png_error, ignore_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 1;
    }
    png_init_io(png, file);
    // The game's pictures are large flat areas: the Sub filter and a quick zlib level give
    // small files fast.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; y++) {
        pack_rgb_row(reinterpret_cast<const uint32_t*>(bytes + static_cast<ptrdiff_t>(y) * pitch), width, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 0;
}

// The libpng part of reading, into `picture`: 0 on success.
int decode_png(FILE* file, rgb_picture* picture, std::vector<png_byte>* rows, png_failure* failure)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, failure, note_png_error, ignore_png_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return 1;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 1;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Whatever the file holds becomes 8-bit RGBA.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    rows->resize(static_cast<size_t>(width) * height * 4);
    for (png_uint_32 y = 0; y < height; y++) {
        png_read_row(png, rows->data() + static_cast<size_t>(y) * width * 4, nullptr);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    picture->width = static_cast<int32_t>(width);
    picture->height = static_cast<int32_t>(height);
    return 0;
}

} // namespace

std::string write_png_file(const char* path, const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
{
    output_file file;
    if (!open_output_file(&file, path)) {
        return "cannot create it: " + file.error;
    }
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    png_failure failure{};
    errno = 0;
    const int failed = encode_png(file.stream, pixels, width, height, pitch, row.data(), &failure);
    const int write_error = std::ferror(file.stream) ? (errno != 0 ? errno : EIO) : 0;
    if (failed || write_error != 0) {
        abandon_output_file(&file);
        // A write that failed (a full disk) ends libpng with a plain "Write Error".
        return write_error != 0 ? std::string("cannot write it: ") + std::strerror(write_error)
                                : std::string("cannot encode it: ") + failure.message;
    }
    if (!commit_output_file(&file)) {
        return "cannot write it: " + file.error;
    }
    return "";
}

std::string write_offscreen_png(const char* path)
{
    SDL_RenderFlush(renderer);
    return write_png_file(path, static_cast<const uint32_t*>(offscreen_surface->pixels), offscreen_surface->w,
                          offscreen_surface->h, offscreen_surface->pitch);
}

std::string read_png_file(const char* path, rgb_picture* picture)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return std::string("cannot open it: ") + std::strerror(errno);
    }
    std::vector<png_byte> rows;
    png_failure failure{};
    const int failed = decode_png(file, picture, &rows, &failure);
    std::fclose(file);
    if (failed) {
        return std::string("cannot decode it: ") + failure.message;
    }
    picture->pixels.resize(static_cast<size_t>(picture->width) * picture->height);
    for (size_t i = 0; i < picture->pixels.size(); i++) {
        const png_byte* p = &rows[4 * i];
        picture->pixels[i] = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    return "";
}
