#pragma once

#include <string>

#include "gui/markup/YSTML.h"
#include "gui/window/YControlContent.h"
#include "gui/window/YWindowAutomation.h"
#include "tests/setup/engine/YSetupTestText.h"

namespace setupwindowtest {

// The words of a markup document: each paragraph's runs followed by "|",
// table cells in order.
inline void CollectText(const YSTMLContainer& container, std::string& out) {
    for (int32 i = 0; i < container.items.count; ++i) {
        const YSTMLItem* item = container.items.items[i];
        if (auto* paragraph = dynamic_cast<const YSTMLParagraph*>(item)) {
            for (int32 k = 0; k < paragraph->runs.count; ++k) out += ytest::Utf8(paragraph->runs.items[k]->text);
            out += "|";
        } else if (auto* row = dynamic_cast<const YSTMLTableRow*>(item)) {
            for (int32 k = 0; k < row->cells.count; ++k) CollectText(*row->cells.items[k], out);
        } else if (auto* inner = dynamic_cast<const YSTMLContainer*>(item)) {
            CollectText(*inner, out);
        }
    }
}

// What a content control shows: the words of its markup, or its text.
inline std::string ShownText(YControl& control) {
    auto* shown = dynamic_cast<YControlContent*>(&control);
    if (shown != nullptr && shown->content != nullptr && shown->content->data.document != nullptr) {
        std::string out;
        CollectText(*shown->content->data.document, out);
        return out;
    }
    return ytest::Utf8(YWindowAutomation::Text(control));
}

}  // namespace setupwindowtest
