#pragma once

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "app/YPlugin.h"
#include "core/YList.h"
#include "gui/style/YCaptionButton.h"
#include "gui/window/YPanel.h"

class YContainer;
class YLayoutGrid;
class YLayoutSwitch;
class YScroller;
class YValue;

// Shows the parameters of the plug-in behind a host and lets the user edit
// them: a row per parameter (tracker, switcher, check box, edit or button),
// a group panel per group. Every change is told to the plug-in (message 4);
// the plug-in's own changes (messages 2 and 3, from any thread) come back
// through the host's hooks and are handled on the user-interface thread.
class YPluginParameters : public YPanel {
public:
    // Attachments: parameter index of a row control, group panel or group
    // switch; the group panel of a switch; the panel attached to a host.
    static constexpr int32 kIndexKey = 0x54495050;
    static constexpr int32 kGroupKey = 0x54494150;
    static constexpr int32 kEditorKey = 0x74506445;
    // panelOptions: every group collapsable; one "standard" panel only.
    static constexpr uint8 kAllCollapsable = 0x10;
    static constexpr uint8 kStandardOnly = 0x20;

    struct UserPanels {
        YControl* user = nullptr;
        YControl* right = nullptr;
    };

    YPluginParameters(YControl* parent, const YString& id, bool framed, bool scrollable);
    // Detaches the host: its hooks and its link to this panel go.
    ~YPluginParameters() override;

    // Attaches the panel to a host (null detaches); nothing for the host
    // already attached.
    void SetHost(YPluginHost* host);
    // True when the focused control was among the removed ones.
    bool DetachEditor();
    void BuildContent(YPluginParameter* records, int32 count);
    YControl* CreateValueControl(YPluginParameter& record, YControl* parent, YValue*& value, bool& needsLabel);
    YControl* AddParameterRow(YPluginParameter& record, YControl* parent, YValue*& value, YLayoutGrid* grid);
    // Called after every change told to the plug-in and every notification
    // naming a parameter.
    virtual void OnParameterChanged(int32 index);

    void UpdateClientArea() override;

    // The control of a parameter, null when it has none.
    YControl* ControlOf(int32 index) const;
    // The control that receives the rows: "standard", else the content root.
    YControl* ParametersPanel() const { return parametersPanel; }

    void OnValueChanged(YOnNotifyParams* params);
    // A button row's click: the action of the parameter whose index the
    // sender carries, called with that index.
    void CallIndexedCallback(YOnClickParams* params);
    void OnGroupSwitchClicked(YOnItemParams<YCaptionButton*>* params);
    void OnRefresh(YOnNotifyParams* params);
    void OnParameterNotify(YOnItemParams<int32>* params);
    static void HostRefreshHook(YPluginHost& host);
    static void HostParameterHook(YPluginHost& host, int32 index);

    YPluginHost* host = nullptr;
    YScroller* scroller = nullptr;
    YContainer* fillContainer = nullptr;
    YControl* parametersPanel = nullptr;
    YLayoutSwitch* layoutSwitch = nullptr;
    UserPanels userPanels;
    bool scrollable;
    uint8 panelOptions = 0;
    YEvent<YOnItemParams<int32>, YHandlerNoAdditionals> parameterNotification;
    YEvent<YOnNotifyParams, YHandlerNoAdditionals> refreshNotification;
    YEvent<YOnPluginParameterChangeParams, YHandlerNoAdditionals> OnPluginParameterChange;

private:
    struct MapEntry {
        int32 index;
        YControl* control;
    };
    struct GroupSwitch {
        YControl* group;
        uint8* value;
    };
    void MapAdd(int32 index, YControl* control);
    void ClearMap();
    // The container the rows live in: the scroller's while it is used.
    YControl* ContentRoot() const;
    bool UsesScroller() const;
    // Message 4 for the index, OnParameterChanged, then the application's event.
    void ReportChange(YControl* control, int32 index);

    YList<MapEntry> map_[8];
    int32 mapCount_ = 0;
    YList<GroupSwitch> groupSwitches_;
};
