#pragma once

#include <atomic>
#include <memory>

#include "core/YColor.h"
#include "core/YObject.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YRect.h"

class YAlphaMask;
class YBitmap;
class YDrawer;
class YFont;
class YSTML;
class YXmlItem;
struct YSharedContent;

// An object that draws and measures a content itself ("owner-draw"). Every
// call gets the holder, so one object may serve several contents.
class YContentObject : public YObject {
public:
    virtual YContentObject* Clone() const = 0;
    virtual void Draw(YSharedContent* holder, YDrawer& drawer, const YRect& rect) = 0;
    virtual void Measure(YSharedContent* holder, YDrawer& drawer, int32& width, int32& height) = 0;
    virtual bool CanWrap(YSharedContent* holder) = 0;
    virtual int32 WidthForHeight(YSharedContent* holder, YDrawer& drawer, int32 height) = 0;
    // usedWidth may be null.
    virtual int32 HeightForWidth(YSharedContent* holder, YDrawer& drawer, int32 width, int32* usedWidth) = 0;
    virtual int32 MinimalWidth(YSharedContent* holder, YDrawer& drawer) = 0;
    virtual int32 MinimalHeight(YSharedContent* holder, YDrawer& drawer) = 0;
};

// An image of a content as measuring and drawing see it: a bitmap or a
// coverage mask, or nothing.
struct YContentImage {
    YBitmap* bitmap = nullptr;
    YAlphaMask* mask = nullptr;
    int32 width = 0;
    int32 height = 0;

    bool IsSet() const { return bitmap != nullptr || mask != nullptr; }
};

// What a control, list row or menu item shows: a text, a markup document,
// an image, a text beside an image, or something drawn by an object or a
// callback of the caller's, with the font, colours, alphas, alignment,
// borders and text flags that govern drawing. Owners never hold one by
// value but through a YSharedContent, and copy it before changing a shared
// one.
class YContentData : public YObject {
public:
    typedef YString (*TextCallback)(YSharedContent* holder);
    typedef YBitmap* (*BitmapCallback)(YSharedContent* holder);
    typedef void (*DrawCallback)(YSharedContent* holder, YDrawer& drawer, const YRect& rect);

    // flags
    enum : uint16 {
        kText = 0x01,
        kImage = 0x02,
        kOwnerDraw = 0x04,
        kMarkup = 0x08,
        kObjectOwned = 0x10,
        kExplicitBorders = 0x20,
    };
    // imageKind
    enum : int32 {
        kImageBitmap = 0,
        kImageMask = 1,
        kImageStdIcon = 2,
        kImageStdBitmap = 3,
        kImageCallback = 4,
    };
    // arrangement: where the image stands beside the text
    enum : int32 {
        kImageRight = 0,
        kImageLeft = 1,
        kImageBelow = 2,
        kImageAbove = 3,
    };
    // attachmentKind
    enum : int32 {
        kAttachmentBorrowed = 1,
        kAttachmentOwned = 2,
    };

    union ImageValue {
        YBitmap* bitmap;
        YAlphaMask* mask;
        int32 index;
        BitmapCallback callback;
    };

    uint16 flags = 0;
    YString text;
    // YTextFlags of the drawer's AlignedTextOut.
    uint8 textFlags = 8;
    // Multiplies the alpha of the text colour.
    uint8 textAlpha = 255;
    // YStdColor index; -1 takes explicitColor.
    int32 textColor = 0;
    YColor explicitColor{0, 0, 0, 255};
    TextCallback textCallback = nullptr;
    // YStdFont index; -1 is the control's own font.
    int32 font = -1;
    // YDrawer::kFit* flags for fitting the image into its rectangle.
    uint8 imageFlags = 0;
    // Multiplies the drawer's image alpha.
    uint8 imageAlpha = 255;
    // YStdColor index that tints a mask image.
    int32 tintColor = 1;
    int32 imageKind = kImageBitmap;
    ImageValue imageValue{nullptr};
    int32 arrangement = kImageLeft;
    // The smallest gap between text and image; the style's is used when larger.
    int32 spaceBetweenTextAndBitmap = 0;
    DrawCallback drawCallback = nullptr;
    // Owned when flags has kObjectOwned.
    YContentObject* object = nullptr;
    // Owned.
    YSTML* document = nullptr;
    // Inner margins, used only with kExplicitBorders.
    int16 borderX = 0;
    int16 borderY = 0;
    // YAlignment of the content's natural size inside its rectangle.
    uint8 alignment = 5;
    // Set through SetAttachment.
    int32 attachmentKind = kAttachmentBorrowed;
    YObject* attachment = nullptr;

    YContentData();
    // Shares the text, clones an owned object, copies the document, and
    // shares an owned attachment: the last content holding it deletes it.
    YContentData(const YContentData& other);
    YContentData& operator=(const YContentData&) = delete;
    ~YContentData() override;

