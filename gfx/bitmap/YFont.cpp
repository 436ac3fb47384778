#include "gfx/bitmap/YFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <vector>
#include <cstdlib>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YFontEngine.h"
#include "io/YFileStream.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"

namespace {

typedef std::lock_guard<YFontMutex> Hold;

bool IsNamedStyle(const YString& style) {
    static const char* const kPlain[] = {"regular", "italic", "bold"};
    for (const char* plain : kPlain) {
        if (YString::CompareNoCase(style, 0, YString(plain), 0, 0x7FFFFFFF) == 0)
            return true;
    }
    return false;
}

[[noreturn]] void ThrowFaceError(int32 error) {
    YString message = YTranslate(YString("Invalid file contents. "));
    message.Append(YTranslate(YString(error == FT_Err_Unknown_File_Format ? "Unknown font file format."
                                                                          : "Invalid font file format.")));
    throw YException(YString(), message, YException::kDataFailure);
}

[[noreturn]] void ThrowSizeRefused() {
    throw YException(YString(), YTranslate(YString("Unable to accept required font size.")), 0);
}

// The 8-bit coverage of a rendered bitmap at (x, y), whatever its pixel mode.
uint8 CoverageAt(const FT_Bitmap& bitmap, const uint8* row, int32 x) {
    switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
    case FT_PIXEL_MODE_GRAY2:
        return uint8(((row[x >> 2] >> (6 - 2 * (x & 3))) & 3) * 85);
    case FT_PIXEL_MODE_GRAY4:
        return uint8(((row[x >> 1] >> (4 - 4 * (x & 1))) & 15) * 17);
    case FT_PIXEL_MODE_BGRA:
        return row[x * 4 + 3];
    default:
        return row[x];
    }
}

// mask becomes the rendered bitmap's coverage; an empty bitmap leaves it.
void MaskFromBitmap(const FT_Bitmap& bitmap, YAlphaMask& mask, YBlockArena* arena) {
    if (bitmap.width == 0 || bitmap.rows == 0)
        return;
    const int32 w = int32(bitmap.width);
    const int32 h = int32(bitmap.rows);
    // The pitch steps down one row, whatever the rows' order in memory.
    const uint8* top = bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - int64(bitmap.pitch) * (h - 1);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        mask.CreateFromRows(w, h, top, bitmap.pitch, arena);
        return;
    }
    // Other pixel modes become 8-bit coverage first.
    std::vector<uint8> bytes(size_t(w) * size_t(h));
    for (int32 y = 0; y < h; ++y) {
        const uint8* row = top + int64(bitmap.pitch) * y;
        for (int32 x = 0; x < w; ++x)
            bytes[size_t(y) * size_t(w) + size_t(x)] = CoverageAt(bitmap, row, x);
    }
    mask.CreateFromRows(w, h, bytes.data(), w, arena);
}

// Moves every point by (dx, dy); true when each lands in [0, right] x
// [0, top]. Wrapping arithmetic, so a wild point moves back exactly: a
// point is inside when neither it nor the limit less it is negative.
bool TranslateInto(FT_Outline& outline, FT_Pos dx, FT_Pos dy, FT_Pos right, FT_Pos top) {
    static_assert(sizeof(FT_Vector) == 16 && sizeof(FT_Pos) == 8, "a point is two 64-bit words");
    const __m128i shift = _mm_set_epi64x(int64(dy), int64(dx));
    const __m128i limit = _mm_set_epi64x(int64(top), int64(right));
    __m128i signs = _mm_setzero_si128();
    __m128i* p = reinterpret_cast<__m128i*>(outline.points);
    const int32 n = outline.n_points;
    int32 i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i a = _mm_add_epi64(_mm_loadu_si128(p + i), shift);
        const __m128i b = _mm_add_epi64(_mm_loadu_si128(p + i + 1), shift);
        _mm_storeu_si128(p + i, a);
        _mm_storeu_si128(p + i + 1, b);
        signs = _mm_or_si128(signs, _mm_or_si128(_mm_or_si128(a, b),
                                                 _mm_or_si128(_mm_sub_epi64(limit, a), _mm_sub_epi64(limit, b))));
    }
    if (i < n) {
        const __m128i a = _mm_add_epi64(_mm_loadu_si128(p + i), shift);
        _mm_storeu_si128(p + i, a);
        signs = _mm_or_si128(signs, _mm_or_si128(a, _mm_sub_epi64(limit, a)));
    }
    return (_mm_movemask_pd(_mm_castsi128_pd(signs)) & 3) == 0;
}

}  // namespace

