/*
 * Keeps what a control or row shows as flag bits plus the fields those bits bring into play, and
 * shares such contents between owners by counting. The setters for text and images add their bit,
 * so both can be shown together, while markup, drawing objects and draw callbacks first wipe the
 * content through Clear. A content may own its object (under a flag bit), its document, and its
 * attachment, whose shared pointer copies join. A caller changes a counted content through
 * Writable, which first copies one that others hold, so they go on seeing the old state.
 */
#include "gui/markup/YContentData.h"

#include "core/YEnumNames.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlItem.h"

// The members' own initialisers have run by now, so Clear finds null pointers and has nothing to
// delete.
YContentData::YContentData() { Clear(); }

YContentData::YContentData(const YContentData& other)
    : YObject(),
      flags(other.flags),
      text(other.text),
      textFlags(other.textFlags),
      textAlpha(other.textAlpha),
      textColor(other.textColor),
      explicitColor(other.explicitColor),
      textCallback(other.textCallback),
      font(other.font),
      imageFlags(other.imageFlags),
      imageAlpha(other.imageAlpha),
      tintColor(other.tintColor),
      imageKind(other.imageKind),
      imageValue(other.imageValue),
      arrangement(other.arrangement),
      spaceBetweenTextAndBitmap(other.spaceBetweenTextAndBitmap),
      drawCallback(other.drawCallback),
      borderX(other.borderX),
      borderY(other.borderY),
      alignment(other.alignment),
      attachmentKind(other.attachmentKind),
      attachment(other.attachment),
      attachmentShare_(other.attachmentShare_) {
    // An owned attachment set by hand has no share to join: the copy only
    // borrows it, so it is deleted once.
    if (attachmentKind == kAttachmentOwned && attachmentShare_ == nullptr)
        attachmentKind = kAttachmentBorrowed;
    // Smart pointers hold both copies until neither can throw any more: the destructor does not
    // run for an object whose constructor throws, so a failing document copy would otherwise leak
    // the cloned object.
    std::unique_ptr<YContentObject> objectCopy;
    if (other.object != nullptr && (other.flags & kObjectOwned) != 0)
        objectCopy.reset(other.object->Clone());
    std::unique_ptr<YSTML> documentCopy;
    if (other.document != nullptr)
        documentCopy.reset(new YSTML(*other.document));
    // A borrowed object is shared by its pointer, so it has to outlive the copy as well.
    if ((other.flags & kObjectOwned) != 0)
        object = objectCopy.release();
    else
        object = other.object;
    // Ownership of nothing is not recorded, whether there was no object to clone or Clone gave
    // null.
    if (object == nullptr)
        flags = uint16(flags & ~kObjectOwned);
    document = documentCopy.release();
}

YContentData::~YContentData() {
    DropObject();
    delete document;
    document = nullptr;
    DropAttachment();
}

void YContentData::DropObject() {
    // Reads the ownership bit, so it must run before flags is overwritten. The bit itself stays
    // set, but with the pointer null a second call deletes nothing.
    if ((flags & kObjectOwned) != 0)
        delete object;
    object = nullptr;
}

void YContentData::DropAttachment() {
    if (attachmentKind == kAttachmentOwned) {
        // Without a share this content is the one owner and deletes directly. With a share, the
        // reset below deletes the attachment once no copy holds it any more.
        if (attachmentShare_ == nullptr)
            delete attachment;
    }
    attachmentShare_.reset();
    attachment = nullptr;
}

void YContentData::SetText(const YString& newText) {
    // Adds to the bits already set. Markup and owner-draw are tested before text when drawing, so
    // a content that had either goes on showing it until Clear is called.
    flags |= kText;
    text = newText;
    textCallback = nullptr;
}

void YContentData::SetTextCallback(TextCallback callback) {
    // The plain text stays stored, and GetText falls back to it if the callback is set to null
    // again.
    flags |= kText;
    textCallback = callback;
}

void YContentData::SetBitmap(YBitmap* bitmap) {
    flags |= kImage;
    imageKind = kImageBitmap;
    imageValue.bitmap = bitmap;
}

void YContentData::SetOwnedBitmap(YBitmap* bitmap) {
    // The attachment carries the lifetime, and the image merely points at the same bitmap.
    SetAttachment(bitmap, true);
    SetBitmap(bitmap);
}

