/*
 * Lets the user pick, configure, save, delete and register styles, with each selection applied
 * live. The repository holds the records, the list shows them without owning them, and
 * currentStyle is the look now in use. A click goes through OnInstanceSelected, which makes the
 * new look, and ShowImplementationInfo, which hands it to the target control or to all windows.
 * The button handlers work on the list's current row or on currentStyle, then update the list.
 * Execute keeps the chosen name on "Ok" and otherwise returns to the earlier one.
 */
#include "gui/dialogs/YStyleSelector.h"

#include "app/YDynamicLibrary.h"
#include "app/YModule.h"
#include "core/YCharFilter.h"
#include "core/YEnumNames.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YEditTextDialog.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"
#include "gui/window/YWindows.h"

namespace {

using YDialogWindowHelpers::OwnedContent;

// The extension of loadable libraries on this platform.
const char* const kLibraryExtension = "so";

YString Translated(const char* text) { return YTranslate(YString(text), YString()); }

// A translated text as a new content that goes with the scope.
struct Said : OwnedContent {
    explicit Said(const YString& text) { content = YMessageBox::CreateTextContent(text, false); }
};

void Inform(YControl* parent, const YString& text) {
    Said message(text);
    YMessageBox::Information(message.content, parent, YString());
}

// "All users" answers 1, "Current user" (and the close box) 2.
int32 AskScope(YControl* parent, const char* question) {
    Said message(Translated(question));
    Said all(Translated("All users"));
    Said user(Translated("Current user"));
    // Index 1 makes the second button the default, and it answers 2 like the close box. Accepting
    // or dismissing the question therefore both lead to the narrower scope.
    return YMessageBox::AskTwoButtons(message.content, all.content, user.content, parent, 1, YString());
}

YButton* TextButton(YControl* parent, const char* id, const char* text) {
    OwnedContent face;
    face.Data().SetText(YString(text));
    YButton* button = new YButton(parent, YString(id), face.content);
    button->layoutratioy = 0;
    return button;
}

}  // namespace

void YStyleSelector::Execute(YWindows* windows, YControl* parent, YControl* target) {
    YForcedCursorCleared cursor;
    // Kept apart because it is needed after the modal run, when the look may have been changed
    // several times.
    const YString previous = YString::Copy(windows->styleName);
    YStyleSelector selector(&windows->styleLibrary, parent, target);
    // Selecting by name makes the look afresh through OnInstanceSelected. With no earlier name,
    // the row chosen by the constructor stands.
    if (previous.Length() > 0)
        selector.SelectInstanceByName(previous);
    // Selections were already applied while the window was open. "Ok" therefore only records the
    // name, while any other ending has to select the earlier style again.
    if (selector.ShowModal(kKeepParentWindow) == YModalValue::Ok)
        windows->styleName = selector.GetSelectedName();
    else
        windows->SelectStyle(previous);
}

YStyleSelector::YStyleSelector(YDynamicLibrary* library, YControl* parent, YControl* target)
    : YControl(nullptr, YString("YStyleSelector")), styleLibrary(library) {
    // Loaded first, because both the list and the search for the current row below read the
    // repository's records.
    repository.Load();
    CreateWindow(parent, Translated("Style manager"), 1, YVector2DT<int32>{0, 0}, YVector2DT<int32>{1, 1}, 0);
    SetFlag(Flag::SaveSubControlState, false);
    SetFlag(Flag::AutoSaveState, false);
    targetControl = target;

    instanceList = new YStyleInstanceListBox(this, YString("instances"));
    instanceList->SetCaption(YString("Style instances"), 2);
    instanceList->minclientsizex = 300;
    instanceList->minclientsizey = 100;
    // The records stay the repository's.
    instanceList->SetItemList(&repository.Instances(), false);
    instanceList->SetItemHeight(0);
    instanceList->OnSelect.AddHandler(this, &YStyleSelector::OnInstanceSelected);
    SetClientControl(instanceList);

    // The row of the look in use, found without making it again.
    YWindows* windows = Windows();
    int32 row = windows != nullptr ? repository.IndexOfInstance(windows->styleName) : -1;
    // A name in use that is no longer listed falls back to the default instance. If that is
    // missing too, no row is selected and currentStyle stays null.
    if (row < 0)
        row = repository.IndexOfInstance(repository.DefaultInstance());
    if (row >= 0) {
        instanceList->Select(row, false);
        shownName_ = YString::Copy(repository.Instances()[row]->name);
        // The look of the target's own window goes first, and the default look of all windows is
        // used when there is none. It is adopted, not made, and is deleted when another selection
        // replaces it.
        YControl* targetWindow = target != nullptr ? target->ownerWindow : nullptr;
        if (targetWindow != nullptr && targetWindow->style != nullptr)
            currentStyle = targetWindow->style;
        else if (windows != nullptr)
            currentStyle = windows->defaultStyle;
    }

    YLayoutRight* side = new YLayoutRight(this);
    YButton* configure = TextButton(this, "configure", "Configure");
    configure->OnClick.AddHandler(this, &YStyleSelector::OnConfigure);
    side->AddControl(configure);
    saveButton = TextButton(this, "save", "Save");
    saveButton->OnClick.AddHandler(this, &YStyleSelector::OnSave);
    side->AddControl(saveButton);
    YButton* makeDefault = TextButton(this, "default", "Default");
    makeDefault->OnClick.AddHandler(this, &YStyleSelector::OnDefault);
    side->AddControl(makeDefault);
    YButton* remove = TextButton(this, "delete", "Delete");
    remove->OnClick.AddHandler(this, &YStyleSelector::OnDelete);
    remove->layoutParameter = 12;
    side->AddControl(remove);
    YButton* registerModule = TextButton(this, "registermodule", "Register module");
    registerModule->OnClick.AddHandler(this, &YStyleSelector::OnRegisterModule);
    registerModule->layoutParameter = 12;
    side->AddControl(registerModule);

    OwnedContent empty;
    empty.Data().SetText(YString());
    implementationInfo = new YStaticMultiLine(this, YString("impinfo"), empty.content);
    implementationInfo->layoutratiox = 100;
    implementationInfo->layoutratioy = 100;
    implementationInfo->minclientsizex = 200;
    implementationInfo->minclientsizey = 200;
    side->AddControl(implementationInfo);

    OwnedContent okFace;
    okFace.Data().SetStdIcon(YStdIcon::Ok);
    YButton* close = new YButton(this, YString("close"), okFace.content);
    close->layoutratioy = 0;
    close->modalValue = YModalValue::Ok;
    side->AddControl(close);

    // Saving needs a look to name the implementation and write the data.
    saveButton->SetEnabled(currentStyle != nullptr);
}

