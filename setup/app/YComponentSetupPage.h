#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "gui/lists/YComponentListBoxItem.h"
#include "setup/app/YSetupPage.h"

class YCheckBox;
class YXmlItem;

// The choice of the components to install: every "files" element of the
// definition and every "copy" inside one. Required components are always
// installed and components of other platforms never; the others are offered,
// as check boxes up to eight and as the checked rows of the list
// "componentpanel" from nine on, preselected by the chosen configuration
// each time the page is entered forwards. The page's output is "enabled" on
// every component.
class YComponentSetupPage : public YSetupPage {
public:
    static constexpr int32 kMostBoxes = 8;

    YComponentSetupPage(YSetupWindow* parent, const YString& id);

    // Forwards, preselects first; passed over while the window's
    // component-page flag is 0.
    bool IsSkipped(bool backwards) override;
    // Writes every offered component's state into its "enabled".
    bool OnNext() override;

    // Decides on one component: writes "enabled" and offers it or not.
    void AddComponent(YXmlItem& element);
    // Ticks the components of the window's configuration.
    void FillComponents();
    // Whether a component belongs to the configuration id.
    static bool IsPreselected(YXmlItem& element, const YString& configurationId);

    // The offered components, in the order met.
    int32 ComponentCount();
    YComponentListBoxItem* Component(int32 index);
    // The state shown for component index: its box, else its row.
    int32 GetComponentState(int32 index);
    void SetComponentState(int32 index, int32 state);

    // Holds one row per offered component; shown only with more than eight.
    YComponentListBox* list = nullptr;
    // Box i stands for component i, with eight components or fewer; not
    // owned.
    YList<YCheckBox*> boxes;
};
