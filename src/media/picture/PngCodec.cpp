#include "media/picture/PngCodec.h"

#include "util/AtomicFile.h"

#include <png.h>

#include <cstring>

namespace quilla {

namespace {

constexpr int kSignatureBytes = 8;

// Everything the libpng callbacks see. Plain data only: the decode and encode
// functions hold a setjmp frame, and libpng leaves it by longjmp, which must
// not skip any destructor.
struct ReadState {
    PngReadFn read = nullptr;
    void* context = nullptr;
};

struct WriteState {
    AtomicFile* file = nullptr;
};

[[noreturn]] void onError(png_structp png, png_const_charp /*message*/) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Fills exactly `length` bytes or aborts the decode.
bool readFully(PngReadFn read, void* context, std::uint8_t* out, std::size_t length) {
    while (length > 0) {
        const std::int64_t n = read(context, out, length);
        if (n <= 0 || std::uint64_t(n) > length) return false;
        out += n;
        length -= std::size_t(n);
    }
    return true;
}

void readCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    if (!readFully(state->read, state->context, out, length)) png_error(png, "truncated");
}

void writeCallback(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    if (!state->file->write(data, length)) png_error(png, "write failed");
}

void flushCallback(png_structp) {}

// Turns the 3-byte blue, green, red pixels at the start of a row into
// 0xFFRRGGBB values, from the last pixel back so nothing is overwritten
// before it is read.
void widenRow(std::uint8_t* row, int width) {
    for (int i = width - 1; i >= 0; --i) {
        const std::uint8_t* in = row + 3 * std::size_t(i);
        const std::uint32_t value =
            0xFF000000u | (std::uint32_t(in[2]) << 16) | (std::uint32_t(in[1]) << 8) | in[0];
        std::memcpy(row + 4 * std::size_t(i), &value, 4);
    }
}

// The libpng part of the decode. Holds the setjmp frame, so it keeps no
// object with a destructor.
bool decodeRows(png_structp png, png_infop info, Surface& surface, AlphaMode alpha) {
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_sig_bytes(png, kSignatureBytes);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > png_uint_32(Surface::kMaxSide) ||
        height > png_uint_32(Surface::kMaxSide))
        return false;

    if (alpha == AlphaMode::Strip && (colourType & PNG_COLOR_MASK_ALPHA)) png_set_strip_alpha(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    // Masks and rule pictures are used a byte a pixel, so packed grey is
    // widened to 8 bits rather than left packed.
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Keeps the high byte of 16-bit samples.
    if (bitDepth == 16) png_set_strip_16(png);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int decodedType = png_get_color_type(png, info);
    int bitsPerPixel = 0;
    if (decodedType == PNG_COLOR_TYPE_GRAY)
        bitsPerPixel = 8;
    else if (decodedType == PNG_COLOR_TYPE_RGB || decodedType == PNG_COLOR_TYPE_RGB_ALPHA)
        bitsPerPixel = 32;
    else
        return false;
    if (png_get_bit_depth(png, info) != 8) return false;
    if (!surface.Create(int(width), int(height), bitsPerPixel)) return false;
    // Each decoded row must fit the surface row it is written into.
    if (png_get_rowbytes(png, info) > std::size_t(surface.pitch())) return false;

    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, surface.row(int(y)), nullptr);
    png_read_end(png, nullptr);

    if (decodedType == PNG_COLOR_TYPE_RGB)
        for (png_uint_32 y = 0; y < height; ++y)
            widenRow(surface.row(int(y)), int(width));
    return true;
}

bool encodeRows(png_structp png, png_infop info, const Surface& surface) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // zlib's default level: screenshots and save thumbnails are written on
    // the main loop, and level 9 takes four times as long for files only a
    // few percent smaller, a hitch the player sees.
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, png_uint_32(surface.width()), png_uint_32(surface.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_bgr(png);
    png_write_info(png, info);
    for (int y = 0; y < surface.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(surface.row(y)));
    png_write_end(png, nullptr);
    return true;
}

struct MemoryReader {
    const char* data;
    std::size_t left;
};

std::int64_t readMemory(void* context, void* buffer, std::size_t count) {
    auto* reader = static_cast<MemoryReader*>(context);
    const std::size_t n = count < reader->left ? count : reader->left;
    std::memcpy(buffer, reader->data, n);
    reader->data += n;
    reader->left -= n;
    return std::int64_t(n);
}

} // namespace

bool DecodePng(Surface& surface, PngReadFn read, void* context, AlphaMode alpha) {
    std::uint8_t signature[kSignatureBytes];
    if (!read || !readFully(read, context, signature, sizeof signature)) return false;

    ReadState state{read, context};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, readCallback);
    // Limits that a damaged or hostile file cannot talk past.
    png_set_user_limits(png, Surface::kMaxSide, Surface::kMaxSide);
    png_set_chunk_cache_max(png, 256);
    png_set_chunk_malloc_max(png, 8u << 20);

    const bool ok = decodeRows(png, info, surface, alpha);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

bool DecodePngBytes(Surface& surface, std::string_view bytes, AlphaMode alpha) {
    MemoryReader reader{bytes.data(), bytes.size()};
    return DecodePng(surface, readMemory, &reader, alpha);
}

bool SaveAsPng(const Surface& surface, const std::filesystem::path& path) {
    if (!surface.is32()) return false;
    AtomicFile file(path);
    if (!file.open()) return false;

    WriteState state{&file};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, &state, writeCallback, flushCallback);
    const bool ok = encodeRows(png, info, surface);
    png_destroy_write_struct(&png, &info);
    return ok && file.commit();
}

} // namespace quilla
