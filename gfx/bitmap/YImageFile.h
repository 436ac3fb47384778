#pragma once

#include "core/YColor.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"

class YBitmap;
class YResourceEntry;
class YStream;

// Image files. PNG is read and written through libpng with the stream behind
// its callbacks; TGA is read here (the writer is YBitmap::WriteTGA).
// True-colour images load as 4-byte pixels (alpha 255 where the file has
// none); grey and palette images load palettised with a 256-entry palette.
// Every reader empties the bitmap first. Failures are YExceptions with an
// empty context: format errors code 256 with "Invalid file contents. ", the
// others code 0.

// Replaces the bitmap with the PNG at the stream's position.
void YReadPNG(YBitmap& bitmap, YStream& stream);
// Writes a non-empty bitmap as PNG: palette (with a tRNS chunk when any
// palette alpha is not 255) or RGBA.
void YWritePNG(const YBitmap& bitmap, YStream& stream);
void YReadPNGFile(YBitmap& bitmap, const YString& path);
void YWritePNGFile(const YBitmap& bitmap, const YString& path);

// Replaces the bitmap with the TGA read from the stream.
void YReadTGA(YBitmap& bitmap, YStream& stream);
void YReadTGAFile(YBitmap& bitmap, const YString& path);

// The image held by an entry of a resource pack (YResourceLibrary), read
// from the start of the entry's data.
void YReadPNGResource(YBitmap& bitmap, YResourceEntry& entry);
void YReadTGAResource(YBitmap& bitmap, YResourceEntry& entry);

// A path with the extension "png" (any case) is tried as PNG first; every
// file not loaded that way is tried as TGA. When neither loads, throws
// "Could not load image \"{0}\".".
void YReadImageFile(YBitmap& bitmap, const YString& path);

// Reads an image row by row.
class YImageReader : public YObject {
public:
    struct Size {
        int32 width;
        int32 height;
    };

    ~YImageReader() override;

    // Releases the decoder.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Bits per sample of the rows delivered.
    virtual int32 GetBitDepth() const = 0;
    // Rows hold palette indices, one byte per pixel.
    virtual bool IsIndexed() const = 0;
    // Rows hold 4-byte pixels.
    virtual bool IsTrueColor() const = 0;
    virtual const Size& GetSize() const = 0;
    virtual void GetPalette(YColor* palette) const = 0;
    virtual int32 GetRowSize() const = 0;
    // Reads the next row into buffer, which holds GetRowSize() bytes.
    virtual void ReadRow(uint8* buffer) = 0;
};

// Rows of a PNG image, converted as YReadPNG converts them. The stream stays
// the caller's and must outlive the reading.
class YPNGReader : public YImageReader {
public:
    YPNGReader();
    YPNGReader(const YPNGReader&) = delete;
    YPNGReader& operator=(const YPNGReader&) = delete;
    ~YPNGReader() override;

    // Closes a previous image, then reads the header of the stream's PNG.
    void Open(YStream& stream);

    void Close() override;
    bool IsOpen() const override;
    int32 GetBitDepth() const override;
    bool IsIndexed() const override;
    bool IsTrueColor() const override;
    const Size& GetSize() const override;
    void GetPalette(YColor* palette) const override;
    int32 GetRowSize() const override;
    // A libpng error or a stream failure while reading throws; reading past
    // the last row throws "Error loading a PNG file.".
    void ReadRow(uint8* buffer) override;

private:
    struct State;
    State* state_;
    Size size_{0, 0};
    uint8 indexed_ = 0;
    int32 rowSize_ = 0;
    int32 rowsRead_ = 0;
    int32 passes_ = 1;
    YColor palette_[256];
};
