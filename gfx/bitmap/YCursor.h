#pragma once

#include "core/YAttachmentTable.h"
#include "core/YObject.h"
#include "core/YTypes.h"

class YBitmap;

// A mouse cursor of a style: its picture, the hot spot within it, and the
// alpha below which a pixel counts as transparent. Others attach data under
// four-character keys (objects of kind 2 die with the cursor).
class YCursor : public YObject {
public:
    YAttachmentTable<8> attachments;
    // Owned; null until a picture is set.
    YBitmap* image = nullptr;
    int16 hotX = 0;
    int16 hotY = 0;
    uint8 minAlpha = 0;

    YCursor() {}
    YCursor(const YCursor&) = delete;
    YCursor& operator=(const YCursor&) = delete;
    ~YCursor() override;

    // Takes the picture, deleting the previous one.
    void SetImage(YBitmap* newImage);
};
