#pragma once

#include "gui/widgets/YCheckBox.h"
#include "setup/app/YSetupPage.h"

// The choice of one setup type among the definition's "configuration"
// elements, shown as check boxes that act as radio buttons, the first one
// selected. Leaving the page forwards (or passing over it) commits the
// choice to the setup window: its configuration id, whether the components
// page is shown, and the 64-bit flag of its path macros. With fewer than two
// configurations for this platform the page is passed over.
class YConfigurationSetupPage : public YSetupPage {
public:
    YConfigurationSetupPage(YSetupWindow* parent, const YString& id);
    // The group forgets its boxes without touching them: they may already
    // be gone with the page's children.
    ~YConfigurationSetupPage() override;

    bool IsSkipped(bool backwards) override;
    bool CanGoNext() override;
    // Without any configuration for this platform nothing is committed.
    bool OnNext() override;

    YCheckBoxGroup group;
    int32 shownCount = 0;
};
