#include "gui/lists/YStyleInstanceList.h"

#include <memory>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlEntities.h"

template class YListBoxT<YStyleRepository::InstanceList>;

namespace {

// Names and paths are shown as they are, never read as markup: a "<" in
// one would otherwise break the row or take the rest of it as tags.
YString Literal(const YString& text) { return YXmlEscape(YXmlEntityTable::Standard(), text); }

}  // namespace

YSharedContent* YStyleInstanceRowContent(const YStyleInstance& instance) {
    std::unique_ptr<YSTML> document(new YSTML());
    document->ParseText(
        YFormat::Create(YTranslate(YString("<b>{0}</b> ({3})<br/><p>Implementation : {1}</p><p>Data : {2}</p>")))
            .Arg(Literal(instance.name))
            .Arg(Literal(instance.style))
            .Arg(Literal(instance.datapath))
            .Arg(YString(instance.scope != 0 ? "user" : "global"))
            .GetResult());
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetMarkup(document.release());
    return content;
}
