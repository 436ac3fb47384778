/*
 * Exercises the strip layouts, which cut space off one side of a rectangle, and the vertical
 * client layout, which uses it up. Controls are created in a window, added to a layout and then
 * either placed, where Place returns the remaining rectangle, or measured, where
 * ComputeCurrentSize updates eight sizes and edges passed in by the caller. Further tests cover
 * the link between control and layout, weights, stretch flags, XML attributes and errors.
 * Rectangles are inclusive, and a layout weight of 0 keeps a control's own size on that axis.
 */
#include <gtest/gtest.h>

#include "YWindowTestKit.h"
#include "core/YException.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

// Content whose width times height stays near a fixed area: the width for
// a height and the height for a width.
class PlasticControl : public YControl {
public:
    PlasticControl(YControl* parent, const char* id, int32 area) : YControl(parent, YString(id)), area_(area) {
        SetFlag(Flag::Plastic, true);
    }
    // The direction can be ignored because dividing an area by one side gives the other side
    // either way.
    int32 ComputePlasticSize(bool byHeight, int32 given) override {
        (void)byHeight;
        // Rounds up so the content still fits: area 1000 at height 100 gives (1000 + 99) / 100 =
        // 10. Without a positive size the area itself is returned, which also avoids a division by
        // zero.
        return given > 0 ? (area_ + given - 1) / given : area_;
    }

private:
    int32 area_;
};

// Gives the tests a window of 200 by 100, created after the base fixture is set up and deleted
// before it is torn down.
class LayoutTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        owner = MakeWindow("owner", 200, 100);
    }
    void TearDown() override {
        delete owner;
        WindowTest::TearDown();
    }

    // Creates the control in the window with its two weights but adds it to no layout; a test does
    // that itself or calls PlaceInRect directly.
    YControl* Child(const char* id, int32 width, int32 height, int32 ratiox, int32 ratioy) {
        YControl* c = WindowTest::Child(owner, id, width, height);
        c->layoutratiox = ratiox;
        c->layoutratioy = ratioy;
        return c;
    }

    YControl* owner = nullptr;
};

}  // namespace

TEST_F(LayoutTest, WeightedCellsShareTheColumnAndTheLastTakesTheRest) {
    YLayoutVertical* layout = new YLayoutVertical(owner);
    YControl* a = Child("a", 10, 5, 100, 100);
    YControl* b = Child("b", 10, 5, 100, 100);
    YControl* c = Child("c", 10, 5, 100, 100);
    layout->AddControl(a);
    layout->AddControl(b);
    layout->AddControl(c);
    YRect left = layout->Place(owner, {0, 0, 19, 99});
    EXPECT_TRUE(left.IsEmpty());
    EXPECT_EQ(0, a->posy);
    // Equal weights give 100 / 3 = 33 pixels each, and the last cell takes the 34 that remain, so
    // no pixel row is lost to rounding.
    EXPECT_EQ(33, a->sizey);
    EXPECT_EQ(33, b->posy);
    EXPECT_EQ(33, b->sizey);
    EXPECT_EQ(66, c->posy);
    EXPECT_EQ(34, c->sizey);
    EXPECT_EQ(20, c->sizex);
}

TEST_F(LayoutTest, InvisibleControlsTakeNoSpaceNotEvenTheSpacing) {
    style->layoutSpace = 4;
    YLayoutTop* layout = new YLayoutTop(owner);
    YControl* a = Child("a", 10, 10, 0, 0);
    a->SetFlag(Flag::Visible, false);
    layout->AddControl(a);
    YRect rect = layout->Place(owner, {0, 0, 99, 99});
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(99, rect.bottom);
    // Distinct edge values show whether the layout touched them; with nothing visible to measure,
    // T must keep its 2.
    int32 W = 0, H = 0, w = 0, h = 0, L = 1, T = 2, R = 3, B = 4;
    layout->ComputeCurrentSize(owner, W, H, w, h, L, T, R, B);
    EXPECT_EQ(0, H);
    EXPECT_EQ(0, W);
    EXPECT_EQ(2, T);
}

