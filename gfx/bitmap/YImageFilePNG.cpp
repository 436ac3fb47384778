#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "core/YException.h"
#include "core/YMemory.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YFileStream.h"
#include "io/YStream.h"

namespace {

[[noreturn]] void ThrowPng(const char* message) {
    throw YException(YString(), YTranslate(message), YException::kGeneral);
}

// What the libpng callbacks need. A stream that throws inside a callback
// cannot let its exception cross libpng's C frames: the callback keeps it
// here and raises a libpng error, and the caller throws it again.
struct PngIo {
    YStream* stream = nullptr;
    std::exception_ptr failure;
};

void ReadCallback(png_structp png, png_bytep data, png_size_t length) {
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    bool shortRead = false;
    try {
        int32 got = 0;
        while (png_size_t(got) < length) {
            const int32 n = io->stream->Read(data + got, int32(length - got));
            if (n <= 0)
                break;
            got += n;
        }
        shortRead = png_size_t(got) < length;
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (io->failure || shortRead)
        png_error(png, "read error");
}

void WriteCallback(png_structp png, png_bytep data, png_size_t length) {
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    try {
        io->stream->Write(data, int32(length));
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (io->failure)
        png_error(png, "write error");
}

void FlushCallback(png_structp png) {
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    try {
        io->stream->Flush();
    } catch (...) {
        io->failure = std::current_exception();
    }
    if (io->failure)
        png_error(png, "flush error");
}

// After a libpng error: the stream's own exception when it caused the error,
// otherwise the PNG error.
[[noreturn]] void ThrowAfterError(PngIo& io) {
    if (io.failure)
        std::rethrow_exception(io.failure);
    ThrowPng("Error loading a PNG file.");
}

// The layout of the rows a read delivers after the conversions.
struct PngLayout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool indexed = false;
    int32 passes = 1;
    YColor palette[256];
    bool paletteTooLong = false;
    uint64 fileRowBytes = 0;  // a row as stored, before the conversions
};

// Reads the header and asks libpng for rows of 4-byte pixels (true colour,
// grey with alpha) or of one index byte (grey, palette): 16-bit samples are
// reduced to 8 bits, packed samples unpacked, interlacing undone. Called
// with the jump buffer armed.
void ReadHeader(png_structp png, png_infop info, PngLayout& layout) {
    png_read_info(png, info);
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &layout.width, &layout.height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    layout.fileRowBytes = (uint64(layout.width) * uint32(bitDepth) * png_get_channels(png, info) + 7) / 8;
    if (bitDepth == 16)
        png_set_scale_16(png);
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        layout.indexed = true;
        if (bitDepth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        for (int32 i = 0; i < 256; ++i)
            layout.palette[i] = YColor{uint8(i), uint8(i), uint8(i), 255};
        break;
    case PNG_COLOR_TYPE_PALETTE: {
        layout.indexed = true;
        if (bitDepth < 8)
            png_set_packing(png);
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        if (count > 256) {
            layout.paletteTooLong = true;
            return;
        }
        // Entries past the file's palette are opaque black.
        for (int32 i = 0; i < 256; ++i)
            layout.palette[i] = YColor{0, 0, 0, 255};
        for (int32 i = 0; i < count; ++i)
            layout.palette[i] = YColor{entries[i].red, entries[i].green, entries[i].blue, 255};
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) != 0 && alphas != nullptr) {
            for (int32 i = 0; i < alphaCount && i < 256; ++i)
                layout.palette[i].alpha = alphas[i];
        }
        break;
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        break;
    default:  // RGB and RGBA
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        break;
    }
    layout.passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_size_t expected = png_size_t(layout.width) * (layout.indexed ? 1 : 4);
    if (png_get_rowbytes(png, info) != expected)
        png_error(png, "unexpected row layout");
}

// Deflate packs at most 1032 bytes into one, so compressed data shorter than
// the file's rows over that ratio cannot hold them: such a declared size is
// refused before anything of it is allocated. Streams that cannot tell
// their size are not checked.
void CheckDataCanHoldImage(const PngLayout& layout, YStream& stream) {
    const uint64 rows = uint64(layout.height) * (layout.fileRowBytes + 1);
    const int64 left = YStream::BytesLeft(stream);
    if (left >= 0 && rows / 1032 > uint64(left) + 1024)
        YStream::ThrowReadError();
}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;

