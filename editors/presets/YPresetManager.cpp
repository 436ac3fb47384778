/*
 * Supplies the part of preset stepping that does not depend on the managed type, a fresh read of
 * the file and a wrapped index, and decides from the root's stored date whether an exchange is
 * due.
 */
#include "editors/presets/YPresetManager.h"

YPresetManagerBase::~YPresetManagerBase() {}

int32 YPresetStepIndex(int32 current, int32 step, int32 count) {
    if (count <= 0)
        throw YException(YString(), YString("Index out of range."), YException::kInvalidArgument);
    const int64 i = int64(current) + step;
    if (i >= 0)
        return int32(i % count);
    // Stepping back from 0 among 5 presets gives i = -1, j = 499 and index 4, the last one.
    const int64 j = i + 100 * int64(count);
    return j < 0 ? 0 : int32(j % count);
}

std::unique_ptr<YXmlItem> YReadPresetFileForStepping(const YString& kind) {
    std::unique_ptr<YXmlItem> root(new YXmlItem);
    root->SetName(kind + YString("presets"));
    try {
        root->LoadFile(YPresetFilePath(kind));
    } catch (const YException&) {
        return nullptr;
    }
    return root;
}

bool YPresetManagerBase::IsExchangeDue(const YString& address, int32 intervalDays, YXmlItem& root,
                                       const YDateTime& now) {
    if (address.Length() == 0)
        return false;
    if (!root.HasAttribute(YPresetKeys::kLastOnlineExchange))
        return true;
    const YDateTime last = YDateTime::Parse(root.GetCachedAttribute());
    // With an interval of 7, exactly 604800 seconds is not yet due; one second more is.
    return now.ToSeconds() - last.ToSeconds() > int64(intervalDays) * 86400;
}