TEST_F(LayoutTest, LeftStripCountsItsSpacingOnlyWhereTheInnerAreaDoesNot) {
    style->layoutSpace = 4;
    YLayoutLeft* layout = new YLayoutLeft(owner);
    layout->AddControl(Child("a", 50, 20, 0, 0));
    struct Case {
        int32 wBefore;
        int32 wAfter;
        int32 edge;
    } cases[] = {{0, 0, 4}, {100, 46, 0}, {52, 0, 2}};
    // W comes out as 54 in all three cases; only the inner width and the left edge depend on what
    // was passed in.
    for (const Case& c : cases) {
        int32 W = 0, H = 0, w = c.wBefore, h = 0, L = -1, T = -1, R = -1, B = -1;
        layout->ComputeCurrentSize(owner, W, H, w, h, L, T, R, B);
        EXPECT_EQ(54, W) << c.wBefore;
        EXPECT_EQ(c.wAfter, w) << c.wBefore;
        EXPECT_EQ(c.edge, L) << c.wBefore;
        // The side opposite the strip keeps its -1, while the two sides the strip runs between are
        // set to 0.
        EXPECT_EQ(-1, R) << c.wBefore;
        EXPECT_EQ(0, T);
        EXPECT_EQ(0, B);
        EXPECT_EQ(20, h);
    }
}

TEST_F(LayoutTest, StripsCutTheirEdgeOffTheRemainingRectangle) {
    style->layoutSpace = 2;
    struct Case {
        int32 direction;
        YRect expected;
    } cases[] = {
        {0, {32, 0, 199, 99}},
        {1, {0, 22, 199, 99}},
        {2, {0, 0, 167, 99}},
        {3, {0, 0, 199, 77}},
    };
    // Directions 0 to 3 cut at the left, top, right and bottom. With a spacing of 2 the child
    // takes 30 + 2 = 32 or 20 + 2 = 22 pixels, so the right edge falls to 199 - 32 = 167 and the
    // bottom edge to 99 - 22 = 77.
    for (const Case& c : cases) {
        // A window for each case keeps the layouts and children of the cases apart.
        YControl* window = MakeWindow("w", 200, 100);
        YLayoutSide* layout = new YLayoutSide(window, c.direction);
        YControl* child = new YControl(window, YString("k"));
        child->sizex = 30;
        child->sizey = 20;
        child->layoutratiox = 0;
        child->layoutratioy = 0;
        layout->AddControl(child);
        YRect rect = layout->Place(window, {0, 0, 199, 99});
        EXPECT_EQ(c.expected.left, rect.left) << c.direction;
        EXPECT_EQ(c.expected.top, rect.top) << c.direction;
        EXPECT_EQ(c.expected.right, rect.right) << c.direction;
        EXPECT_EQ(c.expected.bottom, rect.bottom) << c.direction;
        delete window;
    }
}

TEST_F(LayoutTest, PlacementInACellFollowsAlignmentAndBorder) {
    struct Case {
        uint8 placement;
        int32 ratio;
        int32 x;
        int32 width;
    } cases[] = {
        {1, 0, 2, 10},    // left,center
        {2, 0, 8, 10},    // right,center: last pixel at 17
        {0, 0, 5, 10},    // centred: the border plays no part
        {1, 100, 2, 16},  // weighted: fills the cell less its borders
    };
    // The cell is 20 wide and the control 10, with a border of 2. Right alignment gives 20 - 2 -
    // 10 = 8, centring (20 - 10) / 2 = 5, and the weighted width is 20 - 2 * 2 = 16.
    for (const Case& c : cases) {
        YControl* k = Child("k", 10, 10, c.ratio, 0);
        k->layoutborderx = 2;
        k->layoutplacement = c.placement;
        k->PlaceInRect({0, 0, 19, 9});
        EXPECT_EQ(c.x, k->posx) << int(c.placement) << " " << c.ratio;
        EXPECT_EQ(c.width, k->sizex) << int(c.placement) << " " << c.ratio;
        delete k;
    }
}