    void Create() {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png == nullptr)
            ThrowPng("Could not initialize libpng.");
        info = png_create_info_struct(png);
        if (info == nullptr) {
            png_destroy_read_struct(&png, nullptr, nullptr);
            png = nullptr;
            ThrowPng("Could not initialize libpng info structure.");
        }
    }
    void Destroy() {
        if (png != nullptr)
            png_destroy_read_struct(&png, &info, nullptr);
        png = nullptr;
        info = nullptr;
    }
    ~ReadStructs() { Destroy(); }
};

// The parts of a whole-image read that run under the jump buffer. Nothing
// here owns a resource, so a libpng error may leave at any point; a
// YException from the bitmap passes through normally.
bool ReadHeaderGuarded(png_structp png, png_infop info, PngLayout& layout) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    ReadHeader(png, info, layout);
    return true;
}

bool ReadImageGuarded(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

bool ReadRowsGuarded(png_structp png, png_bytep row, int32 count) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int32 i = 0; i < count; ++i)
        png_read_rows(png, &row, nullptr, 1);
    return true;
}

}  // namespace

void YReadPNG(YBitmap& bitmap, YStream& stream) {
    bitmap.Free();
    ReadStructs s;
    s.Create();
    PngIo io;
    io.stream = &stream;
    png_set_read_fn(s.png, &io, ReadCallback);
    PngLayout layout;
    if (!ReadHeaderGuarded(s.png, s.info, layout))
        ThrowAfterError(io);
    CheckDataCanHoldImage(layout, stream);
    if (layout.paletteTooLong)
        ThrowPng("Error loading PNG palette.");
    if (layout.indexed)
        bitmap.ResizePalettisedWithPalette(int32(layout.width), int32(layout.height), layout.palette);
    else
        bitmap.Resize(int32(layout.width), int32(layout.height));
    if (!bitmap.IsValid())
        ThrowPng("Error loading a PNG file.");
    // Rows go straight into the bitmap: its rows have the delivered layout,
    // and the passes of an interlaced image complete them in place.
    std::vector<png_bytep> rows(layout.height);
    uint8* first = layout.indexed ? bitmap.Indices() : bitmap.pixels;
    const uint64 stride = uint64(layout.width) * (layout.indexed ? 1 : 4);
    for (png_uint_32 y = 0; y < layout.height; ++y)
        rows[y] = first + stride * y;
    if (!ReadImageGuarded(s.png, rows.data())) {
        bitmap.Free();
        ThrowAfterError(io);
    }
}

void YReadPNGFile(YBitmap& bitmap, const YString& path) {
    YFileStream stream(path, YFileStream::kRead);
    YReadPNG(bitmap, stream);
}

// --- Writing ------------------------------------------------------------------

namespace {

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() {
        if (png != nullptr)
            png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    }
};

bool WriteGuarded(png_structp png, png_infop info, const YBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_compression_level(png, 9);
    const bool indexed = bitmap.palettised != 0;
    png_set_IHDR(png, info, png_uint_32(bitmap.width), png_uint_32(bitmap.height), 8,
                 indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_color entries[256];
        png_byte alphas[256];
        bool anyAlpha = false;
        const YColor* palette = bitmap.Palette();
        for (int32 i = 0; i < 256; ++i) {
            entries[i].red = palette[i].red;
            entries[i].green = palette[i].green;
            entries[i].blue = palette[i].blue;
            alphas[i] = palette[i].alpha;
            anyAlpha = anyAlpha || alphas[i] != 255;
        }
        png_set_PLTE(png, info, entries, 256);
        if (anyAlpha)
            png_set_tRNS(png, info, alphas, 256, nullptr);
    }
    png_write_info(png, info);
    const uint64 stride = uint64(uint32(bitmap.width)) * (indexed ? 1 : 4);
    uint8* first = indexed ? bitmap.Indices() : bitmap.pixels;
    for (int32 y = 0; y < bitmap.height; ++y)
        png_write_row(png, first + stride * uint32(y));
    png_write_end(png, info);
    return true;
}

}  // namespace

