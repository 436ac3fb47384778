/*
 * Instantiates the list box for component items and turns an item's name and description into the
 * markup of its row.
 */
#include "gui/lists/YComponentListBoxItem.h"

#include <memory>

#include "core/YFormat.h"
#include "gui/markup/YSTML.h"

template class YListBoxT<YList<YComponentListBoxItem, YItemType::Owned>>;

YComponentListBoxItem::YComponentListBoxItem(YXmlItem* element_, const YString& name_, const YString& description_)
    : element(element_), name(name_), description(description_) {}

// Ownership of the parsed document passes to the caller; until then the smart pointer frees it if
// parsing throws.
YSTML* YComponentListBoxItem::BuildMarkup(YControl*, bool) {
    std::unique_ptr<YSTML> document(new YSTML());
    document->ParseText(YFormat::Create(YString("<b>{0}</b><justify>{1}")).Arg(name).Arg(description).GetResult());
    return document.release();
}
