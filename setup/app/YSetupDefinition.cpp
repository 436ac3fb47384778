#include "setup/app/YSetupDefinition.h"

#include "io/YXmlItem.h"

namespace YSetupDefinition {

YString PlatformName(const YString& name) { return name + YString("mac"); }

bool HasPlatformAttribute(YXmlItem& item, const YString& name) {
    return item.HasAttribute(PlatformName(name)) || item.HasAttribute(name);
}

YString GetPlatformAttribute(YXmlItem& item, const YString& name, const YString& defaultValue) {
    if (item.HasAttribute(PlatformName(name))) return item.GetCachedAttribute();
    return item.GetAttribute(name, defaultValue);
}

YString GetRequiredPlatformAttribute(YXmlItem& item, const YString& name) {
    if (item.HasAttribute(PlatformName(name))) return item.GetCachedAttribute();
    return item.GetRequiredAttribute(name);
}

int64 ParseInteger(const YString& text) { return YString::ToInt64(text, 10); }

int64 GetInteger(YXmlItem& item, const YString& name, int64 defaultValue) {
    if (!item.HasAttribute(name)) return defaultValue;
    return ParseInteger(item.GetCachedAttribute());
}

int64 GetPlatformInteger(YXmlItem& item, const YString& name, int64 defaultValue) {
    if (item.HasAttribute(PlatformName(name))) return ParseInteger(item.GetCachedAttribute());
    return GetInteger(item, name, defaultValue);
}

bool IsOnPlatform(YXmlItem& item) { return GetInteger(item, "mac", 1) != 0; }

}  // namespace YSetupDefinition
