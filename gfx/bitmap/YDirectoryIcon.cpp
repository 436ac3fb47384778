/*
 * Walks from a folder up through its parents and gives the caller the first ".directoryicon" that
 * loads as a PNG.
 */
#include "core/YException.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YImageFile.h"
#include "io/YFile.h"
#include "io/YPath.h"

void YFile::FindDirectoryIcon(const YString& path, YBitmap& icon) {
    if (!YFile::IsDirectory(path))
        return;
    const YString root("/");
    YString folder = path;
    // The walk ends at "/" without looking for an icon there.
    while (folder.Length() > 0 && YString::CompareNoCase(folder, 0, root, 0, 0x7FFFFFFF) != 0) {
        const YString file = YFile::JoinPath(folder, YString(".directoryicon"));
        if (YFile::Exists(file)) {
            // Read aside: a file that fails to load must not empty the icon.
            YBitmap loaded;
            try {
                YReadPNGFile(loaded, file);
                icon.Recreate(loaded);
                return;
            } catch (const YException&) {
            }
        }
        const YString parent = YPath::GetParent(folder);
        // A parent of the same length means there is no way further up; going on would test the
        // same folder forever.
        if (parent.Length() == folder.Length())
            break;
        folder = parent;
    }
}