// The coverage FT_Render_Glyph would give the outline in the normal mode,
// from the same rasteriser over the same box, written straight into the
// mask's blocks: no bitmap of the library's to clear, fill and read again.
// False, with the slot as it was and the mask empty, where that cannot be
// promised (an outline the renderer oversamples for its overlapping
// contours, a box beyond the renderer's limits, where it fails, or one that
// does not hold the outline) and for masks wider than a tile.
bool YFont::RenderOutline(FT_GlyphSlotRec_* slot, YAlphaMask& mask, YBlockArena* arena) {
    FT_Outline& outline = slot->outline;
    const FT_Bitmap& box = slot->bitmap;  // preset by the load
    if ((outline.flags & FT_OUTLINE_OVERLAP) != 0 || box.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    const int64 left = slot->bitmap_left;
    const int64 top = slot->bitmap_top;
    const int64 w = box.width;
    const int64 h = box.rows;
    if (left < -0x8000 || left + w > 0x7FFF || top - h < -0x8000 || top > 0x7FFF || w > 16)
        return false;
    if (w == 0 || h == 0)
        return true;  // nothing to render, as the renderer decides too
    // The renderer's own shift, from the box's bottom left to the origin.
    const FT_Pos dx = FT_Pos(-left * 64);
    const FT_Pos dy = FT_Pos((h - top) * 64);
    if (!TranslateInto(outline, dx, dy, FT_Pos(w * 64), FT_Pos(h * 64))) {
        TranslateInto(outline, -dx, -dy, 0, 0);
        return false;
    }
    FT_Bitmap target = {};
    target.rows = unsigned(h);
    target.width = unsigned(w);
    target.pitch = 16;
    target.buffer = mask.StartRows(int32(w), int32(h), arena);
    target.num_grays = 256;
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    FT_Raster_Params params = {};
    params.target = &target;
    params.flags = FT_RASTER_FLAG_AA;
    if (FT_Outline_Render(slot->library, &outline, &params) != 0) {
        TranslateInto(outline, -dx, -dy, 0, 0);
        mask.FreeTiles();
        return false;
    }
    // The outline stays moved: the slot is loaded again before any other use.
    mask.FinishRows();
    return true;
}

// --- Descriptor --------------------------------------------------------------

void YFontDescriptor::SetFromFace(FT_FaceRec_* face) {
    faceName.AssignText(face->family_name != nullptr ? face->family_name : "");
    if (face->style_name != nullptr && face->style_name[0] != 0) {
        const YString style = YString::FromText(face->style_name);
        if (!IsNamedStyle(style)) {
            faceName.AppendText(" ");
            faceName.Append(style);
        }
    }
    styleFlags = 0;
    if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0)
        styleFlags |= kItalic;
    if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0)
        styleFlags |= kBold;
}

// --- Font ----------------------------------------------------------------------

YFont::YFont() {}

YFont::~YFont() { ReleaseFace(); }

void YFont::ClearGlyphCache() {
    Hold hold(mutex_);
    // The buckets keep their blocks for the glyphs rendered next.
    for (YList<CacheEntry>& bucket : cache_) {
        for (int32 i = 0; i < bucket.count; ++i)
            bucket[i].glyph->~YFontGlyph();
        bucket.count = 0;
    }
    std::fill(std::begin(latinGlyphs_), std::end(latinGlyphs_), nullptr);
    glyphArena_.Release();
}