// currentStyle is not deleted here, because the windows or the target go on using it after the
// selector has closed.
YStyleSelector::~YStyleSelector() {
    // The list goes with the children, after the repository's records.
    instanceList->SetItemList(nullptr, false);
}

YWindows* YStyleSelector::Windows() const { return YGlobalWindows; }

YSharedContent* YStyleSelector::GetInstanceContent(const InstanceItem& instance) {
    return YStyleInstanceRowContent(instance);
}

// An unknown name changes nothing: neither the row nor the look in use. For a known one the
// handler is called directly, so the look is made along with the move of the row.
void YStyleSelector::SelectInstanceByName(const YString& name) {
    const int32 row = repository.IndexOfInstance(name);
    if (row < 0)
        return;
    instanceList->Select(row, false);
    OnInstanceSelected(nullptr);
}

YString YStyleSelector::GetSelectedName() {
    const int32 row = instanceList->current;
    // The row can be out of range when nothing is selected, and the answer is then an empty name.
    if (row < 0 || row >= repository.Instances().count)
        return YString();
    return YString::Copy(repository.Instances()[row]->name);
}

// The parameter is not used, so other methods call this with null after they have moved or removed
// the current row.
void YStyleSelector::OnInstanceSelected(YOnNotifyParams*) {
    const int32 row = instanceList->current;
    const bool listed = row >= 0 && row < repository.Instances().count;
    // The new look is made before the one shown goes: a look that cannot be
    // made leaves the windows (this one too) with the look they have and its
    // row, never without any look.
    YStyle* made = nullptr;
    if (listed) {
        try {
            // The pointer is stored before the definition is loaded, so that a failure in
            // LoadDefinition still lets the handler below delete the half-prepared look.
            made = repository.CreateStyle(*styleLibrary, *repository.Instances()[row]);
            made->LoadDefinition(Windows());
        } catch (...) {
            if (made != nullptr)
                YStyle::Delete(made);
            // The row is looked up by name, since rows may have moved since that look was
            // selected. The exception then goes on to the caller with the old look still in place.
            const int32 shownRow = repository.IndexOfInstance(shownName_);
            if (shownRow >= 0)
                instanceList->Select(shownRow, false);
            throw;
        }
    }
    // The order matters: currentStyle is cleared and ShowImplementationInfo passes null on, so
    // that the target or the windows let go of the old look before it is deleted. Deleting first
    // would leave them with a dangling pointer.
    if (currentStyle != nullptr) {
        YStyle* shown = currentStyle;
        currentStyle = nullptr;
        ShowImplementationInfo();
        YStyle::Delete(shown);
    }
    // With no valid row the window ends without a look, and "Save" stays disabled.
    if (!listed)
        return;
    currentStyle = made;
    shownName_ = YString::Copy(repository.Instances()[row]->name);
    ShowImplementationInfo();
}

