/*
 * Reads and writes TGA images and picks the reader for an image path. Reading checks the header
 * and the bytes left before it allocates, then fills the bitmap with palette indices or with
 * pixels turned from blue-first to red-first order, and flips it if the file stores the bottom row
 * first. Run-length and plain data share one element reader, which keeps the file's form;
 * conversion is a separate step. Writing produces uncompressed, top-first files that this reader
 * takes back without a flip.
 */
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YStream.h"

namespace {

[[noreturn]] void ThrowContents(const char* message) {
    // Prefix and message are translated separately, so each needs its own entry in a translation.
    YString text = YTranslate("Invalid file contents. ");
    text.Append(YTranslate(message));
    throw YException(YString(), text, YException::kDataFailure);
}

// Reads exactly count bytes; fewer is the stream's read error.
void ReadExactly(YStream& stream, uint8* data, uint64 count) {
    while (count > 0) {
        // Read takes a 32-bit count, so a longer request goes in pieces of at most 1 GiB; a short
        // read just leads to another round.
        const int32 piece = count > 0x40000000 ? 0x40000000 : int32(count);
        const int32 n = stream.Read(data, piece);
        if (n <= 0)
            YStream::ThrowReadError();
        data += n;
        count -= uint64(n);
    }
}

uint16 Little16(const uint8* p) {
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    return uint16(p[0] | (p[1] << 8));
}

// One file pixel of the given byte size to a bitmap pixel.
void ConvertPixel(const uint8* in, int32 bytes, uint8* out) {
    switch (bytes) {
    case 4:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = in[3];
        break;
    case 3:
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        out[3] = 255;
        break;
    case 2: {
        // Five bits per colour, moved to the top of each byte; the cast to uint8 drops the
        // neighbouring fields. For v = 0x801F blue is 31 << 3 = 248, red and green come out 0, and
        // the top bit gives alpha 128.
        const uint32 v = Little16(in);
        out[0] = uint8((v >> 10) << 3);
        out[1] = uint8((v >> 5) << 3);
        out[2] = uint8(v << 3);
        out[3] = uint8((v >> 15) * 128);
        break;
    }
    default:
        // A single byte is a grey level, repeated in all three colours.
        out[0] = out[1] = out[2] = in[0];
        out[3] = 255;
        break;
    }
}

// Reads count elements of elementBytes each into target (in file form),
// uncompressed or as run-length packets. Packets may cross rows but never
// the end of the image.
void ReadElements(YStream& stream, uint8* target, uint64 count, int32 elementBytes, bool runLength) {
    if (!runLength) {
        ReadExactly(stream, target, count * uint64(elementBytes));
        return;
    }
    uint64 done = 0;
    while (done < count) {
        uint8 header;
        ReadExactly(stream, &header, 1);
        const bool repeat = (header & 0x80) != 0;
        // The low seven bits hold the count less one, so a packet has 1 to 128 elements: 0x83
        // repeats one element 4 times, 0x03 is followed by 4 separate ones.
        const uint64 n = uint64(header & 0x7F) + 1;
        // Must come before any write, as target has room for count elements only. With 8 of 10
        // done, a packet of 3 is refused.
        if (n > count - done)
            ThrowContents("TGA run-length packet overruns the image.");
        uint8* out = target + done * uint64(elementBytes);
        if (repeat) {
            // The element is read straight into its first place and copied from there to the other
            // n - 1.
            ReadExactly(stream, out, uint64(elementBytes));
            for (uint64 i = 1; i < n; ++i)
                std::memcpy(out + i * uint64(elementBytes), out, size_t(elementBytes));
        } else {
            ReadExactly(stream, out, n * uint64(elementBytes));
        }
        done += n;
    }
}

}  // namespace

