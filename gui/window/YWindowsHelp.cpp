/*
 * Builds the help markup for a control and shows it in the help window. ShowHelp passes its
 * control to ComposeHelp, which may move it up to an ancestor, gathering help into one item on the
 * way. ComposeHelp then adds what GetHelpText collects from caption buttons and children, and puts
 * headings around the parts when there is usage text. The result is shown through
 * ShowInHelpWindow, which gives up its hold on the content once the call returns or throws.
 */
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowHooks.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

// Defined with the caption button class: whether a button is visible and has
// a help text, and that text. Until that class is linked no control has
// caption buttons.
bool YCaptionButtonOffersHelp(YCaptionButton* button) __attribute__((weak));
// A weak function without a definition has a null address, so GetHelpText tests both addresses
// before it calls either.
YString YCaptionButtonHelpText(YCaptionButton* button) __attribute__((weak));

namespace {

using Flag = YControl::Flag;

// The separator before every piece of help text: an empty justified line.
const char* const kHelpSeparator = "<justify><s/></justify>";

// How the parts of a help text look.
const char* const kHelpTagSets =
    "<tagset name=\"name\"><b><cred></tagset>"
    "<tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset>"
    "<tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset>"
    "<tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset>"
    "<tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset>";

// Only the inner text is translated, so translations are looked up without the surrounding tags.
YString Heading(const char* text) {
    YString heading("<center invert=1 singleline=1><l2>");
    heading += YTranslate(YString(text));
    heading += YString("</l2></center>");
    return heading;
}

// Shows a content made by fill in the help window of the owner window.
template <class Fill>
void ShowInHelpWindow(YControl* ownerWindow, Fill fill) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    // Both fill and the window call may throw, so the content is released on either path.
    try {
        fill(content->data);
        YShowHelpWindow(content, ownerWindow, YString());
    } catch (...) {
        YSharedContent::Release(content);
        throw;
    }
    YSharedContent::Release(content);
}

}  // namespace

YString YWindows::GetHelpText(int32 mode, YControl* control) {
    YString text;
    // The recursion passes through this test too: a child whose own help is off adds nothing, even
    // when its parent asks for its subtree.
    if (control == nullptr || !control->HasFlag(Flag::HelpEnabled))
        return text;
    for (int32 i = 0; i < control->captionButtons.count; ++i) {
        YCaptionButton* button = control->captionButtons.items[i];
        if (YCaptionButtonOffersHelp == nullptr || YCaptionButtonHelpText == nullptr ||
            !YCaptionButtonOffersHelp(button))
            continue;
        text += YString(kHelpSeparator);
        text += YCaptionButtonHelpText(button);
    }
    const YString info("info");
    for (int32 i = 0; i < control->children.count; ++i) {
        YControl* child = control->children.items[i];
        // A hidden child is skipped together with everything below it.
        if (!child->HasFlag(Flag::Visible) || !child->HasFlag(Flag::InHelpText))
            continue;
        // Such a child stands for its contents: its own info is not exported here. Any other child
        // gives only its own info and is not descended into.
        if (child->HasFlag(Flag::HelpFromSubtree)) {
            text += GetHelpText(mode, child);
            continue;
        }
        // A fresh item for each child keeps one child's info from showing up under the next.
        YXmlItem item;
        child->ExportHelp(item);
        if (item.HasAttribute(info)) {
            text += YString(kHelpSeparator);
            text += item.GetAttribute(info, YString());
        }
    }
    return text;
}

void YWindows::ShowHelp(int32 mode, YControl* control) {
    if (control == nullptr)
        return;
    YString document;
    // ComposeHelp takes control by reference, so the owner window used below is that of the
    // control where the climb ended.
    if (ComposeHelp(mode, control, document)) {
        ShowInHelpWindow(control->ownerWindow, [&document](YContentData& data) { data.SetMarkupText(document); });
    } else if (mode == 1) {
        YString sorry = YTranslate(YString("Sorry, no help is defined for this control."));
        ShowInHelpWindow(control->ownerWindow, [&sorry](YContentData& data) { data.SetText(sorry); });
    }
}

bool YWindows::ComposeHelp(int32 mode, YControl*& control, YString& document) {
    // A control that borrows its parent's help adds its own to it.
    YXmlItem item;
    // Every control passed exports into the same item. For example, a control with UseParentHelp
    // inside a panel without it: both export, and control ends as the panel.
    while (!control->IsWindow() && control->HasFlag(Flag::UseParentHelp) && control->parent != nullptr) {
        control->ExportHelp(item);
        control = control->parent;
    }
    control->ExportHelp(item);

    const YString info("info");
    const YString controlKey("control");
    // Taken from the control where the climb ended, so it can include help from siblings of the
    // control first asked about.
    YString windowText = GetHelpText(mode, control);
    YString body;
    bool shown = false;
    if (item.HasAttribute(info)) {
        body = YString(kHelpSeparator);
        body += item.GetAttribute(info, YString());
        body += windowText;
        shown = true;
    } else if (windowText.Length() > 0) {
        body = windowText;
        shown = true;
    }
    // The hint about pointing at a control is added only when something inside has help; a control
    // with just its own info goes without it.
    if (shown && windowText.Length() > 0) {
        body += YString("<p/><p><i><cgreen>");
        body += YTranslate(
            YString("Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is "
                    "captured by another application, try using Ctrl+F1, Shift+F1 or another combination."));
        body += YString("</cgreen></i></p>");
    }

    YXmlItem::ItemPointers usage;
    item.CollectSubItems(YString("controlitem"), usage);
    if (item.HasAttribute(controlKey) || usage.count > 0) {
        // The first heading is needed only when a usage section follows. Without one, body stays
        // free of headings.
        if (body.Length() > 0) {
            YString meaning = Heading("Control meaning");
            meaning += body;
            body = meaning;
        }
        // Here shown is true exactly when body is not empty, since the info branch always starts
        // with the separator. Usage text alone is enough to make the document worth showing.
        if (shown)
            body += YString("<p/>");
        else
            shown = true;
        body += Heading("General control usage");
        body += YString("<tr><td><justify></justify>");
        if (item.HasAttribute(controlKey))
            body += item.GetAttribute(controlKey, YString());
        // The entries follow the control attribute's text in the same cell; two usage items give
        // two list entries.
        for (int32 i = 0; i < usage.count; ++i)
            body += YFormat::Create("<li>{0}</li>").Arg(usage.items[i]->Text()).GetResult();
        body += YString("</td></tr>");
    }

    // Written even when the answer is false; document then holds only the tag sets, so callers
    // must go by the result and not by its length.
    document = YString(kHelpTagSets);
    document += body;
    return shown;
}