void YFont::ReleaseFace() {
    Hold hold(mutex_);
    ClearGlyphCache();
    if (face_ != nullptr) {
        YCloseFontFace(face_, library_);
        face_ = nullptr;
        library_ = nullptr;
    }
    std::free(faceMemory_);
    faceMemory_ = nullptr;
}

void YFont::OpenFace(const void* data, int32 size, const YString* path) {
    ReleaseFace();
    FT_Face face = nullptr;
    YFontLibraryRecord* record = nullptr;
    const int32 error = YOpenFontFace(data, size, path, &face, &record);
    if (error != 0)
        ThrowFaceError(error);
    face_ = face;
    library_ = record;
    SetFromFace(face);
    ascent = descent = lineHeight = 0;
}

void YFont::LoadFromMemory(const void* data, int32 size) {
    Hold hold(mutex_);
    OpenFace(data, size, nullptr);
}

void YFont::LoadFromDescriptor(const YFontDescriptor& descriptor) {
    Hold hold(mutex_);
    const YString path = descriptor.fileName;
    OpenFace(nullptr, 0, &path);
    fileName = path;
}

void YFont::LoadSystemFont(const YString& name, bool bold, bool italic, bool anyStyle) {
    Hold hold(mutex_);
    LoadFromDescriptor(FindSystemFontFile(name, bold, italic, anyStyle));
    SetStyle(bold, italic);
}

void YFont::LoadFromStream(YStream& stream) {
    Hold hold(mutex_);
    const int64 size = stream.GetSize() - stream.GetPosition();
    if (size < 0 || size > 0x7FFFFFFF)
        throw YException(YString(), YTranslate(YString("Could not read the font file.")), 0);
    uint8* block = static_cast<uint8*>(std::malloc(size_t(size > 0 ? size : 1)));
    if (block == nullptr)
        throw YException(YString(), YTranslate(YString("Out of memory.")), 0);
    try {
        int32 got = 0;
        while (got < size) {
            const int32 n = stream.Read(block + got, int32(size - got));
            if (n <= 0)
                break;
            got += n;
        }
        if (got < size)
            throw YException(YString(), YTranslate(YString("Could not read the font file.")), 0);
        LoadFromMemory(block, int32(size));
    } catch (...) {
        std::free(block);
        throw;
    }
    faceMemory_ = block;
}

void YFont::LoadFromFileStream(const YString& path) {
    Hold hold(mutex_);
    YFileStream stream(path, YFileStream::kRead);
    LoadFromStream(stream);
    fileName = path;
}

void YFont::LoadFromMemoryStream(YMemoryStream& stream) {
    Hold hold(mutex_);
    // The whole content, from its first byte, whatever the position.
    LoadFromMemory(stream.GetBuffer().Data(), stream.GetLength());
}

void YFont::SetStyle(bool bold, bool italic) {
    Hold hold(mutex_);
    ClearGlyphCache();
    FT_Matrix matrix = {0x10000, 0, 0, 0x10000};
    if (italic && (styleFlags & kItalic) == 0) {
        styleFlags |= kItalic;
        matrix.xy = 0x4000;
        if (bold && (styleFlags & kBold) == 0) {
            styleFlags |= kBold;
            matrix.xx = 0x14000;
        }
    } else if (bold && (styleFlags & kBold) == 0) {
        styleFlags |= kBold;
        matrix.xx = 0x14000;
    } else {
        return;
    }
    if (face_ != nullptr)
        FT_Set_Transform(face_, &matrix, nullptr);
}

void YFont::ApplySize(double newHeight, double newWidth) {
    // Sizes whose conversion to FreeType's integers would be undefined, and
    // mixed signs (half points, half pixels), are refused like any size
    // FreeType refuses.
    const double kLimit = 0x7FFFFFFF;
    if (!(std::fabs(newHeight) <= kLimit / 64) || !(std::fabs(newWidth) <= kLimit / 64))
        ThrowSizeRefused();
    FT_Error error;
    if (newWidth >= 0 && newHeight >= 0) {
        error = FT_Set_Char_Size(face_, FT_F26Dot6(newWidth * 64), FT_F26Dot6(newHeight * 64), 0, 0);
    } else {
        if (newWidth > 0 || newHeight > 0)
            ThrowSizeRefused();
        error = FT_Set_Pixel_Sizes(face_, FT_UInt(-newWidth), FT_UInt(-newHeight));
    }
    if (error != 0 || face_->size == nullptr || face_->size->metrics.height <= 0)
        ThrowSizeRefused();
}