void YContentData::SetAlphaMask(YAlphaMask* mask, int32 colorIndex) {
    flags |= kImage;
    imageKind = kImageMask;
    imageValue.mask = mask;
    tintColor = colorIndex;
}

void YContentData::SetStdIcon(int32 index) {
    flags |= kImage;
    imageKind = kImageStdIcon;
    imageValue.index = index;
}

void YContentData::SetStdBitmap(int32 index) {
    flags |= kImage;
    imageKind = kImageStdBitmap;
    imageValue.index = index;
}

void YContentData::SetBitmapCallback(BitmapCallback callback) {
    flags |= kImage;
    imageKind = kImageCallback;
    imageValue.callback = callback;
}

void YContentData::SetBorders(int32 x, int32 y) {
    flags |= kExplicitBorders;
    borderX = int16(x);
    borderY = int16(y);
}

void YContentData::Clear() {
    // The drops come first because they read the ownership bit in flags and attachmentKind, which
    // are both reset further down.
    DropObject();
    delete document;
    document = nullptr;
    DropAttachment();
    flags = 0;
    text = YString();
    textFlags = 8;
    textAlpha = 255;
    textColor = 0;
    textCallback = nullptr;
    font = -1;
    imageFlags = 0;
    imageAlpha = 255;
    tintColor = 1;
    imageKind = kImageBitmap;
    imageValue.bitmap = nullptr;
    arrangement = kImageLeft;
    spaceBetweenTextAndBitmap = 0;
    drawCallback = nullptr;
    attachmentKind = kAttachmentBorrowed;
}

void YContentData::SetMarkup(YSTML* newDocument) {
    // The document shown already must survive the Clear.
    if (newDocument == document)
        document = nullptr;
    Clear();
    flags |= kMarkup;
    document = newDocument;
}

void YContentData::SetMarkupText(const YString& markup) {
    // Parsing ends before anything is changed, so a throw costs nothing but the new document. The
    // single-line bit is also read here, since Clear puts textFlags back to 8.
    std::unique_ptr<YSTML> parsed(new YSTML);
    parsed->singleLine = (textFlags & YTextFlags::SingleLine) != 0;
    parsed->ParseText(markup);
    Clear();
    flags |= kMarkup;
    document = parsed.release();
}

void YContentData::SetObject(YContentObject* newObject, bool owned) {
    // The object shown already must survive the Clear.
    if (newObject == object)
        object = nullptr;
    // Clear zeroes flags, so the owner-draw and ownership bits can be set only after it.
    Clear();
    drawCallback = nullptr;
    object = newObject;
    flags |= kOwnerDraw;
    if (owned)
        flags |= kObjectOwned;
    else
        flags = uint16(flags & ~kObjectOwned);
}

void YContentData::SetDrawCallback(DrawCallback callback) {
    Clear();
    object = nullptr;
    drawCallback = callback;
    flags |= kOwnerDraw;
    flags = uint16(flags & ~kObjectOwned);
}

void YContentData::SetAttachment(YObject* newAttachment, bool owned) {
    // The attachment held already stays as it is.
    if (newAttachment == attachment && newAttachment != nullptr)
        return;
    // The share is made before the old attachment is dropped, so a failing allocation leaves the
    // old one in place.
    std::shared_ptr<YObject> share;
    if (owned && newAttachment != nullptr)
        share.reset(newAttachment);
    DropAttachment();
    attachment = newAttachment;
    attachmentShare_ = std::move(share);
    attachmentKind = owned && newAttachment != nullptr ? kAttachmentOwned : kAttachmentBorrowed;
}

YString YContentData::DescribeKind(YSharedContent* holder) const {
    (void)holder;
    // Tests the kinds in the order drawing does. A text with an image beside it is described by
    // its text.
    if ((flags & kOwnerDraw) != 0)
        return YString("Owner-draw");
    if ((flags & kMarkup) != 0)
        return YString("STML");
    if ((flags & kText) != 0)
        return textCallback != nullptr ? YString("Text by callback") : text;
    if ((flags & kImage) != 0)
        return YString("Image");
    return YString("Unknown YContent value");
}

YString YContentData::GetText(YSharedContent* holder) const {
    return textCallback != nullptr ? textCallback(holder) : text;
}

