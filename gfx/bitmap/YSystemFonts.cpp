/*
 * Keeps one list of descriptors for the ttf and otf files in the system font folder and answers
 * lookups from it. A lookup takes the recursive library lock, lets EnsureSystemFonts scan the
 * folder on first need and then reads the list through SystemFonts. The scan opens the files as
 * FreeType faces, fills descriptors from them and sorts the result by name and style. The binary
 * search and the grouping into families both depend on that order, in which entries with equal
 * names are adjacent. YEmptySystemFontList clears the list and lets the next lookup scan again.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"
#include "core/YTranslation.h"
#include "gfx/bitmap/YFont.h"
#include "gfx/bitmap/YFontEngine.h"
#include "io/YFile.h"

namespace {

typedef std::lock_guard<std::recursive_mutex> Hold;

// Built by the core's start-up row and deleted by its exit step; otherwise
// on first use. Guarded by the library lock.
YFont::DescriptorList* gSystemFonts = nullptr;
bool gScanned = false;

// The bold bit is shifted down one place before the sum, so two different styles can score alike;
// ListOrder then separates them by the raw flags.
int32 StyleBits(const YFontDescriptor* d) {
    return int32(d->styleFlags & YFontDescriptor::kItalic) + int32((d->styleFlags & YFontDescriptor::kBold) >> 1);
}

int32 CompareNames(const YString& a, const YString& b) { return YString::CompareNoCase(a, 0, b, 0, 0x7FFFFFFF); }

// The list's order, made total so that every scan of the same folder gives
// the same list: italic before bold among equals, then the file names.
struct ListOrder {
    int32 operator()(const YFontDescriptor* a, const YFontDescriptor* b) const {
        int32 r = YCompareFontEntries(a, b);
        if (r != 0)
            return r;
        r = int32(a->styleFlags & 3) - int32(b->styleFlags & 3);
        if (r != 0)
            return r;
        for (int32 i = 0; i < a->fileName.Length() && i < b->fileName.Length(); ++i) {
            if (a->fileName[i] != b->fileName[i])
                return int32(a->fileName[i]) - int32(b->fileName[i]);
        }
        return a->fileName.Length() - b->fileName.Length();
    }
};

void BuildFontList() { gSystemFonts = new YFont::DescriptorList(); }

void DeleteFontList() {
    // With the pointer and the flag reset, a later lookup would build and scan a new list instead
    // of using the deleted one.
    Hold hold(YFontLibraryLock());
    delete gSystemFonts;
    gSystemFonts = nullptr;
    gScanned = false;
}

// The system exception text goes to the debug log, which keeps nothing.
void LogSystemException(const char* context) {
    (void)YFormat::Create(YString("SYSTEM EXCEPTION! {0}")).ArgText(context).GetResult();
}

void ScanFolder(YFont::DescriptorList& list) {
    const YString folder = YFile::GetSystemFolder(kFolderFonts);
    YFileTypeFilter filter(YString(), YString("ttf;otf"));
    YFileTypeFilterList filters;
    filters.Add(&filter);
    YList<YString> paths;
    YFile::GetFileList(false, true, YString(), folder, true, paths, &filters);
    for (int32 i = 0; i < paths.count; ++i) {
        FT_Face face = nullptr;
        YFontLibraryRecord* record = nullptr;
        if (YOpenFontFace(nullptr, 0, &paths[i], &face, &record) != 0)
            continue;
        YFontDescriptor* descriptor = new YFontDescriptor();
        // Nothing else owns the descriptor or closes the face yet, so both are released here
        // before the exception goes on.
        try {
            descriptor->fileName = paths[i];
            descriptor->SetFromFace(face);
        } catch (...) {
            delete descriptor;
            YCloseFontFace(face, record);
            throw;
        }
        YCloseFontFace(face, record);
        list.Add(descriptor);
    }
}

}  // namespace

YStartupRow YStartupFontList() { return {&BuildFontList, &DeleteFontList}; }

void YEmptySystemFontList() {
    Hold hold(YFontLibraryLock());
    if (gSystemFonts != nullptr)
        gSystemFonts->Clear();
    gScanned = false;
}

int32 YCompareFontEntries(const YFontDescriptor* a, const YFontDescriptor* b) {
    const int32 r = CompareNames(a->faceName, b->faceName);
    if (r != 0)
        return r;
    return StyleBits(a) - StyleBits(b);
}

// The lock ends with this call, so a caller that uses the returned list must hold it itself; the
// recursive mutex allows the nested locking.
YFont::DescriptorList& YFont::SystemFonts() {
    Hold hold(YFontLibraryLock());
    if (gSystemFonts == nullptr)
        gSystemFonts = new DescriptorList();
    return *gSystemFonts;
}

void YFont::EnsureSystemFonts() {
    Hold hold(YFontLibraryLock());
    if (gScanned)
        return;
    // Set before the scan, so a scan that fails is not tried again on every lookup.
    gScanned = true;
    ReScanSystemFonts();
}

void YFont::ReScanSystemFonts() {
    Hold hold(YFontLibraryLock());
    DescriptorList& list = SystemFonts();
    try {
        ScanFolder(list);
    } catch (const YException&) {
    } catch (...) {
        LogSystemException("YFont::ReScanSystemFonts");
    }
    // Whatever was found is sorted, so that the lookups' search holds.
    try {
        if (list.count > 1)
            list.Sort(0, list.count - 1, ListOrder());
    } catch (...) {
    }
}

const YFontDescriptor& YFont::FindSystemFontFile(const YString& name, bool bold, bool italic, bool anyStyle) {
    Hold hold(YFontLibraryLock());
    EnsureSystemFonts();
    const DescriptorList& list = SystemFonts();
    int32 lo = 0, hi = list.count - 1, found = -1;
    while (lo <= hi) {
        const int32 mid = (lo + hi) >> 1;
        const int32 r = CompareNames(list[mid]->faceName, name);
        if (r == 0) {
            found = mid;
            break;
        }
        if (r < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (found < 0) {
        const YString pattern = YTranslate(YString("Font {0} was not found in the system."));
        throw YException(YString(), YFormat::Create(pattern).Arg(name).GetResult(), 0);
    }
    // The search can land inside a run of equal names: with the name at 5 to 8 and a hit at 7,
    // found moves back to 5.
    while (found > 0 && CompareNames(list[found - 1]->faceName, name) == 0)
        --found;
    for (int32 i = found; i < list.count && CompareNames(list[i]->faceName, name) == 0; ++i) {
        if (list[i]->IsBold() == bold && list[i]->IsItalic() == italic)
            return *list[i];
    }
    // The first entry of the run has the lowest style score, so a face that is neither bold nor
    // italic is preferred.
    if (anyStyle)
        return *list[found];
    const YString pattern = YTranslate(YString("Font {0} was not found in the system with correct styles."));
    throw YException(YString(), YFormat::Create(pattern).Arg(name).GetResult(), 0);
}

void YFont::GetSystemFontFamilies(YList<YFontFamily, YItemType::Owned>& families) {
    Hold hold(YFontLibraryLock());
    EnsureSystemFonts();
    const DescriptorList& list = SystemFonts();
    YFontFamily* family = nullptr;
    for (int32 i = 0; i < list.count; ++i) {
        const YFontDescriptor* entry = list[i];
        // A face without a name cannot be chosen by name: it is not listed.
        if (entry->faceName.Length() == 0)
            continue;
        // Equal names are adjacent in the sorted list, so a change of name starts a new family;
        // the comparison ignores case and the first spelling is kept.
        if (family == nullptr || CompareNames(entry->faceName, family->faceName) != 0) {
            YFontFamily* next = new YFontFamily();
            next->faceName = entry->faceName;
            // The family is freed here if it could not be added, since the list owns it only after
            // Add succeeds.
            try {
                families.Add(next);
            } catch (...) {
                delete next;
                throw;
            }
            family = next;
        }
        if (entry->IsBold())
            family->hasBold = 255;
        if (entry->IsItalic())
            family->hasItalic = 255;
    }
}