TEST_F(LayoutTest, CollapsedControlTakesItsCollapsedHeightButKeepsItsOwn) {
    YLayoutVertical* layout = new YLayoutVertical(owner);
    YControl* a = Child("a", 10, 50, 0, 0);
    a->SetFlag(Flag::Collapsed, true);
    a->collapsedSize = {0, 20};
    YControl* b = Child("b", 10, 10, 0, 0);
    layout->AddControl(a);
    layout->AddControl(b);
    layout->Place(owner, {0, 0, 19, 99});
    // The control's own height stays at 50 so that it can be restored; only the cell shrinks to
    // 20, which is where the next control starts.
    EXPECT_EQ(50, a->sizey);
    EXPECT_EQ(20, b->posy);
    YLayout::MinimalSizeComputer minimal;
    EXPECT_EQ(0, minimal.GetHeight(a));
    // A border would normally add twice its size, but a collapsed control's minimal height stays
    // 0.
    a->layoutbordery = 3;
    EXPECT_EQ(0, minimal.GetHeight(a));
}

TEST_F(LayoutTest, SizeComputersAddBordersAndPreferMinimalSizes) {
    YControl* k = Child("k", 30, 40, 0, 0);
    k->layoutborderx = 1;
    k->layoutbordery = 2;
    k->minimalSize = {35, 10};
    YLayout::CurrentSizeComputer current;
    YLayout::MinimalSizeComputer minimal;
    // The border counts on both sides: 30 + 2 * 1 = 32 and 40 + 2 * 2 = 44.
    EXPECT_EQ(32, current.GetWidth(k));
    EXPECT_EQ(44, current.GetHeight(k));
    // Without a weight the larger of own and minimal size counts: 35 beats 30 in width, and 40
    // beats 10 in height.
    EXPECT_EQ(37, minimal.GetWidth(k));
    EXPECT_EQ(44, minimal.GetHeight(k));
    k->layoutratiox = 100;
    EXPECT_EQ(37, minimal.GetWidth(k));
    // With a weight the own width of 30 no longer counts, so the result drops to 5 + 2 = 7.
    k->minimalSize.x = 5;
    EXPECT_EQ(7, minimal.GetWidth(k));
    k->SetFlag(Flag::Plastic, true);
    // For a plastic control the current size also comes from the minimal size: 5 + 2 = 7 and 10 +
    // 4 = 14.
    EXPECT_EQ(7, current.GetWidth(k));
    EXPECT_EQ(14, current.GetHeight(k));
}

TEST_F(LayoutTest, SinglePlasticControlGetsItsWidthFromTheStripHeight) {
    YLayoutLeft* layout = new YLayoutLeft(owner);
    PlasticControl* p = new PlasticControl(owner, "p", 1000);
    layout->AddControl(p);
    YRect rect = layout->Place(owner, {0, 0, 199, 99});
    // The strip is 100 high, so an area of 1000 needs a width of 10. The computed width is stored
    // as the minimal size and then used for placing.
    EXPECT_EQ(10, p->minimalSize.x);
    EXPECT_EQ(10, rect.left);
    EXPECT_EQ(0, p->posx);
    EXPECT_EQ(10, p->sizex);
    EXPECT_EQ(100, p->sizey);
}

TEST_F(LayoutTest, UnweightedPlasticControlLeavesTheRestToTheWeightedOne) {
    YLayoutTop* layout = new YLayoutTop(owner);
    PlasticControl* label = new PlasticControl(owner, "label", 200);
    label->layoutratiox = 0;
    YControl* edit = Child("edit", 30, 20, 100, 0);
    // This minimal height sets the height of the row, from which the label's width is then
    // computed.
    edit->minimalSize = {0, 20};
    layout->AddControl(label);
    layout->AddControl(edit);
    layout->Place(owner, {0, 0, 199, 99});
    // The row is 20 high, so the label needs 10 pixels of width.
    EXPECT_EQ(10, label->sizex);
    EXPECT_EQ(10, edit->posx);
    EXPECT_EQ(190, edit->sizex);
}