YContentImage YContentData::GetImage(YSharedContent* holder, YDrawer& drawer) const {
    YContentImage image;
    // imageKind tells which member of the union is valid, so no other member may be read.
    switch (imageKind) {
    case kImageBitmap:
        image.bitmap = imageValue.bitmap;
        break;
    case kImageMask:
        image.mask = imageValue.mask;
        break;
    case kImageStdIcon:
        image.bitmap = drawer.GetStdIcon(imageValue.index);
        break;
    case kImageStdBitmap:
        image.bitmap = drawer.GetStdBitmap(imageValue.index);
        break;
    case kImageCallback:
        image.bitmap = imageValue.callback != nullptr ? imageValue.callback(holder) : nullptr;
        break;
    default:
        break;
    }
    if (image.bitmap != nullptr) {
        image.width = image.bitmap->width;
        image.height = image.bitmap->height;
    } else if (image.mask != nullptr) {
        image.width = image.mask->width;
        image.height = image.mask->height;
    }
    // A picture of 0 by 16 pixels comes back as no image, so callers testing IsSet reserve neither
    // room nor a gap for it.
    if (image.width <= 0 || image.height <= 0)
        return YContentImage();
    return image;
}

void YContentData::LoadFromXml(YXmlItem& item) {
    // GetCachedAttribute takes no key: it belongs to the HasAttribute just before it, so each pair
    // must stay together. Markup wins over text and pictures, and an icon over a bitmap.
    if (item.HasAttribute("stml")) {
        SetMarkupText(item.GetCachedAttribute());
    } else {
        if (item.HasAttribute("text"))
            SetText(item.GetCachedAttribute());
        if (item.HasAttribute("icon"))
            SetStdIcon(YStdIcon::Parse(item.GetCachedAttribute()));
        else if (item.HasAttribute("bitmap"))
            SetStdBitmap(YStdBitmap::Parse(item.GetCachedAttribute()));
    }
    // Font and spacing are read after the markup because SetMarkupText runs Clear, which would
    // reset them.
    if (item.HasAttribute("font"))
        font = YStdFont::Parse(item.GetCachedAttribute());
    if (item.HasAttribute("alignment"))
        alignment = YAlignment::Parse(item.GetCachedAttribute());
    if (item.HasAttribute("borderx"))
        borderX = int16(YString::ToInt64(item.GetCachedAttribute(), 10));
    if (item.HasAttribute("bordery"))
        borderY = int16(YString::ToInt64(item.GetCachedAttribute(), 10));
    if (item.HasAttribute("spacebetweentextandbitmap"))
        spaceBetweenTextAndBitmap = int32(YString::ToInt64(item.GetCachedAttribute(), 10));
}

// --- Shared holder -------------------------------------------------------------

void YSharedContent::Create(YSharedContent*& slot) { slot = new YSharedContent; }

void YSharedContent::Release(YSharedContent*& slot) {
    YSharedContent* holder = slot;
    if (holder == nullptr)
        return;
    // fetch_sub gives the count before the subtraction, so 1 means this was the last owner. The
    // acquire-release order lets the deleting thread see what other owners wrote before they let
    // go.
    if (holder->count.fetch_sub(1, std::memory_order_acq_rel) <= 1)
        delete holder;
}

void YSharedContent::Reset(YSharedContent*& slot) { slot = new YSharedContent; }

YContentData& YSharedContent::Writable(YSharedContent*& slot) {
    if (slot == nullptr)
        Create(slot);
    else
        MakeUnique(slot);
    return slot->data;
}

YSharedContent* YSharedContent::SetText(YSharedContent*& slot, const YString& text) {
    YContentData& data = Writable(slot);
    data.text = text;
    data.flags |= YContentData::kText;
    return slot;
}

void YSharedContent::MakeUnique(YSharedContent*& slot) {
    YSharedContent* holder = slot;
    if (holder == nullptr || holder->count.load(std::memory_order_acquire) < 2)
        return;
    // Copy first: a copy that throws leaves the slot and the count as they were.
    YSharedContent* copy = new YSharedContent(holder->data);
    // With a count of 3, the old holder goes down to 2 and the copy starts at 1. Should the other
    // owners let go in the meantime, this release is the last one and frees the old holder.
    Release(holder);
    slot = copy;
}
