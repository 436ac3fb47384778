#pragma once

#include <memory>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"

class YMemoryStream;

// The preset file of a kind of preset: the kind followed by "presets.xml"
// in the user's application-support folder of the framework.
YString YPresetFilePath(const YString& kind);

// The names of the preset file's elements and attributes.
namespace YPresetKeys {
extern const YString kPreset;         // "preset"
extern const YString kDirectory;      // "Directory"
extern const YString kName;           // "name" of a preset
extern const YString kFolderName;     // "Name" of a folder
extern const YString kCompressed;     // "compressed"
extern const YString kExchangeIndex;  // "ExchangeIndex"
extern const YString kLastOnlineExchange;  // "LastOnlineExchange"
extern const YString kEncoding;       // "utf-8"
}  // namespace YPresetKeys

bool YIsPresetElement(const YXmlItem& item);
bool YIsDirectoryElement(const YXmlItem& item);

// Every "preset" below root, folders at any depth included, in document
// order; root itself is not looked at.
void YCollectPresets(YXmlItem& root, YXmlItem::ItemPointers& out);

// Turns one plain preset into its compressed form: only "name",
// "compressed" = "1" and "ExchangeIndex" (when it has one) stay, and the text holds the plain element written
// through zlib, as upper-case hexadecimal. Throws when it has no "name".
void YCompressPreset(YXmlItem& preset);

// Turns every plain preset below element into its compressed form and
// answers how many it turned. A preset without "name" ends the walk and
// the answer is 0; the presets compressed before it stay compressed.
int32 YCompressPresets(YXmlItem& element);

// The plain form of a compressed preset (one with "compressed", whatever
// its value), decoded from its text; null for a plain preset. Text that is
// not hexadecimal, or bytes that hold no element, throw.
std::unique_ptr<YXmlItem> YExpandPreset(YXmlItem& preset);
// Inflates zlib bytes into out; false when they are no zlib data. Throws
// "The compressed preset is too large." when they inflate beyond the
// largest plain preset file.
bool YInflatePreset(YMemoryStream& bytes, YMemoryStream& out);

// Writes the whole document to the preset file: indented, "utf-8".
void YSavePresetFile(const YXmlItem& root, const YString& path);
