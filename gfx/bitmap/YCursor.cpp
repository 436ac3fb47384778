/*
 * Releases what a cursor owns, and replaces its picture.
 */
#include "gfx/bitmap/YCursor.h"

#include "gfx/bitmap/YBitmap.h"

YCursor::~YCursor() {
    attachments.Clear();
    delete image;
}

void YCursor::SetImage(YBitmap* newImage) {
    // Setting the same picture again must not delete it.
    if (newImage == image)
        return;
    delete image;
    image = newImage;
}
