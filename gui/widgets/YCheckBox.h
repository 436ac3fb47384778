#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "gui/widgets/YButton.h"
#include "gui/window/YControlContent.h"

class YBitmap;
class YCheckBox;

// A radio group of check boxes: exactly one member is on once one was
// selected. Not owning; a group must outlive its members' use of it.
struct YCheckBoxGroup {
    YCheckBoxGroup();
    // Clears the group of every member.
    ~YCheckBoxGroup();
    YCheckBoxGroup(const YCheckBoxGroup&) = delete;
    YCheckBoxGroup& operator=(const YCheckBoxGroup&) = delete;

    // A box joining a group that has a selection is turned off (unpainted);
    // otherwise a box that is on becomes the selection.
    void Add(YCheckBox* box);

    YList<YCheckBox*> members;
    YCheckBox* selected;
};

// A two- or three-state box (off 0, on 1, grayed 2) with a caption; the
// style draws the mark at its left. It toggles on a click or on Return.
class YCheckBox : public YControlContent {
public:
    // The initial state is clamped to 0..2, also in linked outside storage.
    YCheckBox(YControl* parent, const YString& id, YSharedContent* content, const YStateLink& initial);
    // Leaves its radio group, which outlives the boxes it had.
    ~YCheckBox() override;

    void LoadFromXml(YXmlItem& item) override;
    void GetMinimalContentSize(int32& width, int32& height) override;
    void AdjustClientRects(YRect& clientRect, YRect& layoutRect) override;
    bool OnMessage(YControlMessage* message) override;
    int32 GetCursorAt(int32 x, int32 y, YCursor** cursorOut) override;
    bool SaveState(YXmlItem& item) override;
    void LoadState(YXmlItem& item) override;

    void SetStateLink(const YStateLink& link);
    // Off, on, grayed in turn with three states; else off and on.
    void Toggle();
    // The image and alpha set for a state; throws for a state outside 0..2.
    void GetStateImage(int32 forState, YBitmap*& image, uint8& alpha);
    int32 GetState();
    // Turns every member of the group off and box on; box is the selection.
    static void UpdateRadioGroup(YCheckBoxGroup* group, YCheckBox* box);

    int32 defaultState;
    int8 ownState;
    int8* state;
    uint8 changed;
    YCheckBoxGroup* group;
    // On, off, grayed.
    YBitmap* images[3];
    uint8 alphas[3];
    bool threeState;

private:
    // The switch or write of SetStateLink; true when something changed.
    bool ApplyLink(const YStateLink& link);
    int32 CheckBoxSize();
};

// A check box whose caption is a bold title above a description.
class YCheckBoxWithInfo : public YCheckBox {
public:
    YCheckBoxWithInfo(YControl* parent, const YString& id, const YString& title, const YString& description,
                      const YStateLink& initial);
};
