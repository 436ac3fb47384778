/*
 * Checks how YLayoutCorner sorts controls into four corner slots and four edge bands, and how it
 * divides a rectangle among them. The target attribute read by LoadControlParameters decides where
 * a control goes; measuring then adds up what corners and bands need, and Place positions them and
 * returns the inner rectangle that is left. Rectangles have inclusive edges, so 0 to 29 is 30
 * pixels wide, and an empty one ends one pixel before it starts.
 */
#include <gtest/gtest.h>

#include "YLayoutFixture.h"
#include "core/YException.h"
#include "gui/window/YLayoutCorner.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;

namespace {

class CornerTest : public ykit::LayoutFixture {
protected:
    void SetUp() override {
        // The base class creates the owner window that the layout is built on, so it has to run
        // first.
        LayoutFixture::SetUp();
        corner = new YLayoutCorner(owner);
    }

    // A child given to the corner layout with a target, as from a description.
    YControl* Put(const char* target, const char* id, int32 width, int32 height) {
        YControl* c = Child(id, width, height);
        c->minimalSize = {width, height};
        // AddControl alone leaves the control unplaced; the target loaded below is what puts it
        // into a corner or a band.
        corner->AddControl(c);
        YXmlItem item;
        item.SetAttribute(YString("target"), YString(target));
        corner->LoadControlParameters(c, item);
        return c;
    }

    YLayoutCorner* corner = nullptr;
};

}  // namespace

TEST_F(CornerTest, ACornerControlAloneTakesItsCornerAndTheRestStartsOneSpacingAway) {
    style->layoutSpace = 4;
    YControl* c = Put("corner0", "c", 30, 20);
    EXPECT_EQ(0, c->layoutplacement);
    YRect rest = corner->Place(owner, {0, 0, 199, 99});
    // The control covers 30 x 20 pixels from 0,0 and the spacing of 4 follows on both axes: 30 + 4
    // = 34 and 20 + 4 = 24. The right and bottom edges hold nothing and stay at 199 and 99.
    EXPECT_EQ("0,0,29,19", Where(c));
    EXPECT_EQ("34,24,199,99", Text(rest));
}

TEST_F(CornerTest, BandsLargerThanTheRectangleLeaveAnEmptyInsideNotANegativeOne) {
    style->layoutSpace = 4;
    Put("corner0", "tl", 30, 20);
    Put("corner3", "br", 30, 20);
    // Each corner wants 30 + 4 of the 50 pixels in width and 20 + 4 of the 30 in height. Left and
    // top win with 34 and 24; right and bottom are held at 33 and 23, where plain subtraction
    // would give 15 and 5.
    YRect rest = corner->Place(owner, {0, 0, 49, 29});
    EXPECT_EQ(0, rest.right - rest.left + 1);
    EXPECT_EQ(0, rest.bottom - rest.top + 1);
    EXPECT_EQ(34, rest.left);
    EXPECT_EQ(24, rest.top);
}

TEST_F(CornerTest, AddingWithoutATargetPlacesNothing) {
    YControl* c = Child("c", 30, 20);
    corner->AddControl(c);
    EXPECT_EQ(0, corner->controls.count);
    EXPECT_FALSE(c->HasFlag(Flag::InLayout));
    EXPECT_EQ("5,6,199,99", Text(corner->Place(owner, {5, 6, 199, 99})));
}

TEST_F(CornerTest, ASecondControlForTheSameCornerReplacesTheFirst) {
    // Targets are matched without regard to case, so both spellings name the top right corner.
    YControl* first = Put("Corner1", "first", 10, 10);
    YControl* second = Put("CORNER1", "second", 12, 12);
    EXPECT_EQ(second, corner->corners[YLayoutCorner::TopRight]);
    EXPECT_FALSE(first->HasFlag(Flag::InLayout));
    EXPECT_EQ(nullptr, first->placingLayout);
    EXPECT_EQ(1, corner->controls.count);
    EXPECT_EQ(corner, second->placingLayout);
}

TEST_F(CornerTest, EdgeTargetsGoToTheInnerBandsWithTheirSpace) {
    struct Case {
        const char* target;
        YLayout* band;
    };
    // The bands are members of the corner layout, and a control placed in one points to that band,
    // not to the corner layout around it.
    const Case cases[] = {{"left", &corner->leftColumn},
                          {"Top", &corner->topRow},
                          {"right", &corner->rightColumn},
                          {"bottom", &corner->bottomRow}};
    for (const Case& k : cases) {
        YControl* c = Child(k.target, 10, 10);
        YXmlItem item;
        item.SetAttribute(YString("target"), YString(k.target));
        item.SetAttribute(YString("space"), YString("7"));
        corner->LoadControlParameters(c, item);
        EXPECT_EQ(k.band, c->placingLayout) << k.target;
        EXPECT_EQ(7, c->layoutParameter) << k.target;
        EXPECT_TRUE(c->HasFlag(Flag::InLayout));
    }
    EXPECT_EQ(0, corner->controls.count);
}