TEST_F(LayoutTest, ClientLayoutLeavesNothingForLaterLayouts) {
    YLayoutVertical* first = new YLayoutVertical(owner);
    // The base layout hands back what it is given.
    new YLayout(owner);
    // The layouts run in the order they were created. The client layout uses up the area, and the
    // base layout after it passes the empty rectangle on.
    first->AddControl(Child("a", 10, 10, 0, 0));
    owner->UpdateClientArea();
    EXPECT_TRUE(owner->layoutRect.IsEmpty());
    EXPECT_EQ(0, owner->layoutRect.left);
    EXPECT_EQ(-1, owner->layoutRect.right);
}

TEST_F(LayoutTest, RegisteringAppliesDefaultBordersAndRemovingUndoesTheLink) {
    YLayoutTop* layout = new YLayoutTop(owner);
    YControl* a = Child("a", 10, 10, 0, 0);
    a->layoutborderx = 7;
    a->layoutbordery = 7;
    a->layoutParameter = 9;
    // The defaults are applied when a control is added, so they must be set first. A value of -1
    // leaves the control's own border alone: x changes from 7 to 4, y stays 7.
    layout->SetDefaultLayoutBorder(4, -1);
    layout->AddControl(a);
    EXPECT_TRUE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(layout, a->placingLayout);
    EXPECT_EQ(4, a->layoutborderx);
    EXPECT_EQ(7, a->layoutbordery);
    // Adding also resets the parameter, so a value meant for this layout has to be set afterwards.
    EXPECT_EQ(0, a->layoutParameter);
    layout->RemoveControl(a);
    EXPECT_FALSE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(nullptr, a->placingLayout);
    EXPECT_EQ(0, layout->controls.count);
}

TEST_F(LayoutTest, RemovingAControlTheLayoutDoesNotHoldChangesNothing) {
    YLayoutTop* layout = new YLayoutTop(owner);
    YLayoutTop* other = new YLayoutTop(owner);
    YControl* a = Child("a", 10, 10, 0, 0);
    other->AddControl(a);
    // The control belongs to another layout, and the failed removal must not cut that link.
    EXPECT_THROW(layout->RemoveControl(a), YException);
    EXPECT_TRUE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(other, a->placingLayout);
}

TEST_F(LayoutTest, DeletingALayoutReleasesItsControls) {
    YLayoutTop* layout = new YLayoutTop(owner);
    YControl* a = Child("a", 10, 10, 0, 0);
    layout->AddControl(a);
    // Takes the layout out of the window's list before it is deleted by hand, so the window keeps
    // no pointer to it.
    owner->layouts.SetCount(0);
    delete layout;
    EXPECT_FALSE(a->HasFlag(Flag::InLayout));
    EXPECT_EQ(nullptr, a->placingLayout);
}

TEST_F(LayoutTest, InvalidSideDirectionIsRefused) {
    // The constructor and AddControl accept any direction; it is checked when the layout places or
    // measures.
    YLayoutSide* layout = new YLayoutSide(owner, 7);
    YControl* a = Child("a", 10, 10, 0, 0);
    layout->AddControl(a);
    // A recognisable position shows that the exception comes before any control is moved.
    a->posx = 55;
    EXPECT_THROW(layout->Place(owner, {0, 0, 99, 99}), YException);
    EXPECT_EQ(55, a->posx);
    int32 W = 0, H = 0, w = 0, h = 0, L = 0, T = 0, R = 0, B = 0;
    EXPECT_THROW(layout->ComputeCurrentSize(owner, W, H, w, h, L, T, R, B), YException);
    // EXPECT_THROW discards the exception, so the call is repeated to look at its code and
    // message. That it throws at all is already checked above.
    try {
        layout->Place(owner, {0, 0, 99, 99});
    } catch (const YException& e) {
        EXPECT_EQ(0, e.Code());
        EXPECT_EQ(YString("Invalid side-layout direction.").Length(), e.Message().Length());
    }
}