void YReadTGA(YBitmap& bitmap, YStream& stream) {
    bitmap.Free();
    uint8 header[18];
    int32 got = 0;
    // Not ReadExactly, because a stream that ends here is to be reported as a missing header and
    // not as a read error.
    while (got < 18) {
        const int32 n = stream.Read(header + got, 18 - got);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < 18)
        ThrowContents("No TGA header present.");
    const uint8 idLength = header[0];
    const bool mapped = header[1] != 0;
    // This bit alone tells run-length data from plain; whether there is a colour map comes from
    // header[1].
    const bool runLength = (header[2] & 0x08) != 0;
    const int32 mapLength = Little16(header + 5);
    const int32 mapEntryBits = header[7];
    // Taken as signed, so 0x8000 and above turn negative and count as an empty image below.
    const int32 width = int16(Little16(header + 12));
    const int32 height = int16(Little16(header + 14));
    const int32 pixelBits = header[16];
    const bool topFirst = (header[17] & 0x20) != 0;

    if (idLength > 0)
        stream.Seek(idLength, YStream::kCurrent);
    // Only 24- and 32-bit map entries can be read: others would leave the
    // stream inside the map.
    if (mapped && (mapLength > 256 || (mapEntryBits != 24 && mapEntryBits != 32)))
        ThrowContents("Invalid TGA header.");
    // An image without area is no error: the bitmap stays empty as Free left it.
    if (width < 1 || height < 1)
        return;
    if (!mapped && pixelBits != 8 && pixelBits != 16 && pixelBits != 24 && pixelBits != 32)
        ThrowContents("Invalid TGA header.");
    // Both sides are at most 32767, so count stays below 2^30 and the byte sizes derived from it
    // cannot overflow 64 bits.
    const uint64 count = uint64(width) * uint64(height);
    // Data that cannot hold the declared image is refused before the image
    // is allocated: uncompressed, every element is there; run-length, at
    // least a one-element packet per 128 elements.
    const uint64 elementBytes = mapped ? 1 : uint64(pixelBits) / 8;
    // For 100 x 100 pixels of 24 bits, plain data needs 30000 bytes; run-length needs at least 79
    // packets of 1 + 3 bytes, 316 in all.
    const uint64 leastBytes = (mapped ? uint64(mapLength) * uint64(mapEntryBits / 8) : 0) +
                              (runLength ? (count + 127) / 128 * (1 + elementBytes) : count * elementBytes);
    const int64 left = YStream::BytesLeft(stream);
    // A negative value means the size is not known, and the check is skipped.
    if (left >= 0 && uint64(left) < leastBytes)
        YStream::ThrowReadError();

    if (mapped) {
        const int32 entryBytes = mapEntryBits / 8;
        YColor palette[256];
        for (int32 i = 0; i < 256; ++i)
            palette[i] = YColor{0, 0, 0, 255};
        // Large enough for any map let through above: at most 256 entries of 3 or 4 bytes.
        uint8 entries[256 * 4];
        ReadExactly(stream, entries, uint64(mapLength) * uint64(entryBytes));
        // ConvertPixel writes four bytes per entry, so this relies on YColor being red, green,
        // blue, alpha in that order without padding.
        for (int32 i = 0; i < mapLength; ++i)
            ConvertPixel(entries + i * entryBytes, entryBytes, reinterpret_cast<uint8*>(&palette[i]));
        bitmap.ResizePalettisedWithPalette(width, height, palette);
        uint8* indices = bitmap.Indices();
        ReadElements(stream, indices, count, 1, runLength);
        for (uint64 i = 0; i < count; ++i) {
            // Entries from mapLength up are only filler, so an index to one is an error; with an
            // empty map every index fails.
            if (indices[i] >= mapLength)
                ThrowContents("TGA colour index lies beyond the colour map.");
        }
    } else {
        const int32 pixelBytes = pixelBits / 8;
        bitmap.Resize(width, height);
        uint8* pixels = bitmap.pixels;
        if (runLength) {
            // The packets' file pixels first, then converted in place from the
            // end backwards (a file pixel is never larger than a bitmap pixel).
            ReadElements(stream, pixels, count, pixelBytes, true);
            // With 3-byte pixels, pixel 2 moves from bytes 6..8 to 8..11. Going forwards, writing
            // pixel 0 to bytes 0..3 would destroy the first byte of pixel 1.
            for (uint64 i = count; i-- > 0;) {
                uint8 in[4];
                // The copy is needed because source and target overlap for the first pixels, and
                // the red and blue swap would read a byte already overwritten.
                std::memcpy(in, pixels + i * uint64(pixelBytes), size_t(pixelBytes));
                ConvertPixel(in, pixelBytes, pixels + i * 4);
            }
        } else {
            std::vector<uint8> row(size_t(width) * size_t(pixelBytes));
            for (int32 y = 0; y < height; ++y) {
                ReadExactly(stream, row.data(), row.size());
                uint8* out = bitmap.PixelAt(0, y);
                for (int32 x = 0; x < width; ++x)
                    ConvertPixel(row.data() + size_t(x) * size_t(pixelBytes), pixelBytes, out + x * 4);
            }
        }
    }
    // Rows were stored in file order up to here, so a bottom-first file is upside down until this
    // flip.
    if (!topFirst)
        bitmap.FlipVertical();
    bitmap.ResetClip();
}

