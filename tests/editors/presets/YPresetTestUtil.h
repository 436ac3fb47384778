#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/YException.h"
#include "io/YXmlItem.h"
#include "tests/io/YXmlTestUtil.h"

// A document parsed from UTF-8 text; ' stands for " so that fixtures read
// easily (the parser takes double quotes only).
inline std::string Quoted(std::string xml) {
    for (char& c : xml)
        if (c == '\'')
            c = '"';
    return xml;
}

inline std::unique_ptr<YXmlItem> Doc(const std::string& xml) {
    std::unique_ptr<YXmlItem> item(new YXmlItem);
    LoadBytes(*item, Quoted(xml));
    return item;
}

inline std::string Attr(const YXmlItem& item, const char* name) {
    return U8(item.GetAttribute(S(name), S("<missing>")));
}

// The message of the YException the action throws, or "no exception".
inline std::string ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const YException& e) {
        return U8(e.Message());
    }
    return "no exception";
}

// The names of the presets of a document in document order, joined by ','.
std::string PresetNames(YXmlItem& root);
