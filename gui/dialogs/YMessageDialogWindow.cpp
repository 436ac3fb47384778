/*
 * Builds the whole box in its constructor: the frame and its flags first, then the picture, the
 * centred message, the buttons, the extra row and the picture column. The finished controls stay
 * reachable through public members, so an operation can set faces, modal values and extra controls
 * before the modal run.
 */
#include "gui/dialogs/YMessageDialogWindow.h"

#include "app/YSynchronizationObject.h"
#include "core/YEnumNames.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayout.h"

YMessageDialogWindow::YMessageDialogWindow(YControl* parent, const YString& caption, YSharedContent* message,
                                           YSharedContent* picture, int32 count, int32 defaultIndex)
    : YControl(nullptr, YString("messagebox")) {
    // Forced into 1 to 8 so that the loop below stays inside the buttons array: 0 becomes 1 and 12
    // becomes 8.
    buttonCount = count < 1 ? 1 : (count > kMaxButtons ? kMaxButtons : count);
    YDialogWindowHelpers::CreateDialogWindow(this, parent, caption);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    SetFlag(Flag::ResizableX, false);
    SetFlag(Flag::ResizableY, false);
    SetFlag(Flag::AutoDetectMinimalSize, false);
    SetFlag(Flag::AutoSaveState, false);
    SetFlag(Flag::CloseOnEscape, false);
    SetFlag(Flag::AdaptivePassDone, false);
    SetCaptionFlags(0);

    pictureStatic = new YStatic(this, YString("Image"), picture, false);
    // Our own count of the caller's content; shared, so centring it makes a copy.
    YSharedContent* shown = message;
    // A null message is replaced by a new content, so there is something to centre and show in
    // either case.
    if (shown != nullptr)
        shown->AddRef();
    else
        YSharedContent::Create(shown);
    try {
        YSharedContent::Writable(shown).alignment = YAlignment::CenterCenter;
        textStatic = new YStatic(this, YString("Info"), shown, true);
    } catch (...) {
        // The count taken above must be given back on failure too, because the release after the
        // block is skipped by the exception.
        YSharedContent::Release(shown);
        throw;
    }
    YSharedContent::Release(shown);
    textStatic->SetFlag(Flag::PlasticAdaptSize, true);
    textStatic->layoutratiox = 100;
    textStatic->layoutratioy = 100;
    textStatic->layoutborderx = 10;
    textStatic->layoutbordery = 10;
    SetClientControl(textStatic);

    // The button row is created before extraRow, which puts the extra row above the buttons.
    YLayoutBottom* buttonRow = new YLayoutBottom(this);
    for (int32 i = 0; i < buttonCount; ++i) {
        YButton* button =
            new YButton(this, YString("Button") + YString::FromInt64(i + 1, 10, 0, ' '), nullptr);
        button->modalValue = YModalValue::Ok;
        buttonRow->AddControl(button);
        buttons[i] = button;
    }
    // With two buttons, index 1 picks the second, while -1 or 2 picks none.
    if (defaultIndex >= 0 && defaultIndex < buttonCount) {
        buttons[defaultIndex]->SetDefault();
        buttons[defaultIndex]->SetFocus();
    }
    extraRow = new YLayoutBottom(this);
    YLayoutLeft* pictureColumn = new YLayoutLeft(this);
    pictureColumn->AddControl(pictureStatic);
}

YMessageDialogWindow::~YMessageDialogWindow() = default;