    // Text beside whatever image is set; drops a text callback.
    void SetText(const YString& newText);
    void SetTextCallback(TextCallback callback);
    // Not owned.
    void SetBitmap(YBitmap* bitmap);
    // Owned from now on, and shared by copies as an owned attachment is; an
    // owned attachment held before is released.
    void SetOwnedBitmap(YBitmap* bitmap);
    // Not owned; drawn in the standard colour colorIndex.
    void SetAlphaMask(YAlphaMask* mask, int32 colorIndex);
    void SetStdIcon(int32 index);
    void SetStdBitmap(int32 index);
    void SetBitmapCallback(BitmapCallback callback);
    void SetBorders(int32 x, int32 y);
    // Back to nothing shown; explicitColor, the borders and the alignment stay.
    void Clear();
    // Takes the document over.
    void SetMarkup(YSTML* newDocument);
    // Parses the markup (single line when textFlags says so). A text that
    // does not parse throws and leaves the content as it was.
    void SetMarkupText(const YString& markup);
    void SetObject(YContentObject* newObject, bool owned);
    void SetDrawCallback(DrawCallback callback);
    // An object kept alive with the content; owned ones are shared by copies.
    void SetAttachment(YObject* newAttachment, bool owned);

    YString DescribeKind(YSharedContent* holder) const;
    // The text callback's result when one is set, else the text.
    YString GetText(YSharedContent* holder) const;
    // The image by imageKind, the standard pictures from the drawer's style;
    // an empty or missing picture is no image.
    YContentImage GetImage(YSharedContent* holder, YDrawer& drawer) const;

    // Reads the content's keys of a control element; missing keys leave the
    // fields as they are.
    void LoadFromXml(YXmlItem& item);

    // --- Measuring and drawing ---------------------------------------------
    // Sizes in pixels through the drawer's style (fonts, pictures, metrics),
    // borders included. Owner-draw is asked first, then the markup, then
    // text and image.

    // The natural size.
    void Measure(YSharedContent* holder, YDrawer& drawer, int32& width, int32& height);
    int32 ComputeWidthForHeight(YSharedContent* holder, YDrawer& drawer, int32 height);
    // usedWidth, when given, receives the width the laid-out content takes.
    int32 ComputeHeightForWidth(YSharedContent* holder, YDrawer& drawer, int32 width, int32* usedWidth);
    int32 ComputeMinimalWidth(YSharedContent* holder, YDrawer& drawer);
    int32 ComputeMinimalHeight(YSharedContent* holder, YDrawer& drawer);
    // Whether the content gets taller when narrowed.
    bool CanWrap(YSharedContent* holder);
    // Placed by the alignment, inside the borders; paints nothing outside
    // the rectangle.
    void Draw(YSharedContent* holder, YDrawer& drawer, int32 x1, int32 y1, int32 x2, int32 y2);

    // Lines split only at line feeds: the widest line and the number of
    // lines times the line height; an empty text is one line high.
    static void MeasureText(YFont* font, const YString& text, int32& width, int32& height);

private:
    void DropObject();
    void DropAttachment();

    int32 BorderX(YDrawer& drawer) const;
    int32 BorderY(YDrawer& drawer) const;
    int32 Gap(YDrawer& drawer) const;
    bool IsVertical() const { return arrangement >= kImageBelow; }
    // Text is shown and not empty.
    bool HasText(const YString& shown) const { return (flags & kText) != 0 && shown.Length() > 0; }
    YContentImage ShownImage(YSharedContent* holder, YDrawer& drawer) const;
    int32 TextWidthForHeight(YFont* font, const YString& shown, int32 height) const;
    int32 TextHeightForWidth(YDrawer& drawer, const YString& shown, int32 width, int32& usedWidth) const;
    void DrawImage(YDrawer& drawer, const YRect& rect, const YContentImage& image, uint8 alpha) const;

    // Holds an owned attachment, so that copies share its lifetime.
    std::shared_ptr<YObject> attachmentShare_;
};

// The reference-counted holder of a content. Whoever keeps a pointer to it
// holds one count; the content is changed only while the count is 1.
struct YSharedContent {
    std::atomic<int32> count{1};
    YContentData data;

    YSharedContent() {}
    explicit YSharedContent(const YContentData& from) : data(from) {}
    YSharedContent(const YSharedContent&) = delete;
    YSharedContent& operator=(const YSharedContent&) = delete;

    // One more owner.
    void AddRef() { count.fetch_add(1, std::memory_order_relaxed); }

    // A new holder with count 1 in the slot.
    static void Create(YSharedContent*& slot);
    // One count less; the last frees the holder. The slot keeps its value.
    static void Release(YSharedContent*& slot);
    // A new holder in the slot, without releasing what it held.
    static void Reset(YSharedContent*& slot);
    // When others share the holder, the slot gets a copy of its own.
    static void MakeUnique(YSharedContent*& slot);
    // The content of the slot, ready to change: a new holder when the slot
    // is empty, a copy of its own when the holder is shared.
    static YContentData& Writable(YSharedContent*& slot);
    // Sets the text of the slot's content (made writable as above) and its
    // text flag; unlike YContentData::SetText the text callback stays.
    // Returns the holder now in the slot.
    static YSharedContent* SetText(YSharedContent*& slot, const YString& text);
};
