#pragma once

#include <mutex>

#include "core/YTypes.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
class YString;

// The process-wide font library, shared by the fonts and the system font
// list. Internal to the font sources.
//
// One record per engine start. A face opened with it counts in faces; the
// library ends when the engine has been shut down and its last face closed,
// so a font that outlives the engine stays usable.
struct YFontLibraryRecord {
    FT_LibraryRec_* handle = nullptr;
    int32 faces = 0;
    bool ended = false;
};

// Guards the library, its records and the system font list. A font's own
// lock is always taken before this one, never after.
std::recursive_mutex& YFontLibraryLock();

// The running library's record, or a YException when the engine is not
// started. Call with the library lock held.
YFontLibraryRecord& YRunningFontLibrary();

// Opens face 0 of a file (path in UTF-8) or of memory with the running
// library and counts it there; returns the FreeType error (0 on success).
int32 YOpenFontFace(const void* data, int32 size, const YString* path, FT_FaceRec_** face,
                    YFontLibraryRecord** record);
// Closes a face and drops its count, ending a shut-down library with its
// last face.
void YCloseFontFace(FT_FaceRec_* face, YFontLibraryRecord* record);

// Empties the system font list and forgets that it was scanned.
void YEmptySystemFontList();
