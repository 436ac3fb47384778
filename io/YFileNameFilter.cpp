/*
 * Filters a list of file names in place: the extension text is split into pieces once, then each
 * entry stays or goes by comparing its own extension with them.
 */
#include "io/YFileNameFilter.h"

#include "io/YPath.h"

void FilterByExtensions(YList<YString>& list, const YString& extensions, bool strip) {
    if (extensions.Length() == 0) return;
    static const char16 kSemicolon = ';';
    YList<YString> pieces;
    extensions.Split(&kSemicolon, pieces);
    for (int32 i = pieces.count - 1; i >= 0; --i) {
        if (pieces[i].Length() == 0) pieces.Delete(i);
    }
    int32 i = 0;
    while (i < list.count) {
        const YString extension = YPath::GetExtension(list[i]);
        bool wanted = false;
        for (int32 k = 0; k < pieces.count && !wanted; ++k)
            wanted = YString::CompareNoCase(extension, 0, pieces[k], 0, 0x7FFFFFFF) == 0;
        if (!wanted) {
            // Deleting brings the next entry to index i, so i must not advance.
            list.Delete(i);
            continue;
        }
        if (strip) list[i] = YPath::StripExtension(list[i]);
        ++i;
    }
}
