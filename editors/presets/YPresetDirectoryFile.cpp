/*
 * Moves a preset folder between the preset document and a file of its own. Read yields a checked
 * element for Import, which swaps the folder's children, stores the document and only then
 * rebuilds the tree, so a failed store leaves the tree untouched.
 */
#include "editors/presets/YPresetDirectoryFile.h"

#include <vector>

#include "core/YException.h"
#include "core/YTranslation.h"
#include "editors/presets/YPresetFile.h"
#include "editors/presets/YPresetTree.h"

namespace YPresetDirectoryFile {

const YString kExtension("ypresets");

namespace {

// The folders the tree would build nodes for must all carry a name.
void CheckFolderNames(const YXmlItem& item) {
    for (int32 i = 0; i < item.ChildCount(); i++) {
        const YXmlItem& child = *item.Child(i);
        if (!YIsDirectoryElement(child))
            continue;
        // Called only for its exception when the name is missing; the value is not used.
        child.GetRequiredAttribute(YPresetKeys::kFolderName);
        CheckFolderNames(child);
    }
}

}  // namespace

void Export(const YXmlItem& folder, const YString& path) {
    folder.SaveFile(path, false, YPresetKeys::kEncoding);
}

std::unique_ptr<YXmlItem> Read(const YString& path) {
    std::unique_ptr<YXmlItem> loaded(new YXmlItem);
    loaded->LoadFile(path);
    // A file without markup loads as nothing at all: it is no folder.
    if (loaded->Name().Length() == 0)
        throw YException(YString(), YTranslate("The XML does not contain any elements."), YException::kGeneral);
    CheckFolderNames(*loaded);
    return loaded;
}

void Import(YXmlItem& folder, const YXmlItem& loaded, YXmlItem& document, const YString& presetFilePath,
            YPresetTreeNode& root) {
    // Checked again before anything is detached, so a bad document that did not come from Read
    // leaves the folder untouched.
    CheckFolderNames(loaded);
    std::vector<std::unique_ptr<YXmlItem>> old;
    // Detached rather than deleted, so the elements can be put back. Taking index 0 each time
    // keeps their order.
    while (folder.ChildCount() > 0)
        old.emplace_back(folder.DetachSubItem(0));
    try {
        for (int32 i = 0; i < loaded.ChildCount(); i++) {
            const YXmlItem& source = *loaded.Child(i);
            folder.AddSubItem(source.Name())->Assign(source);
        }
        YCompressPresets(document);
        YSavePresetFile(document, presetFilePath);
    } catch (...) {
        // Copies made so far go first, so the old elements return to an empty folder in their old
        // order.
        while (folder.ChildCount() > 0)
            folder.DeleteSubItem(folder.ChildCount() - 1);
        for (auto& item : old)
            folder.AppendSubItem(item.release());
        throw;
    }
    // The replaced elements live in old until this function returns, so the tree is rebuilt before
    // they are destroyed.
    root.DeleteChildren();
    root.LoadDirectories(document);
}

}  // namespace YPresetDirectoryFile
