/*
 * Sets up passive content controls through flags and layout ratios; the link variant also reacts
 * to a press by opening its target through the overridable Open.
 */
#include "gui/widgets/YStatic.h"

#include "core/YEnumNames.h"
#include "gui/window/YControlMessage.h"
#include "io/YFile.h"

YStatic::YStatic(YControl* parent, const YString& id, YSharedContent* content_, bool stretch)
    : YControlContent(parent, id, content_) {
    SetFlag(Flag::TabStop, false);
    SetFlag(Flag::CursorFromParent, true);
    controltype = YControlType::Static;
    if (!stretch)
        layoutratiox = 0;
    UpdateStyleSize();
}

YStaticMultiLine::YStaticMultiLine(YControl* parent, const YString& id, YSharedContent* content_)
    : YStatic(parent, id, content_, false) {
    // Replaces the width ratio of 0 that the base constructor set for stretch false.
    layoutratiox = 100;
    layoutratioy = 100;
}

YStaticHeader::YStaticHeader(YControl* parent, const YString& id, YSharedContent* content_)
    : YStaticMultiLine(parent, id, content_) {}

YStaticLink::YStaticLink(YControl* parent, const YString& id, YSharedContent* content_, const YString& target)
    : YStatic(parent, id, content_, false), Target(target) {
    // Undoes the base class's flag so that GetCursorAt can supply the link cursor.
    SetFlag(Flag::CursorFromParent, false);
}

bool YStaticLink::OnMessage(YControlMessage* message) {
    // The press is used up here; other messages go to the base.
    if (message->kind == YControlMessage::LeftDown) {
        Open();
        return true;
    }
    return YStatic::OnMessage(message);
}

int32 YStaticLink::GetCursorAt(int32, int32, YCursor**) { return YStdCursor::Link; }

void YStaticLink::Open() {
    if (Target.Find(u'@', 0) >= 0)
        YSendMail(Target, YString());
    else
        YOpenURL(Target);
}
