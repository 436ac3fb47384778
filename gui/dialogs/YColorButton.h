#pragma once

#include "core/YColor.h"
#include "core/YString.h"
#include "gui/values/YLink.h"
#include "gui/widgets/YButton.h"

struct YOnNotifyParams;

// A push button showing a colour swatch.
class YColorButton : public YButton {
public:
    YColorButton(YControl* parent, const YString& id, const YLink<YColor>& color);

    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    void Paint(YDrawer* drawer) override;
    bool SaveState(YXmlItem& item) override;
    // Restores "color" whether or not sub-control state is saved.
    void LoadState(YXmlItem& item) override;

    // An outside colour becomes the one shown; a plain colour is written
    // into the one in use; an empty link goes back to the own colour.
    // Repaints when what is shown changed.
    void SetColor(const YLink<YColor>& link);
    YColor GetColor();

    YColor ownColor{0, 0, 0, 255};
    YColor* color;
    uint8 colorChanged = 0;
};

// A colour button whose click opens a modal colour editor titled "Select a
// color": the button shows every change at once, keeps the final colour on
// Ok and goes back to its colour on anything else.
class YColorSelectButton : public YColorButton {
public:
    YColorSelectButton(YControl* parent, const YString& id, const YLink<YColor>& color);

    void Click(int32 x, int32 y) override;
    // Copies the dialog editor's colour to the button and notifies.
    void OnEditorChanged(YOnNotifyParams* params);
};
