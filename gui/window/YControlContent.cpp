/*
 * Implements a control that shows one shared content record: it measures it, paints it and
 * replaces it. Measuring borrows a drawer from the style's renderer, while painting uses the
 * drawer it is given. Both take a count of their own for as long as they use the record. The
 * content pointer is guarded by contentLock, which nested calls on the same thread take again.
 */
#include "gui/window/YControlContent.h"

#include "app/YSynchronizationObject.h"
#include "gfx/draw/YDrawer.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"

namespace {

constexpr uint32 kAlphablend = 1;

// Releases a drawer of a renderer and a content count on every way out.
struct Measuring {
    // CreateMeasuringDrawer can fill in the renderer and still return no drawer, so the destructor
    // needs both before it gives a drawer back. Paint sets only the content, as its drawer belongs
    // to the caller.
    YRenderer* renderer = nullptr;
    YDrawer* drawer = nullptr;
    YControl* control = nullptr;
    YSharedContent* content = nullptr;
    ~Measuring() {
        if (content != nullptr)
            YSharedContent::Release(content);
        if (renderer != nullptr && drawer != nullptr)
            renderer->DeleteDrawer(control, drawer);
    }
};

}  // namespace

YControlContent::YControlContent(YControl* parent, const YString& id, YSharedContent* content_)
    : YControl(parent, id), content(content_) {
    if (content == nullptr)
        YSharedContent::Create(content);
    else
        content->AddRef();
}

YControlContent::~YControlContent() { YSharedContent::Release(content); }

void YControlContent::LoadFromXml(YXmlItem& item) {
    YControl::LoadFromXml(item);
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YSynchronizerScope scope(&contentLock);
    // Writable gets the member itself, since it may have to replace the pointer with a private
    // copy before the keys are loaded.
    YSharedContent::Writable(content).LoadFromXml(item);
}

void YControlContent::OnContentChanged(YSharedContent**) {}

YSharedContent* YControlContent::GetContent() {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YSynchronizerScope scope(&contentLock);
    content->AddRef();
    return content;
}

YSharedContent** YControlContent::GetContentMember() { return &content; }

void YControlContent::SetContentUnlocked(YSharedContent* newContent) {
    YSynchronizerScope scope(&contentLock);
    // The new count first: the record already shown stays alive.
    newContent->AddRef();
    YSharedContent::Release(content);
    content = newContent;
    OnContentChanged(&content);
}

void YControlContent::SetContent(YSharedContent* newContent) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncExclusive, kWaitForever);
    YSynchronizerScope scope(&contentLock);
    // This call locks contentLock a second time, so the lock has to allow re-entry by the same
    // thread.
    SetContentUnlocked(newContent);
    Invalidate();
}

YDrawer* YControlContent::CreateMeasuringDrawer(YRenderer*& renderer) {
    YStyle* s = GetEffectiveStyle();
    // The renderer goes back through the reference even when no drawer results, because the caller
    // needs it to delete the drawer later.
    renderer = s != nullptr ? s->GetRenderer(this) : nullptr;
    return renderer != nullptr ? renderer->CreateDrawer(this) : nullptr;
}

void YControlContent::GetMinimalContentSize(int32& width, int32& height) {
    // Both sizes are zeroed first, so a control without a style, renderer or drawer reports 0 x 0.
    width = 0;
    height = 0;
    YSynchronizerScope scope(&contentLock);
    Measuring m;
    m.control = this;
    m.drawer = CreateMeasuringDrawer(m.renderer);
    if (m.drawer == nullptr)
        return;
    m.content = GetContent();
    YContentData& data = m.content->data;
    // Plastic content has two separate minima, and the pair need not be a size the content can
    // really take. Other content is measured once for both values.
    if (HasFlag(Flag::Plastic)) {
        width = data.ComputeMinimalWidth(m.content, *m.drawer);
        height = data.ComputeMinimalHeight(m.content, *m.drawer);
    } else {
        data.Measure(m.content, *m.drawer, width, height);
    }
}

int32 YControlContent::ComputePlasticSize(bool byHeight, int32 given) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YSynchronizerScope scope(&contentLock);
    Measuring m;
    m.control = this;
    m.drawer = CreateMeasuringDrawer(m.renderer);
    if (m.drawer == nullptr)
        return 0;
    m.content = GetContent();
    // The flag names the known side: with byHeight the given value is a height and the result a
    // width, otherwise the reverse.
    if (byHeight)
        return m.content->data.ComputeWidthForHeight(m.content, *m.drawer, given);
    return m.content->data.ComputeHeightForWidth(m.content, *m.drawer, given, nullptr);
}

YRect YControlContent::GetStyleContentRect() {
    YRect rect = clientRect;
    if (YStyle* s = GetEffectiveStyle())
        s->AdjustContentRect(this, rect);
    return rect;
}

void YControlContent::Paint(YDrawer* drawer) {
    YSynchronizationGuard guard(GetWindowLock(), kYSyncShared, kWaitForever);
    YSynchronizerScope scope(&contentLock);
    const YRect rect = GetStyleContentRect();
    Measuring m;
    m.content = GetContent();
    m.content->data.Draw(m.content, *drawer, rect.left, rect.top, rect.right, rect.bottom);
}

void YControlContent::PaintBackground(YDrawer* drawer) {
    if (!HasFlag(Flag::Highlighted)) {
        YControl::PaintBackground(drawer);
        return;
    }
    YColor c = drawer->GetStdColor(1);
    c.red = uint8(255 - c.red);
    c.green = uint8(255 - c.green);
    c.blue = uint8(255 - c.blue);
    // The + 1 lets full opacity pass unchanged: control alpha 128 with colour alpha 255 gives 128
    // * 256 / 256 = 128, and with colour alpha 127 it gives 64.
    c.alpha = uint8(drawer->GetControlAlpha() * (c.alpha + 1) / 256);
    drawer->FillRectangle(0, 0, DisplayedWidth() - 1, DisplayedHeight() - 1, c, kAlphablend);
}
