#include "editors/presets/YPresetFile.h"

#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YStream.h"
#include "io/YZLibStream.h"

namespace YPresetKeys {
const YString kPreset("preset");
const YString kDirectory("Directory");
const YString kName("name");
const YString kFolderName("Name");
const YString kCompressed("compressed");
const YString kExchangeIndex("ExchangeIndex");
const YString kLastOnlineExchange("LastOnlineExchange");
const YString kEncoding("utf-8");
}  // namespace YPresetKeys

using namespace YPresetKeys;

namespace {

// The user's application-support folder of the framework.
constexpr int32 kUserDataFolder = 1;

// The plain form of one preset is a few kilobytes; far more is a damaged or
// hostile preset whose few bytes would inflate without end.
constexpr int32 kMaxPlainPresetBytes = 16 << 20;

}  // namespace

bool YInflatePreset(YMemoryStream& bytes, YMemoryStream& out) {
    bool tooLarge = false;
    try {
        YZLibStream zlib(&bytes, false, 100);
        char buffer[16384];
        for (int32 n; (n = zlib.Read(buffer, int32(sizeof buffer))) > 0;) {
            if (n > kMaxPlainPresetBytes - out.GetLength()) {
                tooLarge = true;
                break;
            }
            out.Write(buffer, n);
        }
    } catch (const YException&) {
        return false;
    }
    if (tooLarge)
        throw YException(YString(), YTranslate("The compressed preset is too large."), YException::kDataFailure);
    return true;
}

YString YPresetFilePath(const YString& kind) {
    return YFile::JoinPath(YFile::GetSystemFolder(kUserDataFolder), kind + YString("presets.xml"));
}

bool YIsPresetElement(const YXmlItem& item) {
    return YString::CompareNoCase(item.Name(), 0, kPreset, 0, 0x7FFFFFFF) == 0;
}

bool YIsDirectoryElement(const YXmlItem& item) {
    return YString::CompareNoCase(item.Name(), 0, kDirectory, 0, 0x7FFFFFFF) == 0;
}

void YCollectPresets(YXmlItem& root, YXmlItem::ItemPointers& out) {
    YXmlTreeIterator walk(root);
    while (YXmlItem* item = walk.Next())
        if (YIsPresetElement(*item))
            out.Add(item);
}

void YCompressPreset(YXmlItem& preset) {
    const YString name = preset.GetRequiredAttribute(kName);
    // The exchange reads the index without expanding: a preset that lost it
    // would be sent back to the server.
    const bool exchanged = preset.HasAttribute(kExchangeIndex);
    const YString index = exchanged ? preset.GetCachedAttribute() : YString();
    YMemoryStream bytes;
    preset.SaveCompressed(bytes, kEncoding);
    const YString hex = YStream::ReadAllAsHex(bytes, true);
    preset.Clear();
    preset.SetAttribute(kName, name);
    preset.SetAttribute(kCompressed, YString("1"));
    if (exchanged)
        preset.SetAttribute(kExchangeIndex, index);
    preset.SetText(hex);
}

int32 YCompressPresets(YXmlItem& element) {
    int32 count = 0;
    YXmlTreeIterator walk(element);
    while (YXmlItem* item = walk.Next()) {
        if (!YIsPresetElement(*item))
            continue;
        if (!item->HasAttribute(kName))
            return 0;
        if (item->HasAttribute(kCompressed))
            continue;
        // The walk goes on below the preset, which has no children left.
        YCompressPreset(*item);
        count++;
    }
    return count;
}

std::unique_ptr<YXmlItem> YExpandPreset(YXmlItem& preset) {
    if (!preset.HasAttribute(kCompressed))
        return nullptr;
    YMemoryStream bytes;
    preset.GetBinaryValue(bytes, false);
    std::unique_ptr<YXmlItem> plain(new YXmlItem);
    // zlib first, the same bytes as plain XML when that fails.
    YMemoryStream inflated;
    bool loaded = false;
    if (YInflatePreset(bytes, inflated)) {
        YStream::Rewind(inflated);
        try {
            loaded = plain->Load(inflated);
        } catch (const YException&) {
        }
    }
    if (!loaded) {
        plain.reset(new YXmlItem);
        YStream::Rewind(bytes);
        plain->Load(bytes);
    }
    // Empty text would otherwise load as a preset without any setting.
    if (plain->Name().Length() == 0)
        throw YException(YString(), YTranslate("The XML does not contain any elements."), YException::kGeneral);
    return plain;
}

void YSavePresetFile(const YXmlItem& root, const YString& path) {
    YFile::MakeFolderFor(path);
    root.SaveFile(path, false, kEncoding);
}
