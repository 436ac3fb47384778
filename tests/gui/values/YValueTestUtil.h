#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "gui/markup/YContentData.h"
#include "io/YXmlItem.h"

// UTF-8 of a string, for assertions.
inline std::string Str(const YString& s) {
    const YSharedBuffer bytes = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// The plain text of a content the caller was handed, which is released.
inline std::string Take(YSharedContent* holder) {
    EXPECT_EQ(1, holder->count.load());
    const std::string text = Str(holder->data.text);
    YSharedContent::Release(holder);
    return text;
}

// An element with the given attributes.
inline std::unique_ptr<YXmlItem> Element(std::initializer_list<std::pair<const char*, const char*>> attributes,
                                         const char* name = "value") {
    std::unique_ptr<YXmlItem> item(new YXmlItem);
    item->SetName(name);
    for (const auto& a : attributes) item->SetAttribute(a.first, a.second);
    return item;
}

inline std::string Attribute(YXmlItem& item, const char* name) {
    return item.HasAttribute(name) ? Str(item.GetCachedAttribute()) : std::string("<absent>");
}
