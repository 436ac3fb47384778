/*
 * Pairs controls with captions, passes new content on to those captions, and adds the closing
 * buttons of a window. AttachLabel records the caption in the control's companionControl, and both
 * ForwardContent functions find it again through that pointer, so a control without a companion is
 * silently skipped.
 */
#include "gui/widgets/YPanelHelpers.h"

#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YPanel.h"

YStatic* AttachLabel(YControl* parent, const YString& text, YControl* control) {
    YLayout* grid = parent->layouts.count > 0 ? parent->layouts[parent->layouts.count - 1]
                                              : new YLayoutGrid(parent, 2, 0);
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(text);
    YStatic* label = new YStatic(parent, YString::Concat(control->id, YString("Label")), content, true);
    // Gives back the reference that Create handed to this function, once the label has received
    // the content.
    YSharedContent::Release(content);
    label->layoutratiox = 0;
    label->layoutratioy = 0;
    // The label goes into the grid before its control, which puts it in front within the row.
    grid->AddControl(label);
    control->layoutratiox = 100;
    control->companionControl = label;
    grid->AddControl(control);
    return label;
}

void ForwardContent(YControl* control, YSharedContent* content) {
    if (YControlContent* label = dynamic_cast<YControlContent*>(control->companionControl))
        label->SetContent(content);
}

void ForwardContentUnlocked(YControl* control, YSharedContent* content) {
    if (YControlContent* label = dynamic_cast<YControlContent*>(control->companionControl))
        label->SetContentUnlocked(content);
}

YEdit* YPanel::AddEdit(const YString& caption, const YString& id) {
    YEdit* edit = new YEdit(this, id, YString());
    AttachLabel(this, caption, edit);
    return edit;
}

void YAddOkCancelButtons(YOkCancelButtons& record, YControl* window, bool withCancel) {
    record.layout = new YLayoutBottom(window);
    record.ok = new YButton(window, YString("okbutton"), kYButtonOk);
    record.ok->minclientsizey = 20;
    record.ok->SetDefault();
    record.layout->AddControl(record.ok);
    // Without a cancel button, record.cancel keeps whatever it held, which is null in a fresh
    // record.
    if (withCancel) {
        record.cancel = new YButton(window, YString("cancelbutton"), kYButtonCancel);
        record.layout->AddControl(record.cancel);
    }
}
