#pragma once

#include "core/YString.h"
#include "gui/window/YControlContent.h"

// A content that takes no input: labels, titles and explanations. It never
// takes the focus by Tab and shows its parent's mouse cursor.
class YStatic : public YControlContent {
public:
    // stretch false: the static takes no spare width in its layout.
    YStatic(YControl* parent, const YString& id, YSharedContent* content, bool stretch);
};

// A static that takes spare width and height, for longer, wrapping texts.
class YStaticMultiLine : public YStatic {
public:
    YStaticMultiLine(YControl* parent, const YString& id, YSharedContent* content);
};

// The header of a wizard page; its owner gives it content and plasticity.
class YStaticHeader : public YStaticMultiLine {
public:
    YStaticHeader(YControl* parent, const YString& id, YSharedContent* content);
};

// A static that opens a web address, or writes a mail when the target holds
// an at sign, when it is pressed.
class YStaticLink : public YStatic {
public:
    YStaticLink(YControl* parent, const YString& id, YSharedContent* content, const YString& target);

    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    virtual void Open();

    YString Target;
};
