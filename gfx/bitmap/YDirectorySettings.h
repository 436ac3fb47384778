#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gfx/bitmap/YBitmap.h"

// How a folder looks in a directory tree that shows folder decorations: the
// standard font of its ".dirsettings" and the icon of the nearest
// ".directoryicon" in it or above it.
struct YDirectoryDecoration {
    // The standard-font index of the folder's name; -1 for the tree's own.
    int32 font = -1;
    // Empty unless a ".directoryicon" was found.
    YBitmap icon;

    // Reads the decorations of the folder name below parentPath. Without
    // decorate nothing is opened and the decoration stays empty. Settings
    // that cannot be read are passed over.
    void Load(const YString& parentPath, const YString& name, bool decorate);
};

// The standard font that the folder's ".dirsettings" chooses through the
// root's "font" attribute (a name outside the standard fonts gives 0), or
// -1 when the folder has no such file, it cannot be read, or it names no
// font.
int32 YReadDirectorySettingsFont(const YString& folder);
