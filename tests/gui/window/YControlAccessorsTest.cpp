/*
 * The tests build a small tree of controls over the kit's fakes, call one accessor, and check the
 * public fields it should have changed. Most of them concern DeleteChildren, which removes the
 * children from an index onward and returns whether the focused control was among what it deleted.
 * Pointers that a window or panel holds to its descendants, such as those for focus, hover and
 * mouse capture, must be null once their target is gone. A test deletes its window at the end, and
 * the remaining children go with it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "YWindowTestKit.h"
#include "core/YException.h"
#include "gui/window/YLayout.h"

using Flag = YControl::Flag;

namespace {

class AccessorTest : public ykit::WindowTest {};

// Stand-ins: the list only keeps the pointers; it is emptied before the
// control goes, so nothing is deleted through them.
YCaptionButton* Button(std::vector<char>& storage, int32 i) {
    // A button is told apart only by its address, one byte of the storage for each index, so the
    // storage must not be resized while the list holds these pointers.
    return reinterpret_cast<YCaptionButton*>(&storage[static_cast<size_t>(i)]);
}

TEST_F(AccessorTest, CaptionButtonsAreInsertedAtAClampedIndex) {
    YControl* w = MakeWindow("w", 100, 100);
    std::vector<char> storage(8);
    w->AppendCaptionButton(Button(storage, 0));
    w->AppendCaptionButton(Button(storage, 1));
    // A negative index is taken as 0 and one past the end as the end. The list grows from 0 1 to 2
    // 0 1, then 2 0 1 3, and inserting at 1 gives 2 4 0 1 3.
    w->InsertCaptionButton(-3, Button(storage, 2));
    w->InsertCaptionButton(100, Button(storage, 3));
    w->InsertCaptionButton(1, Button(storage, 4));
    const int32 expected[] = {2, 4, 0, 1, 3};
    ASSERT_EQ(w->captionButtons.count, 5);
    for (int32 i = 0; i < 5; ++i)
        EXPECT_EQ(w->captionButtons.items[i], Button(storage, expected[i])) << i;

    // A null button is refused with an exception before the list is touched, so the count stays at
    // 5.
    EXPECT_THROW(w->AppendCaptionButton(nullptr), YException);
    EXPECT_EQ(w->captionButtons.count, 5);
    w->captionButtons.Clear();
    delete w;
}

TEST_F(AccessorTest, TheBackgroundAndFrameSwitchesPickTheirControlTypes) {
    YControl* w = MakeWindow("w", 100, 100);
    struct Case {
        void (YControl::*set)(bool);
        bool on;
        int32 type;
    } cases[] = {
        {&YControl::SetNoBackground, true, 1}, {&YControl::SetNoBackground, false, 18},
        {&YControl::SetFramed, true, 3},       {&YControl::SetFramed, false, 0},
    };
    // The rows run in order on the same control, so a row starts from the type the row before it
    // left behind.
    for (const Case& c : cases) {
        (w->*c.set)(c.on);
        EXPECT_EQ(w->controltype, c.type);
    }
    delete w;
}

TEST_F(AccessorTest, DeletingChildrenSparesTheKeptOnesAndClearsLayoutsAndClientControl) {
    YControl* w = MakeWindow("w", 100, 100);
    YControl* panel = Child(w, "panel", 50, 50);
    YControl* caption = Child(panel, "caption", 10, 10);
    caption->SetFlag(Flag::KeepOnDeleteChildren, true);
    YControl* a = Child(panel, "a", 10, 10);
    Child(a, "a1", 5, 5);
    YControl* b = Child(panel, "b", 10, 10);
    // The constructor attaches the layout to the panel, which owns it from then on; DeleteChildren
    // removes it along with the children.
    new YLayoutTop(panel);
    panel->SetClientControl(b);
    panel->positionOffset = {4, 5};
    panel->hoverChild = a;

    // The result is false because nothing deleted had the focus. Index 0 covers all the children,
    // yet the flagged caption stays, while the hover pointer to the deleted child is cleared and
    // the scrolled offset returns to zero.
    EXPECT_FALSE(panel->DeleteChildren(0));
    ASSERT_EQ(panel->children.count, 1);
    EXPECT_EQ(panel->children.items[0], caption);
    EXPECT_EQ(panel->layouts.count, 0);
    EXPECT_EQ(panel->clientControl, nullptr);
    EXPECT_EQ(panel->hoverChild, nullptr);
    EXPECT_EQ(panel->positionOffset.x, 0);
    EXPECT_EQ(panel->positionOffset.y, 0);
    delete w;
}

TEST_F(AccessorTest, DeletingChildrenFromAnIndexKeepsTheFirstOnes) {
    YControl* w = MakeWindow("w", 100, 100);
    YControl* first = Child(w, "first", 10, 10);
    Child(w, "second", 10, 10);
    Child(w, "third", 10, 10);
    EXPECT_FALSE(w->DeleteChildren(1));
    ASSERT_EQ(w->children.count, 1);
    EXPECT_EQ(w->children.items[0], first);
    delete w;
}

TEST_F(AccessorTest, DeletingTheFocusedDescendantIsReportedAndTheWindowLosesItsFocus) {
    YControl* w = MakeWindow("w", 100, 100);
    YControl* keep = Child(w, "keep", 10, 10);
    YControl* a = Child(w, "a", 10, 10);
    YControl* a1 = Child(a, "a1", 5, 5);
    // The focus is on a grandchild, so looking only at the direct children would miss it and leave
    // the window pointing at a deleted control.
    w->focusedControl = a1;
    EXPECT_TRUE(w->DeleteChildren(1));
    EXPECT_EQ(w->focusedControl, nullptr);
    ASSERT_EQ(w->children.count, 1);

    // Now the focus is on the child before the index. It survives, so the result is false and the
    // focus stays.
    w->focusedControl = keep;
    Child(w, "b", 10, 10);
    EXPECT_FALSE(w->DeleteChildren(1));
    EXPECT_EQ(w->focusedControl, keep);
    delete w;
}

TEST_F(AccessorTest, DeletingTheMouseCaptorReleasesTheCapture) {
    YControl* w = MakeWindow("w", 100, 100);
    YControl* a = Child(w, "a", 10, 10);
    a->CaptureMouse();
    ASSERT_TRUE(a->IsMouseCaptor());
    // Clearing the log after the capture leaves only what the deletion does, which must release
    // the mouse exactly once.
    system->log.clear();
    w->DeleteChildren(0);
    EXPECT_EQ(w->capturePathChild, nullptr);
    EXPECT_EQ(system->Lines("release").size(), 1u);
    delete w;
}

}  // namespace
