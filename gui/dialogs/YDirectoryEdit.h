#pragma once

#include "core/YString.h"
#include "gui/window/YPanel.h"

class YEdit;
struct YOnClickParams;
struct YOnNotifyParams;
class YXmlItem;

// A folder below a fixed root, as a path relative to the root: an edit
// ("path") and a "..." button ("select") that picks the folder in a
// directory dialog. Every change of the text is told through the
// control's own notify event.
class YDirectoryEdit : public YContainer {
public:
    YDirectoryEdit(YControl* parent, const YString& id, const YString& rootPath);
    ~YDirectoryEdit() override;

    // Restores the text, then calls the notify handlers at once, so that the
    // owner sees the restored path before anything else happens.
    void LoadState(YXmlItem& item) override;

    void OnSelect(YOnClickParams* params);

    YEdit* edit = nullptr;
    YString rootPath;

private:
    void ForwardNotify(YOnNotifyParams* params);
};
