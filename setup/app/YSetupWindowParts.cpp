/*
 * Builds the labels, buttons, header and message boxes of the setup windows around shared, counted
 * text contents. YSetupTextContent hands out a content with one count; a helper passes it to a
 * control, which takes its own count, and then releases the first. The controls are created under
 * the parent they are given and are not deleted here.
 */
#include "setup/app/YSetupWindowParts.h"

#include "core/YEnumNames.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"
#include "setup/app/YSetupConsoleFeedback.h"

YSharedContent* YSetupTextContent(const YString& text, bool markup) {
    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    if (markup)
        content->data.SetMarkupText(text);
    else
        content->data.SetText(text);
    return content;
}

YStatic* YSetupAddStatic(YControl* parent, const YString& id, const YString& text, bool markup, bool stretch) {
    YSharedContent* content = YSetupTextContent(text, markup);
    YStatic* label = new YStatic(parent, id, content, stretch);
    YSharedContent::Release(content);
    return label;
}

YStatic* YSetupAddStaticLine(YControl* parent, const YString& id, const YString& text) {
    YStatic* line = YSetupAddStatic(parent, id, text);
    // Changing the content in place touches no other control, because YSetupAddStatic has just
    // created it for this label alone.
    line->content->data.textFlags |= YTextFlags::SingleLine;
    return line;
}

void YSetupShowText(YStatic* control, const YString& text, bool markup) {
    if (control == nullptr) return;
    YSharedContent* content = YSetupTextContent(text, markup);
    // The new content replaces the old one whole, so the flags are copied first; without this a
    // line from YSetupAddStaticLine would lose SingleLine at its first new text. Colours set by
    // YSetupHeaderInk are not carried over.
    if (control->content != nullptr) content->data.textFlags = control->content->data.textFlags;
    control->SetContent(content);
    YSharedContent::Release(content);
}

void YSetupHeaderInk(YContentData& data) {
    data.textColor = -1;
    data.explicitColor = YColor{255, 255, 255, 255};
}

YStatic* YSetupAddGradientHeader(YControl* window, const YString& text) {
    YPanelGradient* gradient = new YPanelGradient(window, YString("gradient"));
    gradient->startColor = YColor{64, 64, 64, 255};
    gradient->endColor = YColor{0, 0, 0, 255};
    (new YLayoutTop(window))->AddControl(gradient);
    YSharedContent* content = YSetupTextContent(text);
    YSetupHeaderInk(content->data);
    YStatic* image = new YStatic(gradient, YString("image"), content, true);
    YSharedContent::Release(content);
    image->SetFont(YStdFont::Large3);
    image->layoutborderx = 8;
    image->layoutbordery = 8;
    gradient->SetClientControl(image);
    window->SetCaptionType(0);
    return image;
}

YButton* YSetupAddButton(YControl* parent, const char* id, const YString& text, int32 modalValue, bool isDefault) {
    YSharedContent* content = YSetupTextContent(text);
    YButton* button = new YButton(parent, YString(id), content);
    YSharedContent::Release(content);
    if (isDefault) button->SetDefault();
    // Set after SetDefault, which puts in the bold font; in the other order a default button would
    // lose large1.
    button->SetFont(YStdFont::Large1);
    button->modalValue = modalValue;
    return button;
}

void YSetupShowBox(YControl* parent, const YString& text, bool error, bool markup) {
    // Released also when the box's loop is ended by its guard.
    struct Held {
        YSharedContent* content;
        ~Held() { YSharedContent::Release(content); }
    } held{YMessageBox::CreateTextContent(text, markup)};
    if (error) {
        // Printed before the modal box opens, so the console has the error while the box still
        // waits to be closed.
        YSetupPrintError(text);
        YMessageBox::Error(held.content, parent, YString());
    } else {
        YMessageBox::Information(held.content, parent, YString());
    }
}
