#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/lists/YStyleInstanceList.h"
#include "gui/style/YStyleRepository.h"
#include "gui/window/YControl.h"

class YButton;
class YDynamicLibrary;
class YStaticMultiLine;
class YStyle;
class YWindows;
struct YOnClickParams;
struct YOnNotifyParams;
struct YSharedContent;

// The style manager: the style instances of both repositories in a list;
// picking a row shows that look on the windows at once. Its buttons
// configure the look shown, save it as a new instance, make the chosen
// instance the default, delete an instance and register the styles of a
// style module. Built, run modally and destroyed inside Execute.
class YStyleSelector : public YControl {
public:
    typedef YStyleInstance InstanceItem;

    // Runs the manager over parent. target: the control whose window the
    // looks are tried on; null tries them as the default style. Closed
    // with "close" the look shown stays and its name becomes the window
    // manager's; closed otherwise the window manager's previous look is
    // made again.
    static void Execute(YWindows* windows, YControl* parent, YControl* target);

    // library: where the instances' modules are loaded (the window
    // manager's style library).
    YStyleSelector(YDynamicLibrary* library, YControl* parent, YControl* target);
    ~YStyleSelector() override;

    // A new content (count 1, the caller's) for the instance's row.
    static YSharedContent* GetInstanceContent(const InstanceItem& instance);
    // Selects the instance of that name (case ignored) and shows its look;
    // nothing when none is listed.
    void SelectInstanceByName(const YString& name);
    // The name of the current row's instance; empty without one.
    YString GetSelectedName();

    // Shows the look of the current row in place of the one shown.
    void OnInstanceSelected(YOnNotifyParams* params);
    void OnConfigure(YOnClickParams* params);
    void OnSave(YOnClickParams* params);
    void OnDefault(YOnClickParams* params);
    void OnDelete(YOnClickParams* params);
    void OnRegisterModule(YOnClickParams* params);
    // Registers the styles of the module at the path, for the scope the user
    // chooses, and lists them. Errors are shown, not thrown.
    void RegisterModule(const YString& path);

    YStyleRepository repository;
    YStyleInstanceListBox* instanceList = nullptr;
    // The look shown; the selector's until it is shown, the windows' after.
    YStyle* currentStyle = nullptr;
    YControl* targetControl = nullptr;
    YDynamicLibrary* styleLibrary = nullptr;
    YStaticMultiLine* implementationInfo = nullptr;
    YButton* saveButton = nullptr;

private:
    // Puts the current look (or none) on the windows and describes it.
    void ShowImplementationInfo();
    YWindows* Windows() const;
    // The module file the user picks; false when none is picked.
    bool ChooseModuleFile(YString& path);

    // The instance whose look is shown; empty when it is none of the list's.
    YString shownName_;
};