void YFont::SetSize(double newHeight, double newWidth) {
    Hold hold(mutex_);
    ClearGlyphCache();
    if (face_ == nullptr)
        ThrowSizeRefused();
    try {
        ApplySize(newHeight, newWidth);
    } catch (const YException&) {
        // The face goes back to the size its metrics describe.
        if (lineHeight > 0) {
            try {
                ApplySize(height_, width_);
            } catch (const YException&) {
            }
        }
        throw;
    }
    const FT_Size_Metrics& metrics = face_->size->metrics;
    ascent = int32(metrics.ascender / 64);
    descent = -int32(metrics.descender / 64);
    const int32 spacing = int32(metrics.height / 64);
    lineHeight = ascent + descent > spacing ? ascent + descent : spacing;
    height_ = newHeight;
    width_ = newWidth;
}

void YFont::RenderGlyph(char16 code, YFontGlyph& glyph) {
    Hold hold(mutex_);
    YBlockArena* arena = &glyph == rendering_ ? &glyphArena_ : nullptr;
    rendering_ = nullptr;
    glyph.mask = nullptr;
    glyph.ownMask.FreeTiles();
    glyph.advanceX = glyph.advanceY = glyph.left = glyph.top = 0;
    // Loaded without rendering: an outline usually goes straight into the
    // mask; anything else is rendered as a load with rendering would do it.
    // The linear advances stay unscaled: nothing reads them.
    if (face_ != nullptr && FT_Load_Char(face_, code, FT_LOAD_LINEAR_DESIGN) == 0) {
        const FT_GlyphSlot slot = face_->glyph;
        bool rendered = slot->format == FT_GLYPH_FORMAT_OUTLINE && RenderOutline(slot, glyph.ownMask, arena);
        if (!rendered && (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0)) {
            MaskFromBitmap(slot->bitmap, glyph.ownMask, arena);
            rendered = true;
        }
        if (rendered) {
            if (glyph.ownMask.width != 0)
                glyph.mask = &glyph.ownMask;
            glyph.advanceX = int32(slot->advance.x / 64);
            glyph.advanceY = int32(slot->advance.y / 64);
            glyph.left = slot->bitmap_left;
            glyph.top = ascent - slot->bitmap_top;
        }
    }
    glyph.valid = 1;
}

YFontGlyph* YFont::GetGlyph(char16 code) {
    Hold hold(mutex_);
    if (code < 256 && latinGlyphs_[code] != nullptr)
        return latinGlyphs_[code];
    YList<CacheEntry>& bucket = cache_[code & (kBuckets - 1)];
    int32 lo = 0, hi = bucket.count;
    while (lo < hi) {
        const int32 mid = (lo + hi) >> 1;
        if (bucket[mid].code < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < bucket.count && bucket[lo].code == code && bucket[lo].glyph != nullptr) {
        if (code < 256)
            latinGlyphs_[code] = bucket[lo].glyph;
        return bucket[lo].glyph;
    }
    // Its block goes back with the arena, also when rendering fails.
    YFontGlyph* glyph = new (glyphArena_.Take(sizeof(YFontGlyph))) YFontGlyph();
    try {
        rendering_ = glyph;
        RenderGlyph(code, *glyph);
        rendering_ = nullptr;
        if (lo < bucket.count && bucket[lo].code == code)
            bucket[lo].glyph = glyph;
        else
            bucket.Insert(lo, CacheEntry{code, glyph});
        if (code < 256)
            latinGlyphs_[code] = glyph;
    } catch (...) {
        rendering_ = nullptr;
        glyph->~YFontGlyph();
        throw;
    }
    return glyph;
}