// Besides filling the text, this is the step that applies currentStyle: to the target control if
// there is one, otherwise as the default of all windows. It has to be called after each change of
// currentStyle, null included.
void YStyleSelector::ShowImplementationInfo() {
    if (targetControl != nullptr)
        targetControl->SetStyle(currentStyle);
    else if (YWindows* windows = Windows())
        windows->SetDefaultStyle(currentStyle);
    saveButton->SetEnabled(currentStyle != nullptr);
    OwnedContent shown;
    if (currentStyle == nullptr) {
        shown.Data().SetText(YString());
    } else {
        const YStyleDescriptor info = currentStyle->GetDescription();
        shown.Data().SetMarkupText(
            YFormat::Create(Translated("<center invert=1><b>Implementation info</b></center><left><b>Type:</b><p>{0}"
                                       "<p><p><b>Name:</b><p>{1}<p><p><b>Info:</b><p>{2}<p><p><b>Copyright:</b><p>{3}"))
                .Arg(Translated(info.textured != 0 ? "Textured" : "Vectorial"))
                .Arg(info.name)
                .Arg(info.description)
                .Arg(info.copyright)
                .GetResult());
    }
    implementationInfo->SetContent(shown.content);
}

void YStyleSelector::OnConfigure(YOnClickParams*) {
    if (currentStyle != nullptr)
        currentStyle->Configure(this);
}

void YStyleSelector::OnSave(YOnClickParams*) {
    if (currentStyle == nullptr)
        return;
    Said prompt(Translated("Enter new style name"));
    // Goes in as the suggested text and comes back as what the user entered.
    YString name("New style");
    if (!YEditTextDialog::Execute(prompt.content, name, true, this, YString(), &YCharFilter::AllFilter, false))
        return;
    // Checked before the scope question, so the user is not asked about a name that is already
    // taken. AddInstance can still refuse afterwards, which is handled separately below.
    if (repository.IndexOfInstance(name) >= 0) {
        Inform(this, Translated("Sorry, style instance with this name already exists."));
        return;
    }
    const int32 answer = AskScope(this, "Save the module for all users or for current user only?");
    if (!repository.AddInstance(name, *currentStyle, answer == 2)) {
        // Its data file belongs to another instance.
        Inform(this, Translated("Sorry, style instance with this name already exists."));
        return;
    }
    // Written only after AddInstance has succeeded. The list reads the repository's own records,
    // so it needs a new layout before the added row can be selected.
    repository.Save();
    instanceList->UpdateLayout();
    instanceList->Select(repository.IndexOfInstance(name), false);
    Inform(this, Translated("Style successfuly saved."));
}

void YStyleSelector::OnDefault(YOnClickParams*) {
    const int32 row = instanceList->current;
    if (repository.Instances().count == 0 || row < 0 || row >= repository.Instances().count)
        return;
    // Changes only which instance the repository names as its default; the look in use stays as it
    // is.
    repository.SetDefaultInstance(YString::Copy(repository.Instances()[row]->name));
    repository.Save();
}

void YStyleSelector::OnDelete(YOnClickParams*) {
    YStyleRepository::InstanceList& instances = repository.Instances();
    if (instances.count == 0)
        return;
    const int32 row = instanceList->current;
    // The last instance is kept, so the list does not become empty through this button.
    if (instances.count == 1) {
        Inform(this, Translated("Sorry, this style instance cannot be deleted."));
        return;
    }
    if (row < 0 || row >= instances.count)
        return;
    Said question(YFormat::Create(Translated("Are you sure you want to delete style instance named {0}?"))
                      .Arg(instances[row]->name)
                      .GetResult());
    // "No" is the default, and closing the box also leaves the instance in place.
    if (!YMessageBox::AskYesNo(question.content, this, false, YString()))
        return;
    repository.DeleteInstance(row);
    instanceList->UpdateLayout();
    // The current row now stands for another instance or for none, so the look is made again from
    // it. The look of the deleted instance is replaced on the way.
    OnInstanceSelected(nullptr);
    Inform(this, Translated("Style successfuly deleted."));
}

void YStyleSelector::OnRegisterModule(YOnClickParams*) {
    YString path;
    if (!ChooseModuleFile(path))
        return;
    RegisterModule(path);
}

// Leaves path untouched and answers false when the dialog ends in any way but "Ok".
bool YStyleSelector::ChooseModuleFile(YString& path) {
    YFileType libraries(Translated("Libraries"), YString(kLibraryExtension));
    YFileTypeFilterList types;
    // The list takes the address of a local, so the file type has to live until the dialog is
    // done; both are declared ahead of it for that.
    types.Add(&libraries);
    YFileDialog dialog(YString("registerstylemodule"), false, Translated("Select module to register"),
                       YString("/"), &types, YFileSelector::kStandardOptions);
    if (dialog.ShowModal(this) != YModalValue::Ok)
        return false;
    path = dialog.GetPath();
    return true;
}

void YStyleSelector::RegisterModule(const YString& path) {
    YDynamicLibrary library;
    try {
        // Loaded before the question, so a file that cannot be loaded is reported without asking
        // for a scope first.
        library.Load(path);
        const int32 answer = AskScope(this, "Register the module for all users (yes) or for current user only (no)?");
        // The service's flag means "the current user only".
        if (library.RegisterStyle(answer == 2) == -1)
            throw YException(YString(), Translated("The library has no styles to register."), 0);
        // The repository is read again after the registration, and the list is laid out anew since
        // it shows those records directly.
        repository.Load();
        instanceList->UpdateLayout();
        Inform(this, Translated("Styles from module successfuly registered."));
    } catch (const YException& error) {
        Inform(this, error.Message());
    }
}