TEST_F(CornerTest, AMissingOrUnknownTargetIsRefused) {
    YControl* c = Child("c", 10, 10);
    YXmlItem none;
    try {
        corner->LoadControlParameters(c, none);
        // FAIL returns from the test at once, so the checks in the handler count only if the call
        // has thrown.
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(0, YString::CompareNoCase(e.Message(), 0, YString("Could not find required attribute (target)."), 0,
                                            0x7FFFFFFF));
    }
    YXmlItem wrong;
    wrong.SetAttribute(YString("target"), YString("corner4"));
    try {
        corner->LoadControlParameters(c, wrong);
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(0, YString::CompareNoCase(e.Message(), 0, YString("Invalid target for corner layout."), 0,
                                            0x7FFFFFFF));
        EXPECT_EQ(0, e.Code());
    }
    EXPECT_FALSE(c->HasFlag(Flag::InLayout));
}

TEST_F(CornerTest, BandsAndCornersFrameTheInnerRectangle) {
    style->layoutSpace = 4;
    YControl* topLeft = Put("corner0", "tl", 30, 20);
    YControl* topRight = Put("corner1", "tr", 10, 10);
    YControl* left = Put("left", "l", 40, 50);

    ykit::Sizes s = MeasureCurrent(corner, owner);
    // Left band 40 + its spacing, right corner 10, one spacing per side;
    // top corners 20, with a spacing for each of the two.
    EXPECT_EQ(44 + 10 + 4, s.W);
    EXPECT_EQ(20 + 4 * 2, s.H);
    EXPECT_EQ(0, s.w);
    EXPECT_EQ(50, s.h);

    YRect rest = corner->Place(owner, {0, 0, 199, 99});
    // The left column is 44 wide, the band's 40 plus its spacing, and the corner control is
    // centred in it: (44 - 30) / 2 = 7. The right corner is centred in the 20 high top strip: (20
    // - 10) / 2 = 5. The band starts below that strip and its spacing, at 24.
    EXPECT_EQ("7,0,36,19", Where(topLeft));
    EXPECT_EQ("190,5,199,14", Where(topRight));
    EXPECT_EQ("0,24,39,73", Where(left));
    EXPECT_EQ("48,24,185,99", Text(rest));
}

TEST_F(CornerTest, RowsRequireTheirLengthAsInnerWidth) {
    Put("top", "a", 30, 8);
    Put("bottom", "b", 70, 6);
    ykit::Sizes in;
    in.w = 20;
    in.L = 3;
    // The heights of the two rows add up, 8 + 6 = 14, but their widths do not: the longer row
    // raises w from 20 to 70. L drops from 3 to 0.
    ykit::Sizes s = MeasureCurrent(corner, owner, in);
    EXPECT_EQ(14, s.H);
    EXPECT_EQ(70, s.w);
    EXPECT_EQ(0, s.L);
}

TEST_F(CornerTest, ADeletedCornerControlLeavesItsCornerEmpty) {
    YControl* c = Put("corner3", "c", 10, 10);
    // The dying control has to clear its slot, or the Place below would work on a dangling
    // pointer.
    delete c;
    EXPECT_EQ(nullptr, corner->corners[YLayoutCorner::BottomRight]);
    EXPECT_EQ(0, corner->controls.count);
    EXPECT_EQ("0,0,199,99", Text(corner->Place(owner, {0, 0, 199, 99})));
}

TEST_F(CornerTest, DeletingTheLayoutReleasesBandAndCornerControls) {
    YControl* c = Put("corner2", "c", 10, 10);
    YControl* l = Put("left", "l", 10, 10);
    // The layout must leave the owner's list before it is deleted, or the owner would keep a
    // pointer to freed memory. The test counts on it being the last entry.
    owner->layouts.Delete(owner->layouts.count - 1, true);
    delete corner;
    corner = nullptr;
    for (YControl* x : {c, l}) {
        EXPECT_FALSE(x->HasFlag(Flag::InLayout));
        EXPECT_EQ(nullptr, x->placingLayout);
    }
}

TEST_F(CornerTest, StretchFlagsComeFromTheBandsOnly) {
    ykit::ResizableControl* inCorner = new ykit::ResizableControl(owner, "corner");
    YXmlItem item;
    item.SetAttribute(YString("target"), YString("corner0"));
    corner->LoadControlParameters(inCorner, item);
    EXPECT_EQ(0, corner->GetStretchFlags());
    ykit::ResizableControl* inBand = new ykit::ResizableControl(owner, "band");
    inBand->layoutratiox = 0;
    item.SetAttribute(YString("target"), YString("left"));
    corner->LoadControlParameters(inBand, item);
    // The control reports 3, both directions, but its horizontal weight of 0 leaves only the
    // vertical flag, 2.
    EXPECT_EQ(2, corner->GetStretchFlags());
}
