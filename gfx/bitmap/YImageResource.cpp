/*
 * Opens a resource library entry and decodes its PNG or TGA data into the given bitmap.
 */
#include "gfx/bitmap/YImageFile.h"
#include "io/YResourceLibrary.h"

void YReadPNGResource(YBitmap& bitmap, YResourceEntry& entry) {
    YReadPNG(bitmap, YResourceLibrary::OpenEntry(entry));
}

void YReadTGAResource(YBitmap& bitmap, YResourceEntry& entry) {
    YReadTGA(bitmap, YResourceLibrary::OpenEntry(entry));
}
