/*
 * Keeps a caption as text plus an optional shared content record. Setting the text drops the
 * record, and reading the content without a record builds a fresh one from the text. Setters hold
 * the window lock exclusively and lead to a new layout or a repaint, while getters hold it shared.
 */
#include "app/YSynchronizationObject.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowSystem.h"

void YControl::SetCaption(const YString& text, int32 type) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // The style builds the content again from the text when it draws.
    if (captionContent != nullptr)
        YSharedContent::Release(captionContent);
    captionContent = nullptr;
    if (type == captiontype && YString::CompareNoCase(text, 0, captionText, 0, 0x7FFFFFFF) == 0)
        return;
    captionText = text;
    captiontype = type;
    if (IsWindow() && HasFlag(Flag::NativeWindow)) {
        if (YWindowSystem* system = GetWindowSystem())
            system->SetWindowTitle(this);
    }
    RecalculateLayout();
}

YSharedContent* YControl::GetCaptionContent() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    if (captionContent != nullptr) {
        // The caller owns one count on either path, the stored record or a new one, and has to
        // release it.
        captionContent->AddRef();
        return captionContent;
    }
    YSharedContent* made = nullptr;
    YSharedContent::Create(made);
    // The new record is not stored in captionContent, because this method holds the lock only
    // shared.
    made->data.SetText(captionText);
    return made;
}

YString YControl::GetCaptionText() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    return YString::Copy(captionText);
}

void YControl::SetCaptionContent(YSharedContent* content) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    // Counting the new record before releasing the old one keeps it alive when both are the same
    // record.
    if (content != nullptr)
        content->AddRef();
    YSharedContent::Release(captionContent);
    captionContent = content;
    Invalidate();
}

void YControl::SetCaptionType(int32 type) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    captiontype = type;
    RecalculateLayout();
}

void YControl::SetCaptionFlags(uint8 newFlags) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    if (newFlags == captionFlags)
        return;
    captionFlags = newFlags;
    RecalculateLayout();
}
