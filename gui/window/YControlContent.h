#pragma once

#include "app/YSynchronization.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YControl.h"

// A control that shows one content: a text, a markup document, an image or
// an owner-drawn object. It holds one count of the shared content and
// guards the pointer with a lock of its own, taken after the window lock.
class YControlContent : public YControl {
public:
    // Takes a count of its own of content (a new empty record when null).
    YControlContent(YControl* parent, const YString& id, YSharedContent* content);
    ~YControlContent() override;

    // The control base's keys, then the content's own; a content shared with
    // others is copied first, so they keep showing the old one.
    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    int32 ComputePlasticSize(bool byHeight, int32 given) override;
    // While Highlighted, the whole control in the inverted shape colour.
    void PaintBackground(YDrawer* drawer) override;
    void Paint(YDrawer* drawer) override;

    // Told of every new content; the address lets it put another record there.
    virtual void OnContentChanged(YSharedContent** member);
    // One more count of the shown content; the caller releases it.
    virtual YSharedContent* GetContent();
    virtual YSharedContent** GetContentMember();

    // Shows content (the caller keeps its own count) and repaints.
    void SetContent(YSharedContent* newContent);
    // The same for callers that hold the window lock and repaint themselves.
    void SetContentUnlocked(YSharedContent* newContent);

    YSharedContent* content;
    YLock contentLock;

protected:
    // The content rectangle that the style leaves inside the client area.
    YRect GetStyleContentRect();

private:
    // A drawer of the style's renderer for measuring; null without one.
    YDrawer* CreateMeasuringDrawer(YRenderer*& renderer);
};
