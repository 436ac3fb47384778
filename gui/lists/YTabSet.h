#pragma once

#include <vector>

#include "core/YString.h"
#include "gfx/bitmap/YRect.h"
#include "gui/values/YLink.h"
#include "gui/window/YControl.h"

class YRepeaterButton;
struct YSharedContent;

// A row of tabs, each a content and optionally a page shown while its tab
// is selected. Tabs that do not fit scroll with the two border buttons, the
// arrow keys step through them and a right click lists them in a menu; with
// "fitallbuttons" the tabs share the width instead.
class YTabSet : public YControl {
public:
    struct Tab {
        YControl* page = nullptr;
        YSharedContent* content = nullptr;
        int32 width = 0;
        ~Tab();
    };

    YTabSet(YControl* parent, const YString& id, bool fitAllButtons);
    ~YTabSet() override;

    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    uint8 GetResizableDirections() override;
    void UpdateClientArea() override;
    void Paint(YDrawer* drawer) override;
    void ExportHelp(YXmlItem& item) override;
    int32 GetHelpContext() override { return 1; }
    bool DispatchMessage(YControl* target, YControlMessage* message) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    // Shows the selected tab's page, hides the others, scrolls it into view.
    virtual void UpdateLayout();
    virtual void DrawTab(YDrawer* drawer, int32 index, const YRect& rect, uint8 drawState);
    // The tabs in a popup menu; a choice selects and always notifies.
    virtual void ShowTabMenu();

    void SetFitAllButtons(bool on);
    bool FitAllButtons() const { return HasFlag(kFitAll); }
    // One more count of content is kept; width 0 measures it.
    void AddTab(YSharedContent* content, YControl* page, int32 width);
    // Binds, sets or unbinds the selection (YLink's three shapes); the
    // index is kept within the tabs.
    void SetSelected(const YLink<int32>& link, bool notify);
    int32 GetSelected() const { return *selection.target; }

    YRect GetClientRect();
    // The client rectangle when there are no tabs.
    YRect GetTabRect(int32 index);
    YRect GetTabContentRect(const YRect& rect);
    // The lowest index whose tab holds the point; -1 for none.
    int32 HitTest(int32 x, int32 y);
    void ScrollToTab(int32 index);
    void UpdateScrollButtons();

    std::vector<Tab*> tabs;
    YLink<int32> selection;
    int32 hover = -1;
    int32 scroll = 0;
    YRepeaterButton* downButton = nullptr;
    YRepeaterButton* upButton = nullptr;

private:
    static constexpr Flag kFitAll = Flag::SubclassFlag4;
    void OnScrollDown(YOnClickParams* params);
    void OnScrollUp(YOnClickParams* params);
    YRepeaterButton* AddButton(const char* id, int32 icon, void (YTabSet::*handler)(YOnClickParams*));
    // L, R and O of the style.
    void Metrics(int32& left, int32& right, int32& overlap);
    void Select(int32 index, bool notify) { SetSelected(YLink<int32>(index), notify); }
};
