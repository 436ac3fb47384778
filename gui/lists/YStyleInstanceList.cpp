#include "gui/lists/YStyleInstanceList.h"

#include <memory>

#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/markup/YSTML.h"

template class YListBoxT<YStyleRepository::InstanceList>;

YSharedContent* YStyleInstanceRowContent(const YStyleInstance& instance) {
    std::unique_ptr<YSTML> document(new YSTML());
    document->ParseText(
        YFormat::Create(YTranslate(YString("<b>{0}</b> ({3})<br/><p>Implementation : {1}</p><p>Data : {2}</p>")))
            .Arg(instance.name)
            .Arg(instance.style)
            .Arg(instance.datapath)
            .Arg(YString(instance.scope != 0 ? "user" : "global"))
            .GetResult());
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetMarkup(document.release());
    return content;
}
