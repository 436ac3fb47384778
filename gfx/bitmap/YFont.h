#pragma once

#include <atomic>
#include <mutex>

#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBlockArena.h"

struct FT_FaceRec_;
struct FT_GlyphSlotRec_;
struct YFontLibraryRecord;
class YMemoryStream;
class YStream;
class YXmlItem;

// The light description of one face of a font file: where it is and what it
// is called. The system font list keeps one per file.
class YFontDescriptor : public YObject {
public:
    enum : uint32 { kItalic = 1, kBold = 2 };

    // The path of the font file; a load from memory leaves it as it was.
    YString fileName;
    // The family name, followed by a blank and the style name unless that is
    // one of Regular, Italic and Bold.
    YString faceName;
    uint32 styleFlags = 0;

    YFontDescriptor() {}
    ~YFontDescriptor() override {}

    virtual void SetFromFace(FT_FaceRec_* face);

    bool IsBold() const { return (styleFlags & kBold) != 0; }
    bool IsItalic() const { return (styleFlags & kItalic) != 0; }
};

// One rendered character. Advances are whole pixels (truncated); left is the
// column of the mask's first column relative to the pen, top the row of the
// mask's first row below the top of the line.
struct YFontGlyph {
    uint8 valid = 0;
    int32 advanceX = 0;
    int32 advanceY = 0;
    int32 left = 0;
    int32 top = 0;
    // Null for a glyph without pixels, otherwise ownMask. Carries its run list.
    YAlphaMask* mask = nullptr;
    // The glyph's mask lives and dies with the glyph: no allocation of its own.
    YAlphaMask ownMask;

    YFontGlyph() {}
    YFontGlyph(const YFontGlyph&) = delete;
    YFontGlyph& operator=(const YFontGlyph&) = delete;
};

// An entry of the family list handed to font pickers: 255 marks a style
// that some file of the family has.
struct YFontFamily {
    YString faceName;
    uint8 hasBold = 0;
    uint8 hasItalic = 0;
};

// The font's lock: recursive, and taken again on the thread that holds it
// for the price of a comparison, since measuring and drawing hold it for
// their whole call and take it again for every glyph.
class YFontMutex {
public:
    void lock() {
        const void* self = ThreadTag();
        // Only this thread ever stores its own tag, so a stale value read
        // here is never taken for it.
        if (owner_.load(std::memory_order_relaxed) == self) {
            ++depth_;
            return;
        }
        mutex_.lock();
        owner_.store(self, std::memory_order_relaxed);
        depth_ = 1;
    }
    void unlock() {
        if (--depth_ == 0) {
            owner_.store(nullptr, std::memory_order_relaxed);
            mutex_.unlock();
        }
    }

private:
    static const void* ThreadTag() {
        static thread_local char tag;
        return &tag;
    }

    std::mutex mutex_;
    std::atomic<const void*> owner_{nullptr};
    int32 depth_ = 0;
};

// One face of a font file at one size, with an optional synthetic bold or
// slant, rendering characters into coverage masks on demand and keeping
// them until the font changes.
//
// Every operation takes the font's own lock, and the measuring and drawing
// routines hold it for their whole call (YFontLock), so the painting thread
// and measuring threads may use one font at once. A glyph pointer stays
// valid until the font is loaded, resized, restyled or destroyed.
class YFont : public YFontDescriptor {
public:
    typedef YList<YFontDescriptor, YItemType::Owned> DescriptorList;

    // Pixels; set by SetSize, 0 after every load.
    int32 ascent = 0;
    int32 descent = 0;
    int32 lineHeight = 0;
    // Pixels added after every character's advance.
    int32 charSpacing = 0;

    YFont();
    ~YFont() override;
    YFont(const YFont&) = delete;
    YFont& operator=(const YFont&) = delete;

    virtual void ClearGlyphCache();
    virtual void ReleaseFace();
    // The memory stays the caller's and must outlive the face.
    virtual void LoadFromMemory(const void* data, int32 size);
    virtual void LoadFromDescriptor(const YFontDescriptor& descriptor);
    virtual void LoadSystemFont(const YString& faceName, bool bold, bool italic, bool anyStyle);
    // Synthesises only the styles the face lacks: a slant for italic, a
    // quarter more width for bold.
    virtual void SetStyle(bool bold, bool italic);
    // Values of 0 and above are points at 72 dots per inch, negative ones
    // pixels; a width of 0 follows the height.
    virtual void SetSize(double newHeight, double newWidth);
    virtual void RenderGlyph(char16 code, YFontGlyph& glyph);
    virtual YFontGlyph* GetGlyph(char16 code);