void YWritePNG(const YBitmap& bitmap, YStream& stream) {
    if (bitmap.width < 1 || bitmap.height < 1 || bitmap.pixels == nullptr)
        ThrowPng("Empty image cannot be saved to PNG.");
    WriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (s.png == nullptr)
        ThrowPng("Could not initialize libpng.");
    s.info = png_create_info_struct(s.png);
    if (s.info == nullptr)
        ThrowPng("Could not initialize libpng info structure.");
    PngIo io;
    io.stream = &stream;
    png_set_write_fn(s.png, &io, WriteCallback, FlushCallback);
    if (!WriteGuarded(s.png, s.info, bitmap))
        ThrowAfterError(io);
}

void YWritePNGFile(const YBitmap& bitmap, const YString& path) {
    YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
    YWritePNG(bitmap, stream);
}

// --- Row-by-row reading --------------------------------------------------------

YImageReader::~YImageReader() {}

struct YPNGReader::State {
    ReadStructs structs;
    PngIo io;
    // An interlaced image is decoded whole on the first row asked for, into
    // an uncleared block sized through the bitmap's check at opening.
    std::unique_ptr<uint8[]> image;
};

YPNGReader::YPNGReader() : state_(nullptr) {
    std::memset(palette_, 0, sizeof palette_);
}

YPNGReader::~YPNGReader() {
    Close();
}

void YPNGReader::Close() {
    delete state_;
    state_ = nullptr;
}

void YPNGReader::Open(YStream& stream) {
    Close();
    State* state = new State();
    try {
        state->structs.Create();
        state->io.stream = &stream;
        png_set_read_fn(state->structs.png, &state->io, ReadCallback);
        PngLayout layout;
        if (!ReadHeaderGuarded(state->structs.png, state->structs.info, layout))
            ThrowAfterError(state->io);
        CheckDataCanHoldImage(layout, stream);
        if (layout.paletteTooLong)
            ThrowPng("Error loading PNG palette.");
        size_ = Size{int32(layout.width), int32(layout.height)};
        indexed_ = layout.indexed ? 1 : 0;
        rowSize_ = int32(layout.width) * (layout.indexed ? 1 : 4);
        passes_ = layout.passes;
        rowsRead_ = 0;
        if (passes_ > 1)
            YBaseBitmap::CheckBlockBytes(uint64(uint32(rowSize_)) * layout.height, size_.width, size_.height);
        if (layout.indexed)
            std::memcpy(palette_, layout.palette, sizeof palette_);
    } catch (...) {
        delete state;
        throw;
    }
    state_ = state;
}

bool YPNGReader::IsOpen() const { return state_ != nullptr; }
int32 YPNGReader::GetBitDepth() const { return 8; }
bool YPNGReader::IsIndexed() const { return indexed_ != 0; }
bool YPNGReader::IsTrueColor() const { return indexed_ == 0; }
const YImageReader::Size& YPNGReader::GetSize() const { return size_; }
void YPNGReader::GetPalette(YColor* palette) const { std::memcpy(palette, palette_, sizeof palette_); }
int32 YPNGReader::GetRowSize() const { return rowSize_; }

void YPNGReader::ReadRow(uint8* buffer) {
    if (state_ == nullptr || rowsRead_ >= size_.height)
        ThrowPng("Error loading a PNG file.");
    if (passes_ > 1) {
        if (state_->image == nullptr) {
            std::unique_ptr<uint8[]> image(new (std::nothrow) uint8[size_t(rowSize_) * uint32(size_.height)]);
            if (image == nullptr)
                YThrowOutOfMemory();
            std::vector<png_bytep> rows(uint32(size_.height));
            for (int32 y = 0; y < size_.height; ++y)
                rows[y] = image.get() + size_t(rowSize_) * uint32(y);
            if (!ReadImageGuarded(state_->structs.png, rows.data()))
                ThrowAfterError(state_->io);
            state_->image = std::move(image);
        }
        std::memcpy(buffer, state_->image.get() + size_t(rowSize_) * uint32(rowsRead_), size_t(rowSize_));
    } else if (!ReadRowsGuarded(state_->structs.png, buffer, 1)) {
        ThrowAfterError(state_->io);
    }
    ++rowsRead_;
}