TEST_F(LayoutTest, WeightedControlsNeedEnoughRoomForTheirShares) {
    YLayoutVertical* layout = new YLayoutVertical(owner);
    YControl* a = Child("a", 10, 30, 100, 100);
    YControl* b = Child("b", 10, 10, 100, 300);
    layout->AddControl(a);
    layout->AddControl(b);
    int32 W = 0, H = 0, w = 0, h = 0, L = 0, T = 0, R = 0, B = 0;
    // Each control's need is scaled up by its share of the weight: b holds three quarters and
    // needs 10, which asks for only a little over 13, so the need of a decides.
    layout->ComputeCurrentSize(owner, W, H, w, h, L, T, R, B);
    // a holds a quarter of the weight and needs 30: the weighted part is 120.
    EXPECT_EQ(120, h);
    EXPECT_EQ(10, W);
}

TEST_F(LayoutTest, StretchFlagsComeFromResizableWeightedControls) {
    struct Stretchy : YControl {
        Stretchy(YControl* parent, uint8 directions) : YControl(parent, YString("s")), directions_(directions) {}
        uint8 GetResizableDirections() override { return directions_; }
        uint8 directions_;
    };
    YLayoutLeft* column = new YLayoutLeft(owner);
    YLayoutTop* row = new YLayoutTop(owner);
    YLayoutVertical* client = new YLayoutVertical(owner);
    // Value 3 combines bit 1 for horizontal and bit 2 for vertical growth. A column strip passes
    // on only the vertical bit, a row strip only the horizontal one, and the client layout both.
    Stretchy* both = new Stretchy(owner, 3);
    EXPECT_EQ(0, column->GetStretchFlags());
    column->AddControl(both);
    row->AddControl(both);
    client->AddControl(both);
    EXPECT_EQ(2, column->GetStretchFlags());
    EXPECT_EQ(1, row->GetStretchFlags());
    EXPECT_EQ(3, client->GetStretchFlags());
    // Without a vertical weight the control can no longer pass on growth in height, whatever it
    // reports itself.
    both->layoutratioy = 0;
    EXPECT_EQ(0, column->GetStretchFlags());
    EXPECT_EQ(1, client->GetStretchFlags());
    // The window combines the flags of its layouts: 0, 1 and 1 give 1.
    EXPECT_EQ(1, owner->GetResizableDirections());
}

TEST_F(LayoutTest, XmlAttributesSetSpacingBordersAndSpace) {
    YXmlItem element;
    element.SetAttribute(YString("layoutspace"), YString("3"));
    element.SetAttribute(YString("deflayoutborderx"), YString("5"));
    YLayoutLeft* layout = new YLayoutLeft(owner);
    layout->LoadFromXml(element);
    EXPECT_EQ(3, layout->layoutSpace);
    EXPECT_EQ(5, layout->defaultLayoutBorderX);
    EXPECT_EQ(-1, layout->defaultLayoutBorderY);

    YControl* a = Child("a", 10, 10, 0, 0);
    YXmlItem controlElement;
    controlElement.SetAttribute(YString("space"), YString("12"));
    // The control must be added before its parameters are loaded, since adding sets
    // layoutParameter back to 0.
    layout->AddControl(a);
    layout->LoadControlParameters(a, controlElement);
    EXPECT_EQ(12, a->layoutParameter);
    style->layoutSpace = 1;
    // The layout's own spacing is added to that of the style: 3 + 1 = 4 on either axis.
    EXPECT_EQ(4, layout->GetBorderSize(true));
    EXPECT_EQ(4, layout->GetBorderSize(false));
    YLayoutTop empty(nullptr);
    EXPECT_EQ(0, empty.GetBorderSize(true));
}
