#pragma once

#include <memory>

#include "core/YString.h"
#include "io/YXmlItem.h"

struct YPresetTreeNode;

// A preset folder stored in a file of its own (extension "ypresets"): the
// folder's element as the document's root, its presets and folders below
// it exactly as the preset file holds them.
namespace YPresetDirectoryFile {

extern const YString kExtension;  // "ypresets"

// Writes folder, with everything in it, to path: indented, "utf-8".
void Export(const YXmlItem& folder, const YString& path);

// Reads a folder file. A file without any element throws "The XML does not
// contain any elements."; a folder without "Name" at any depth throws
// "Could not find required attribute (Name).", so that nothing is imported
// that the preset tree could not show.
std::unique_ptr<YXmlItem> Read(const YString& path);

// Replaces the whole content of folder, an element of document, with copies
// of the children of loaded, then compresses the document's presets and
// writes it to presetFilePath. When that store fails, folder gets its old
// content back (the same elements) and the failure is thrown. On success the
// tree below root, which stands for the document's root element, is built
// afresh.
void Import(YXmlItem& folder, const YXmlItem& loaded, YXmlItem& document, const YString& presetFilePath,
            YPresetTreeNode& root);

}  // namespace YPresetDirectoryFile