    // The stream from its position to its end becomes the font's own memory.
    void LoadFromStream(YStream& stream);
    void LoadFromFileStream(const YString& path);
    // The stream keeps the memory and must outlive the face.
    void LoadFromMemoryStream(YMemoryStream& stream);
    void LoadFromXml(const YXmlItem& item);
    void SaveToXml(YXmlItem& item) const;

    double Height() const { return height_; }
    double Width() const { return width_; }
    bool HasFace() const { return face_ != nullptr; }

    // --- Measuring -----------------------------------------------------------

    // Characters of text for a line of maxWidth pixels, breaking after white
    // space or at a line feed when one was seen.
    int32 FindLineBreak(const YString& text, int32 maxWidth, int32* width = nullptr);
    // Characters that fit maxWidth, up to the first line feed, ignoring
    // break opportunities.
    int32 FitCharacters(const YString& text, int32 maxWidth, int32* width = nullptr);
    // Advance plus spacing of every character.
    int32 GetTextWidth(const YString& text);
    // Lines the text takes at width when broken by FindLineBreak; a piece of
    // which not one character fits takes a line of its own, up to and
    // including the next white space.
    int32 CountLines(const YString& text, int32 maxWidth);

    // --- The system font list --------------------------------------------------

    // The process-wide list, in the order of YCompareFontEntries.
    static DescriptorList& SystemFonts();
    // Scans once per engine start.
    static void EnsureSystemFonts();
    // Appends every TrueType and OpenType file of the fonts folder and its
    // subfolders, then sorts; never throws.
    static void ReScanSystemFonts();
    // Owned by the list.
    static const YFontDescriptor& FindSystemFontFile(const YString& faceName, bool bold, bool italic,
                                                     bool anyStyle);
    // Appends one new entry per face name; the caller owns them.
    static void GetSystemFontFamilies(YList<YFontFamily, YItemType::Owned>& families);

    YFontMutex& Mutex() const { return mutex_; }

private:
    struct CacheEntry {
        char16 code;
        YFontGlyph* glyph;
    };
    static constexpr int32 kBuckets = 64;

    void OpenFace(const void* data, int32 size, const YString* path);
    void ApplySize(double newHeight, double newWidth);
    bool RenderOutline(FT_GlyphSlotRec_* slot, YAlphaMask& mask, YBlockArena* arena);

    mutable YFontMutex mutex_;
    FT_FaceRec_* face_ = nullptr;
    // The library the face was opened with; it lives while the face does.
    YFontLibraryRecord* library_ = nullptr;
    uint8* faceMemory_ = nullptr;
    double height_ = 0;
    double width_ = 0;
    YList<CacheEntry> cache_[kBuckets];
    // The cached glyphs of the codes below 256, found without a search:
    // measuring asks for one glyph per character.
    YFontGlyph* latinGlyphs_[256] = {};
    // The cached glyphs and their masks' tile tables, freed at once when the
    // cache empties.
    YBlockArena glyphArena_;
    // The cached glyph GetGlyph is rendering; only its table comes from the
    // arena, so rendering a glyph again never grows the arena.
    YFontGlyph* rendering_ = nullptr;
};

// Holds a font's lock for a whole measuring or drawing call; a null font is
// allowed and holds nothing.
class YFontLock {
public:
    explicit YFontLock(const YFont* font) : font_(font) {
        if (font_ != nullptr)
            font_->Mutex().lock();
    }
    ~YFontLock() {
        if (font_ != nullptr)
            font_->Mutex().unlock();
    }
    YFontLock(const YFontLock&) = delete;
    YFontLock& operator=(const YFontLock&) = delete;

private:
    const YFont* font_;
};

// Names without regard to ASCII case, then the number of style bits set.
int32 YCompareFontEntries(const YFontDescriptor* a, const YFontDescriptor* b);

// Starts the process-wide font library (the module's constructor calls it).
// Throws when the library cannot start.
void YStartFontEngine();
// Empties the system font list and ends the library; a font still open
// keeps the library alive until it closes its face. A second call does
// nothing.
void YShutdownFontEngine();
