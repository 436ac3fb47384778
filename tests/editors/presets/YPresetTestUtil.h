#pragma once

#include <memory>
#include <string>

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

// The names of the presets of a document in document order, joined by ','.
std::string PresetNames(YXmlItem& root);
