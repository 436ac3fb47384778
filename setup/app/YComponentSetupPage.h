#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "setup/app/YSetupPage.h"

class YCheckBox;
class YXmlItem;

// The choice of the components to install: every "files" element of the
// definition and every "copy" inside one. Required components are always
// installed and components of other platforms never; the others are offered
// as check boxes, preselected by the chosen configuration each time the page
// is entered forwards. The page's output is "enabled" on every component.
class YComponentSetupPage : public YSetupPage {
public:
    // One offered component.
    struct Component {
        YXmlItem* element = nullptr;
        YString name;
        YString text;
    };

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

    YList<Component, YItemType::Owned> components;
    // Box i stands for component i; not owned.
    YList<YCheckBox*> boxes;
};