void YReadTGAFile(YBitmap& bitmap, const YString& path) {
    YFileStream stream(path, YFileStream::kRead);
    YReadTGA(bitmap, stream);
}

void YReadImageFile(YBitmap& bitmap, const YString& path) {
    const YString extension = YPath::GetExtension(path);
    if (extension.Length() == 3 && YString::CompareNoCase(extension, 0, YString("png"), 0, 3) == 0) {
        // A failure here is dropped and the file gets its second chance as TGA, which opens its
        // own stream and so starts at the beginning again.
        try {
            YReadPNGFile(bitmap, path);
            return;
        } catch (const YException&) {
        }
    }
    // Only a YException counts as "not loaded"; other exceptions reach the caller. The reason for
    // the failure is lost, and the final message names just the path.
    try {
        YReadTGAFile(bitmap, path);
        return;
    } catch (const YException&) {
    }
    throw YException(YString(), YFormat::Create(YTranslate("Could not load image \"{0}\".")).Arg(path).GetResult(),
                     YException::kGeneral);
}

// --- Writing ------------------------------------------------------------------

void YBitmap::WriteTGA(YStream& stream) const {
    if (width < 1 || height < 1 || pixels == nullptr)
        throw YException(YString(), YTranslate("Empty image cannot be saved to TGA."), YException::kGeneral);
    // The reader takes the header's 16-bit sizes as signed, so anything
    // above 32767 would be written cut or read back as an empty image.
    if (width > 0x7FFF || height > 0x7FFF) {
        throw YException(YString(),
                         YFormat::Create(YTranslate("Image of {0} x {1} pixels is too large for TGA."))
                             .ArgInt64(width)
                             .ArgInt64(height)
                             .GetResult(),
                         YException::kGeneral);
    }
    const bool withPalette = palettised != 0;
    uint8 header[18];
    std::memset(header, 0, sizeof header);
    header[1] = withPalette ? 1 : 0;
    // Type 1 is uncompressed with a colour map, type 2 uncompressed true colour.
    header[2] = withPalette ? 1 : 2;
    header[5] = withPalette ? 0x00 : 0;
    // With the zero in header[5] this is 0x0100, a map of 256 entries.
    header[6] = withPalette ? 0x01 : 0;
    header[7] = 32;
    header[12] = uint8(width);
    header[13] = uint8(width >> 8);
    header[14] = uint8(height);
    header[15] = uint8(height >> 8);
    header[16] = withPalette ? 8 : 32;
    // Marks the top row as first, matching the order in which the rows are written below.
    header[17] = 0x20;
    stream.Write(header, 18);
    // TGA stores blue, green, red, alpha; the bitmap red, green, blue, alpha.
    auto toFile = [](const uint8* in, uint8* out, uint64 n) {
        for (uint64 i = 0; i < n; ++i, in += 4, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        }
    };
    if (withPalette) {
        uint8 map[1024];
        // In a palettised bitmap the block at pixels begins with the 256 palette colours; the
        // indices are reached through Indices().
        toFile(pixels, map, 256);
        stream.Write(map, 1024);
        // Row by row: the whole index block may exceed one Write's count.
        for (int32 y = 0; y < height; ++y)
            stream.Write(Indices() + uint64(y) * uint32(width), width);
    } else {
        // Conversion goes through a row buffer because the bitmap is const; at the largest width
        // it is 131068 bytes, which fits Write's 32-bit count.
        std::vector<uint8> row(size_t(width) * 4);
        for (int32 y = 0; y < height; ++y) {
            toFile(PixelAt(0, y), row.data(), uint32(width));
            stream.Write(row.data(), int32(row.size()));
        }
    }
}

void YBitmap::SaveTGAFile(const YString& path) const {
    YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
    WriteTGA(stream);
}
