/*
 * Keeps one FreeType library for the process and counts the faces opened with it, so that the
 * library outlives a shutdown until its last face is closed. Starting creates the record that
 * opening a face requires, and the caller hands that record back when closing the face. Opening,
 * closing, starting and stopping all run under one lock.
 */
#include "gfx/bitmap/YFontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YFont.h"

namespace {

// Null while the engine is not running. Changed only under the library lock.
YFontLibraryRecord* gRunning = nullptr;

void EndLibrary(YFontLibraryRecord* record) {
    FT_Done_FreeType(record->handle);
    delete record;
}

}  // namespace

std::recursive_mutex& YFontLibraryLock() {
    // Never destroyed: exit steps and late font destructors still take it.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

YFontLibraryRecord& YRunningFontLibrary() {
    if (gRunning == nullptr)
        throw YException(YString(), YTranslate(YString("The font engine is not started.")),
                         YException::kNotInitialized);
    return *gRunning;
}

int32 YOpenFontFace(const void* data, int32 size, const YString* path, FT_FaceRec_** face,
                    YFontLibraryRecord** record) {
    std::lock_guard<std::recursive_mutex> hold(YFontLibraryLock());
    YFontLibraryRecord& library = YRunningFontLibrary();
    FT_Face opened = nullptr;
    FT_Error error;
    if (path != nullptr) {
        const YSharedBuffer name = path->ToUtf8(true);
        error = FT_New_Face(library.handle, reinterpret_cast<const char*>(name.Data()), 0, &opened);
    } else {
        error = FT_New_Memory_Face(library.handle, static_cast<const FT_Byte*>(data), size, 0, &opened);
    }
    if (error != 0)
        return error;
    // Counted only after a successful open, so a failed one leaves nothing to close and the
    // outputs untouched.
    ++library.faces;
    *face = opened;
    *record = &library;
    return 0;
}

void YCloseFontFace(FT_FaceRec_* face, YFontLibraryRecord* record) {
    std::lock_guard<std::recursive_mutex> hold(YFontLibraryLock());
    FT_Done_Face(face);
    // With two faces open at shutdown, the first close brings the count to 1 and the second to 0,
    // which ends the library. The face is closed before this, since ending the library frees its
    // remaining faces too.
    if (record != nullptr && --record->faces == 0 && record->ended)
        EndLibrary(record);
}

void YStartFontEngine() {
    std::lock_guard<std::recursive_mutex> hold(YFontLibraryLock());
    if (gRunning != nullptr)
        return;
    FT_Library handle = nullptr;
    if (FT_Init_FreeType(&handle) != 0)
        throw YException(YString(), YTranslate(YString("Could not start the font engine.")), 0);
    gRunning = new YFontLibraryRecord;
    gRunning->handle = handle;
}

void YShutdownFontEngine() {
    std::lock_guard<std::recursive_mutex> hold(YFontLibraryLock());
    if (gRunning == nullptr)
        return;
    YFontLibraryRecord* record = gRunning;
    gRunning = nullptr;
    YEmptySystemFontList();
    // Set only after the list is emptied: a face closed before this point cannot delete the record
    // that is still used here.
    record->ended = true;
    if (record->faces == 0)
        EndLibrary(record);
}
