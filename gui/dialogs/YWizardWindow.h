#pragma once

#include "app/YEventParams.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/window/YPanel.h"

class YButton;
class YLayoutBottom;
class YLayoutSwitch;
class YTimeLine;
struct YSharedContent;

// A page-by-page dialog: one page panel visible at a time, a time line
// marking the current page, "Previous", "Next" ("Finish" on the last page)
// and optionally "Cancel". Subclasses fill the pages and may veto a step.
class YWizardWindow : public YWindow {
public:
    // One title per page; the window keeps its own counts of them.
    YWizardWindow(YControl* parent, const YString& id, const YString& caption,
                  const YList<YSharedContent*>& pageTitles, bool withCancel);
    ~YWizardWindow() override;

    // The navigation state first, then the base's client area.
    void UpdateClientArea() override;
    // Brings buttons, time line and visible page in line with the current page.
    void Redraw() override;
    // Whether the page of that index may be left forwards or backwards.
    virtual bool CanGoNext(int32 index);
    virtual bool CanGoBack(int32 index);

    // The pages container with one panel per page under a switch, the
    // button row and the time line above it.
    void BuildPageFrame(bool withCancel);

    void OnPrevious(YOnClickParams* params);
    void OnNext(YOnClickParams* params);

    YList<YSharedContent*> pageTitles;
    YContainer* pagesContainer = nullptr;
    YLayoutSwitch* pageSwitch = nullptr;
    YTimeLine* timeLine = nullptr;
    // In page order; children of the pages container.
    YList<YContainer*> pages;
    YButton* nextButton = nullptr;
    YButton* previousButton = nullptr;
    YButton* cancelButton = nullptr;
    YLayoutBottom* buttonRow = nullptr;
    int32 currentPage = 0;
};
