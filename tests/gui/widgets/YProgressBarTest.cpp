/*
 * These tests cover a progress bar's arithmetic, its repaint requests, loading, help and drawing.
 * A position becomes a fraction of the range between minimum and maximum; that fraction sets the
 * fill end and, rounded to a whole percent, the text. The repaint tests read the list of request
 * strings kept by the fixture's renderer, and clear it after setup steps so that just the call
 * under test is counted. Percent rounding is tested without a window, since it is a static
 * function.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/YString.h"
#include "gui/style/YSimpleStyle.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "tests/gui/widgets/YWidgetFixture.h"

using Flag = YControl::Flag;

namespace {

// A bar 101 pixels wide (fill ends at whole columns for whole percents) in a
// laid-out window, with the repaint requests cleared.
class ProgressBarTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = MakeWindow("w", 200, 60);
        bar = ykit::Overlay(new YProgressBar(window, YString("bar"), 0.0, 200.0), 10, 10, 101, 20);
        Layout(window);
        // This comes after the layout so that requests raised while building the window do not
        // count in tests that expect an exact number.
        window->CollectPaintRects(nullptr);
        Invalidated().clear();
    }
    void TearDown() override {
        // The window goes before the base fixture, the reverse of SetUp. The bar is not deleted
        // separately, as it was created as the window's child.
        delete window;
        WindowTest::TearDown();
    }
    // Returns the renderer's own list by reference, so clearing it here resets the recording. An
    // entry reads "id left,top,right,bottom" with inclusive edges: the 101 by 20 bar in full is
    // "bar 0,0,100,19".
    std::vector<std::string>& Invalidated() { return style->Renderer().invalidated; }

    YControl* window = nullptr;
    YProgressBar* bar = nullptr;
};

}  // namespace

TEST(ProgressBarPercentTest, HalvesRoundUpOnBothSidesOfZero) {
    // The expected values match floor(fraction * 100 + 0.5). For -0.015 that is floor(-1.0) = -1,
    // where rounding away from zero would give -2; for -0.006 it is floor(-0.1) = -1.
    struct Case {
        double fraction;
        int64 percent;
    } cases[] = {{0.495, 50}, {0.005, 1}, {0.0049, 0}, {1.5, 150}, {0.404, 40}, {0.406, 41},
                 {-0.005, 0}, {-0.006, -1}, {-0.015, -1}, {1.0, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, YProgressBar::RoundedPercentage(c.fraction)) << c.fraction;
}

TEST(ProgressBarPercentTest, PositionsFarOutsideTheRangeGiveANumberInsteadOfOverflowing) {
    // Converting NaN or an out-of-range double to an integer is undefined in C++, so such values
    // need handling before the conversion. NaN must give 0; for the huge values just the sign is
    // fixed, not the exact limit.
    EXPECT_EQ(0, YProgressBar::RoundedPercentage(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_LT(0, YProgressBar::RoundedPercentage(std::numeric_limits<double>::infinity()));
    EXPECT_GT(0, YProgressBar::RoundedPercentage(-1e300));
}

TEST_F(ProgressBarTest, ANewBarStandsAtItsMinimumAndIsNoTabStop) {
    EXPECT_EQ(YControlType::ProgressBar, bar->controltype);
    EXPECT_FALSE(bar->HasFlag(Flag::TabStop));
    EXPECT_EQ(0, bar->layoutratioy);
    EXPECT_DOUBLE_EQ(0.0, bar->position);
    EXPECT_DOUBLE_EQ(0.0, bar->GetPosition());
}

TEST_F(ProgressBarTest, ThePositionIsAFractionOfTheRangeAndNotClamped) {
    // The fraction is (position - minimum) / (maximum - minimum), so 5 in 10 to 20 gives -5 / 10 =
    // -0.5. An empty range such as 7 to 7 would divide by zero and counts as full, even for a
    // position below it.
    struct Case {
        double minimum, maximum, position, fraction;
    } cases[] = {{0, 200, 99, 0.495}, {0, 200, 300, 1.5}, {10, 20, 5, -0.5}, {7, 7, 3, 1.0}, {7, 7, 7, 1.0}};
    for (const Case& c : cases) {
        bar->SetProgress(c.minimum, c.maximum, c.position);
        EXPECT_DOUBLE_EQ(c.fraction, bar->GetPosition()) << c.minimum << " " << c.maximum << " " << c.position;
    }
}

TEST_F(ProgressBarTest, AMoveWithinOnePercentRepaintsOnlyTheStripBetweenTheFillEnds) {
    bar->SetProgress(0, 1000, 402);
    Invalidated().clear();
    bar->SetPosition(404);  // 40.2 % to 40.4 %: the text stays
    ASSERT_EQ(1u, Invalidated().size());
    // Both fill ends, 40.2 and 40.4, fall in column 40. The strip includes both its edges, so one
    // column is still repainted.
    EXPECT_EQ("bar 40,0,40,19", Invalidated()[0]);

    Invalidated().clear();
    bar->SetPosition(406);  // 41 % now: the text changes
    ASSERT_EQ(1u, Invalidated().size());
    // From 40.4 % to 40.6 % the rounded text goes from 40 to 41, so the whole bar is requested and
    // not just the strip.
    EXPECT_EQ("bar 0,0,100,19", Invalidated()[0]);

    Invalidated().clear();
    bar->SetPosition(406);
    EXPECT_TRUE(Invalidated().empty()) << "the same position twice repaints nothing";
}

TEST_F(ProgressBarTest, TheStripSpansFromTheSmallerToTheLargerFillEnd) {
    bar->SetProgress(0, 1000, 414);
    Invalidated().clear();
    // A backward move tells whether the ends are put in order: 41.4 and 41.1 share column 41, and
    // the rounded percent stays 41.
    bar->SetPosition(411);  // backwards, both 41 %
    ASSERT_EQ(1u, Invalidated().size());
    EXPECT_EQ("bar 41,0,41,19", Invalidated()[0]);
}

TEST_F(ProgressBarTest, LoadingReadsTheRangeAndPositionWithoutClampingOrRepainting) {
    YXmlItem item;
    item.SetName(YString("progressbar"));
    item.SetAttribute(YString("mmin"), YString("-5.5"));
    item.SetAttribute(YString("mmax"), YString("4.5"));
    item.SetAttribute(YString("value"), YString("14.5"));
    bar->LoadFromXml(item);
    EXPECT_DOUBLE_EQ(-5.5, bar->minimum);
    EXPECT_DOUBLE_EQ(4.5, bar->maximum);
    EXPECT_DOUBLE_EQ(14.5, bar->position);
    // The value lies above the maximum and is kept: (14.5 + 5.5) / (4.5 + 5.5) = 2.0.
    EXPECT_DOUBLE_EQ(2.0, bar->GetPosition());
    EXPECT_TRUE(Invalidated().empty());

    // The second load carries a value but no range, so the minimum must survive from the first
    // load.
    YXmlItem partial;
    partial.SetAttribute(YString("value"), YString("0"));
    bar->LoadFromXml(partial);
    EXPECT_DOUBLE_EQ(-5.5, bar->minimum) << "missing keys keep what was there";
    EXPECT_DOUBLE_EQ(0.0, bar->position);
}

TEST_F(ProgressBarTest, TheLoaderBuildsABarOverZeroToAHundred) {
    YXmlItem root;
    YXmlItem* element = root.AddSubItem(YString("ProgressBar"));
    element->SetAttribute(YString("id"), YString("loaded"));
    element->SetAttribute(YString("value"), YString("25"));
    // No range is given in the element, so the loaded bar gets 0 to 100 rather than the fixture's
    // 0 to 200, and 25 becomes 0.25.
    YControl::YXmlLoader::LoadChildren(window, root, false);
    auto* loaded = dynamic_cast<YProgressBar*>(window->FindControl(YString("loaded")));
    ASSERT_NE(nullptr, loaded);
    EXPECT_DOUBLE_EQ(0.0, loaded->minimum);
    EXPECT_DOUBLE_EQ(100.0, loaded->maximum);
    EXPECT_DOUBLE_EQ(0.25, loaded->GetPosition());
}

TEST_F(ProgressBarTest, HelpNamesTheControlAfterTheBaseInfo) {
    bar->helpText = YString("Copying");
    YXmlItem item;
    bar->ExportHelp(item);
    EXPECT_EQ("Copying", ykit::Ascii(item.GetAttribute(YString("info"), YString())));
    EXPECT_EQ("Progress-bar", ykit::Ascii(item.GetAttribute(YString("controlname"), YString())));
    EXPECT_EQ(
        "Progressbar shows state during a time consuming operation. The operation shall finish when the "
        "percentage reaches 100%.",
        ykit::Ascii(item.GetAttribute(YString("control"), YString())));
}

TEST_F(ProgressBarTest, TheSimpleStyleFillsTheBarUpToItsPosition) {
    ywidgettest::StyleProbe probe;
    bar->SetProgress(0, 4, 3);
    // Starting at -1, which is neither expected result, shows that the probe really wrote both
    // values.
    double start = -1, end = -1;
    ASSERT_TRUE(probe.ReadValueSpan(bar, start, end));
    EXPECT_DOUBLE_EQ(0.0, start);
    EXPECT_DOUBLE_EQ(0.75, end);
    EXPECT_FALSE(probe.ReadValueSpan(window, start, end)) << "a plain control has no span";
}

TEST_F(ProgressBarTest, TheBarHasItsOwnHelpContextAndGrowsOnlyInWidth) {
    EXPECT_EQ(1, bar->GetHelpContext());
    EXPECT_EQ(0, window->GetHelpContext());
    // A client control that grows both ways would make the base answer 3.
    struct GrowsBothWays : YControl {
        using YControl::YControl;
        uint8 GetResizableDirections() override { return 3; }
    };
    bar->SetClientControl(new GrowsBothWays(bar, YString("inner")));
    // The bar has to reduce the child's 3 to 1, the width direction, whatever its content would
    // allow.
    EXPECT_EQ(1, bar->GetResizableDirections());
}

TEST_F(ProgressBarTest, AdvancingMovesByTheStepAndRepaintsLikeASetPosition) {
    bar->SetProgress(0, 1000, 402);
    Invalidated().clear();
    // The steps build on each other: 402 + 2 = 404, + 2 = 406, - 406 = 0. The first keeps the text
    // at 40 % and repaints a strip; the other two change the percent and repaint the whole bar.
    struct Step {
        double delta, position;
        const char* repaint;
    } steps[] = {{2, 404, "bar 40,0,40,19"}, {2, 406, "bar 0,0,100,19"}, {-406, 0, "bar 0,0,100,19"}};
    for (const Step& s : steps) {
        EXPECT_DOUBLE_EQ(s.position, bar->Advance(s.delta)) << s.delta;
        EXPECT_DOUBLE_EQ(s.position, bar->position);
        // Exactly one request per step is required, and the check protects the [0] access that
        // follows.
        ASSERT_EQ(1u, Invalidated().size()) << s.delta;
        EXPECT_EQ(s.repaint, Invalidated()[0]);
        Invalidated().clear();
    }
    EXPECT_DOUBLE_EQ(0.0, bar->Advance(0));
    EXPECT_TRUE(Invalidated().empty()) << "no step, no repaint";
}

TEST_F(ProgressBarTest, TheRangeEndsAreSetTogetherOrTheLowerAloneAndRedrawnOnRequest) {
    bar->SetProgress(0, 200, 100);
    Invalidated().clear();
    // The position stays at 100 while the range moves, so it now sits on the minimum and the
    // fraction drops from 0.5 to 0. With false as the last argument no repaint is requested.
    bar->SetTwoMembers(100, 300, false);
    EXPECT_DOUBLE_EQ(0.0, bar->GetPosition());
    EXPECT_TRUE(Invalidated().empty());
    bar->SetTwoMembers(0, 400, true);
    EXPECT_DOUBLE_EQ(0.25, bar->GetPosition());
    EXPECT_FALSE(Invalidated().empty());
    Invalidated().clear();
    // Just the lower end moves here: (100 + 400) / (400 + 400) = 0.625, with the maximum left at
    // 400.
    bar->SetMember(-400, true);
    EXPECT_DOUBLE_EQ(400.0, bar->maximum);
    EXPECT_DOUBLE_EQ(0.625, bar->GetPosition());
    EXPECT_FALSE(Invalidated().empty());
}
