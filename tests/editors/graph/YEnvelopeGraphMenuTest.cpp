/*
 * Builds the envelope graph's context menu for chosen points and checks which controls it shows,
 * what they display and how its commands change the points. Most cases create the menu through the
 * fixture, set a box's state by hand and call the handler with a null event; others queue clicks
 * and then run the menu through ExecuteMenu or a right click. The menu works on a list of point
 * pointers that the test also holds, so a command that deletes points has to take them out of that
 * list. Change events are counted after the window queue has run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/YCoreStatics.h"
#include "editors/graph/YAxisRenderer.h"
#include "editors/graph/YEnvelopeGraphMenu.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YSelector.h"
#include "platform/YCarbon.h"
#include "tests/editors/graph/YEnvelopeGraphKit.h"

using namespace ygraphtest;

namespace {

using P = YEnvelopePoint;
using Flag = YControl::Flag;

// Searches depth first and returns the first match or null; the control passed in is not compared
// itself. Starting at a panel keeps equal ids apart: "Curvature" and "Smoothing" each contain
// their own "Clear".
YControl* FindChild(YControl* control, const std::string& id) {
    for (YControl* child : control->children) {
        if (Text(child->id) == id)
            return child;
        if (YControl* found = FindChild(child, id))
            return found;
    }
    return nullptr;
}

class EnvelopeMenuTest : public EnvelopeTest {
protected:
    void SetUp() override {
        EnvelopeTest::SetUp();
        Open();
    }
    // Five points over 0 .. 1, the ends fixed in x.
    void FivePoints() {
        const double xs[] = {0, 0.25, 0.5, 0.75, 1};
        for (double x : xs)
            Add(x, 0.5, x == 0 || x == 1 ? P::FixedX : 0);
    }
    // Takes indices into the point list and hands the menu the address of the fixture's selection,
    // so the test sees what a command does to it. A further call replaces the menu, which ends the
    // earlier reference and the controls found in it.
    YEnvelopeGraphMenu& Menu(std::initializer_list<int32> selected, bool insert = true) {
        selection.Clear(true);
        for (int32 i : selected)
            selection.Add(Points().points.items[i]);
        const int32 click[2] = {50, 40};
        menu.reset(new YEnvelopeGraphMenu(editor, &graph, click, &selection, insert));
        return *menu;
    }
    YControl* Find(const char* id) { return FindChild(menu.get(), id); }
    // The menu goes first, since it was built on the selection, the graph and the editor.
    void TearDown() override {
        menu.reset();
        selection.Clear(true);
        EnvelopeTest::TearDown();
    }

    YList<YEnvelopePoint*> selection;
    std::unique_ptr<YEnvelopeGraphMenu> menu;
};

TEST_F(EnvelopeMenuTest, TheCaptionCountsTheSelectedPoints) {
    // With no points at all, none selected is still all of them. Once five exist, the same empty
    // selection reads "0 points".
    EXPECT_EQ("Properties of all points", Text(Menu({}).captionText)) << "an empty list";
    FivePoints();
    const struct {
        std::initializer_list<int32> selected;
        const char* caption;
    } cases[] = {{{0, 1, 2, 3, 4}, "Properties of all points"},
                 {{2}, "Point properties"},
                 {{1, 2, 3}, "Properties of 3 points"},
                 {{}, "Properties of 0 points"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.caption, Text(Menu(c.selected).captionText));
}

TEST_F(EnvelopeMenuTest, AnEmptySelectionShowsOnlyTheListsSwitchesAndCommands) {
    FivePoints();
    Menu({});
    for (const char* id : {"DrawingMode", "Locked", "Insert", "StepSequencer", "okbutton"})
        EXPECT_NE(nullptr, Find(id)) << id;
    for (const char* id : {"SnaptogridX", "SnaptogridY", "Distribute", "Randomize", "Clear", "Curvature", "Value",
                           "Smoothing", "LockSides"})
        EXPECT_EQ(nullptr, Find(id)) << id;
    EXPECT_EQ(1, static_cast<YCheckBox*>(Find("Locked"))->GetState()) << "every one of no points is locked";
    EXPECT_EQ(YAlignment::LeftCenter, static_cast<YCheckBox*>(Find("Locked"))->content->data.alignment);
    EXPECT_EQ(0, menu->icons[0].width) << "no icons";
    Menu({}, false);
    EXPECT_EQ(nullptr, Find("Insert"));
}

TEST_F(EnvelopeMenuTest, DistributeNeedsThreePointsAndSnapBoxesARecordedGrid) {
    FivePoints();
    Menu({1, 2});
    EXPECT_EQ(nullptr, Find("Distribute"));
    EXPECT_NE(nullptr, Menu({1, 2, 3}).typeSelector);
    EXPECT_NE(nullptr, Find("Distribute"));
    EXPECT_NE(nullptr, Find("Randomize"));
    EXPECT_EQ(nullptr, Find("SnaptogridX")) << "no grid lines painted yet";
    // The grid lines are recorded by a paint, so the editor needs a renderer for just that long.
    // The renderer is a local and is detached right after, while the recorded lines stay. The y
    // axis got none, hence no box for it.
    YAxisRendererFrequencyLog frequencies(std::log10(20.0), std::log10(20000.0));
    editor->xRenderer = &frequencies;
    RecordingDrawer drawer(editor, 360, 220);
    editor->Paint(&drawer);
    editor->xRenderer = nullptr;
    ASSERT_GT(editor->xGrid.count, 0) << "the paint recorded the renderer's grid lines";
    Menu({1});
    EXPECT_NE(nullptr, Find("SnaptogridX"));
    EXPECT_EQ(nullptr, Find("SnaptogridY"));
}

TEST_F(EnvelopeMenuTest, InsertIsOffAtTheMostPointsAndClearAtTheLeast) {
    FivePoints();
    Menu({1});
    EXPECT_TRUE(Find("Insert")->HasFlag(Flag::Enabled));
    EXPECT_TRUE(Find("Clear")->HasFlag(Flag::Enabled));
    graph.maximumPointCount = 5;
    graph.minimumPointCount = 5;
    // Five points meet both limits. The menu is built again so that its buttons are set up under
    // the new limits.
    Menu({1});
    EXPECT_FALSE(Find("Insert")->HasFlag(Flag::Enabled));
    EXPECT_FALSE(Find("Clear")->HasFlag(Flag::Enabled));
}

TEST_F(EnvelopeMenuTest, TheControlsShowTheFirstSelectedPoint) {
    FivePoints();
    Points().Point(2).type = YEnvelopePointType::Stairs;
    Points().Point(2).smoothingType = YEnvelopeSmoothingType::Mode2;
    Points().Point(2).flags = P::Locked;
    Points().Point(3).type = YEnvelopePointType::Pulses;
    // Point 2 comes first, so its Stairs (6) is shown and not the Pulses (7) of point 3. Locked
    // differs: it is ticked when every selected point has the flag, and point 3 lacks it.
    Menu({2, 3});
    EXPECT_EQ(6, menu->typeSelector->GetValue());
    EXPECT_EQ(0, static_cast<YCheckBox*>(Find("Locked"))->GetState()) << "not every point is locked";
    EXPECT_EQ(1, static_cast<YCheckBox*>(Find("FasterSmoothness"))->GetState());
    EXPECT_EQ(0, static_cast<YCheckBox*>(Find("LockSides"))->GetState());
    EXPECT_NE(nullptr, FindChild(Find("Curvature"), "Clear"));
    EXPECT_NE(nullptr, FindChild(Find("Smoothing"), "Clear"));
}

TEST_F(EnvelopeMenuTest, TheIconsDrawEachSegmentType) {
    FivePoints();
    const YBitmap* icons = Menu({1}).icons;
    auto alpha = [](const YBitmap& b, int32 x, int32 y) { return b.PixelAt(x, y)[3]; };
    EXPECT_EQ(64, icons[1].width);
    EXPECT_GT(alpha(icons[1], 32, 57), 200) << "the Mode 2 dot";
    EXPECT_EQ(0, alpha(icons[1], 32, 40));
    EXPECT_GT(alpha(icons[1], 3, 61), 0) << "the start";
    // Samples along the staircase from lower left to upper right, then three spots beside it. Any
    // alpha above 0 counts as ink, so a partly covered pixel passes.
    const struct {
        int32 x, y;
        bool ink;
    } stairs[] = {{10, 61, true}, {17, 50, true}, {25, 42, true}, {32, 30, true}, {54, 3, true},
                  {10, 40, false}, {50, 40, false}, {25, 61, false}};
    for (const auto& s : stairs)
        EXPECT_EQ(s.ink, alpha(icons[6], s.x, s.y) > 0) << s.x << "," << s.y;
}

TEST_F(EnvelopeMenuTest, ClearDeletesTheSelectedPointsThatAreNotFixed) {
    FivePoints();
    Points().Point(1).flags = P::Locked;
    for (int32 i : {0, 1, 2})
        selection.Add(Points().points.items[i]);
    // The click is queued before ExecuteMenu, whose effect is checked as soon as it returns. Of
    // points 0, 1 and 2 the Locked one goes as well, so 0.75 moves up to index 1.
    ui.ThenClick("EnvelopeMenu_Clear");
    const int32 click[2] = {50, 40};
    YEnvelopeGraphMenu::ExecuteMenu(&graph, editor, click, &selection, true);
    ASSERT_EQ(3, Points().Count());
    EXPECT_EQ(0.0, Points().Point(0).x) << "FixedX stays";
    EXPECT_EQ(0.75, Points().Point(1).x);
    EXPECT_EQ(1, Changes());
}

TEST_F(EnvelopeMenuTest, InsertPutsAPointWhereTheMenuWasOpened) {
    FivePoints();
    ui.ThenClick("EnvelopeMenu_Insert");
    const int32 click[2] = {int32(graph.MapX(0.6)), int32(graph.MapY(0.9))};
    YEnvelopeGraphMenu::ExecuteMenu(&graph, editor, click, &selection, true);
    // The click near x = 0.6 falls between 0.5 and 0.75, so the new point takes index 3.
    ASSERT_EQ(6, Points().Count());
    EXPECT_DOUBLE_EQ(graph.UnmapX(click[0]), Points().Point(3).x);
    EXPECT_DOUBLE_EQ(graph.UnmapY(click[1]), Points().Point(3).y);
}

TEST_F(EnvelopeMenuTest, DistributeSpacesTheSelectedPointsEvenly) {
    const struct {
        std::vector<double> xs;
        std::vector<double> expected;
    } cases[] = {{{0, 0.1, 0.7, 1}, {0, 1.0 / 3, 2.0 / 3, 1}}, {{0, 0.9, 0.95, 0.97, 1}, {0, 0.25, 0.5, 0.75, 1}}};
    // The first and last points stay and the others get equal steps: from 0 to 1 with five points
    // the step is 1 / 4, so 0.9 goes back to 0.25. Locked points move too. The local menu ends
    // with each pass, before the next one clears the points it refers to.
    for (const auto& c : cases) {
        Points().points.Clear();
        for (double x : c.xs)
            Add(x, 0.5, x == 0.1 || x == 0.95 ? P::Locked : 0);
        selection.Clear(true);
        for (int32 i = 0; i < Points().Count(); ++i)
            selection.Add(Points().points.items[i]);
        const int32 click[2] = {0, 0};
        YEnvelopeGraphMenu menu(editor, &graph, click, &selection, true);
        menu.OnDistribute(nullptr);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(c.expected[i], Points().Point(int32(i)).x, 1e-12) << i;
    }
}

TEST_F(EnvelopeMenuTest, DistributingAnUnorderedSelectionLeavesTheListSorted) {
    FivePoints();
    // Spacing in selection order from 1 down to 0 would put point 1 at 2/3 and point 2 at 1/3,
    // reversing them in the list. The list must come out sorted, and the selection must still work
    // for the next command.
    Menu({4, 1, 2, 0});  // the ends are the last and the first point
    menu->OnDistribute(nullptr);
    for (int32 i = 1; i < Points().Count(); ++i)
        EXPECT_LT(Points().Point(i - 1).x, Points().Point(i).x) << i;
    for (YEnvelopePoint* p : selection)
        EXPECT_NE(-1, Points().IndexOf(p)) << "the selection holds live points only";
    menu->OnClearCurvature(nullptr);
    EXPECT_GE(Changes(), 2);
}

TEST_F(EnvelopeMenuTest, RandomizeMovesValuesWithinTheAmplitudeFromTheSharedState) {
    const uint32 saved = YRandomSeed;
    Add(0.2, 0.5);
    Add(0.4, 0.5);
    Add(0.6, 1.0);
    Menu({0, 1, 2});
    // Seeded after the menu is built, so the draws counted are those of OnRandomize. The old seed
    // is put back at the end because the state is global.
    YRandomSeed = 12345;
    uint32 s = 12345;
    std::vector<double> expected;
    // Repeats the generator to predict each value. A draw is 0 to 32767; less 16383 and times
    // 1/16384 it lies between about -1 and 1, and 0.1 scales it to the amplitude. The first draw
    // is 7584, so 0.5 changes by -8799 / 16384 * 0.1, about -0.054, to 0.446. The point at 1.0
    // exercises the upper limit.
    for (int32 i = 0; i < 3; ++i) {
        s = s * 214013u + 2531011u;
        const int32 d = int32((s >> 16) & 0x7FFF);
        expected.push_back(std::min(1.0, Points().Point(i).y + (d - 16383) * 6.103515625e-05 * 0.1));
    }
    menu->OnRandomize(nullptr);
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(expected[size_t(i)], Points().Point(i).y) << i;
        EXPECT_LE(Points().Point(i).y, 1.0);
    }
    EXPECT_EQ(s, YRandomSeed) << "one draw per point";
    YRandomSeed = saved;
}

TEST_F(EnvelopeMenuTest, PointsANormalisationDeletedLeaveTheSelection) {
    Add(0.0, 0.5, P::FixedX);
    Add(0.5, 0.5);
    Add(1.0, 0.5, P::FixedX);
    Add(1.0, 0.5);  // pushed past the range's end by the normalisation
    Menu({0, 1, 2, 3});
    menu->OnRandomize(nullptr);
    ASSERT_EQ(3, Points().Count());
    // The deleted point's pointer must have left the selection, because ClearSelected goes through
    // that list next.
    ASSERT_EQ(3, selection.count);
    for (YEnvelopePoint* p : selection)
        EXPECT_NE(-1, Points().IndexOf(p));
    menu->ClearSelected();
    EXPECT_EQ(2, Points().Count()) << "the free point went, the fixed ends stay";
    EXPECT_EQ(2, Changes());
}

TEST_F(EnvelopeMenuTest, TheBoxesSetAndClearTheirBitAlone) {
    FivePoints();
    Points().Point(1).flags = P::FixedY | P::Selected;
    Menu({1});
    const struct {
        const char* box;
        void (YEnvelopeGraphMenu::*handler)(YOnNotifyParams*);
        uint8 bit;
    } cases[] = {{"Locked", &YEnvelopeGraphMenu::OnLockChange, P::Locked},
                 {"LockSides", &YEnvelopeGraphMenu::OnLockSidesChange, P::LockSides},
                 {"Proportional", &YEnvelopeGraphMenu::OnProportionalChange, P::Proportional}};
    // FixedY and Selected are set beforehand and must survive both states. The events add up to 9:
    // three boxes and the smoothing box twice each, then one change of type.
    for (const auto& c : cases) {
        YCheckBox* box = static_cast<YCheckBox*>(Find(c.box));
        for (int8 state : {1, 0}) {
            *box->state = state;
            (menu.get()->*c.handler)(nullptr);
            EXPECT_EQ(uint8(P::FixedY | P::Selected | (state != 0 ? c.bit : 0)), Points().Point(1).flags) << c.box;
        }
    }
    YCheckBox* faster = static_cast<YCheckBox*>(Find("FasterSmoothness"));
    for (int8 state : {1, 0}) {
        *faster->state = state;
        menu->OnSmoothnessCheckChange(nullptr);
        EXPECT_EQ(state, Points().Point(1).smoothingType);
    }
    menu->typeSelector->SetSelection(YLink<int32>(7), false);
    menu->OnCurvatureChange(nullptr);
    EXPECT_EQ(YEnvelopePointType::Pulses, Points().Point(1).type);
    EXPECT_EQ(9, Changes()) << "each change posts once";
}

TEST_F(EnvelopeMenuTest, ALockThatAlwaysFailsChangesAndPostsNothing) {
    FivePoints();
    Points().Point(1).c = 0.5;
    Menu({1, 2, 3});
    // This lock's Enter returns true, which the graph's users take as a refusal. The four handlers
    // then return without a change or an event, whereas ClearSelected reports the refusal by
    // throwing.
    RefusingLock refusing;
    graph.lock = &refusing;
    menu->OnClearCurvature(nullptr);
    menu->OnDistribute(nullptr);
    menu->OnRandomize(nullptr);
    *static_cast<YCheckBox*>(Find("Locked"))->state = 1;
    menu->OnLockChange(nullptr);
    EXPECT_THROW(menu->ClearSelected(), YException);
    graph.lock = nullptr;
    EXPECT_EQ(5, Points().Count());
    EXPECT_EQ(0.5, Points().Point(1).c);
    EXPECT_EQ(0.25, Points().Point(1).x);
    EXPECT_EQ(0, Points().Point(1).flags & P::Locked);
    EXPECT_EQ(0, Changes());
}

TEST_F(EnvelopeMenuTest, TheListSwitchesActAtOnceWithoutAChangeEvent) {
    FivePoints();
    Points().snapToGridY = true;
    Menu({});
    *static_cast<YCheckBox*>(Find("DrawingMode"))->state = 1;
    menu->OnGlobalChange(nullptr);
    EXPECT_TRUE(Points().drawingMode);
    EXPECT_TRUE(Points().snapToGridY) << "an absent box keeps its flag";
    EXPECT_EQ(0, Changes());
}

TEST_F(EnvelopeMenuTest, ARightClickOpensTheMenuOnWhatLiesUnderTheMouse) {
    FivePoints();
    Points().Point(1).flags |= P::Selected;
    Points().Point(3).flags |= P::Selected;
    ui.Settle();
    const struct {
        double x, y;
        const char* caption;
        bool insert;
    } cases[] = {{0.4, 0.9, "Properties of 2 points", true}, {0.5, 0.5, "Point properties", false}};
    for (const auto& c : cases) {
        std::string caption;
        bool insert = false;
        // These steps are queued before the press because the menu opens in response to it. On
        // free space the menu takes the two selected points and offers Insert; on the unselected
        // point at 0.5 it takes that one alone and offers none.
        ui.Then([&] {
            YControl* menuWindow = ui.Find("EnvelopeMenu");
            ASSERT_NE(nullptr, menuWindow);
            caption = Text(menuWindow->captionText);
            insert = ui.Find("EnvelopeMenu_Insert") != nullptr;
        });
        ui.ThenClick("EnvelopeMenu_okbutton");
        const int32 x = int32(graph.MapX(c.x)), y = int32(graph.MapY(c.y));
        PostMouse(YCarbon::kEventMouseDown, x, y, 0, YCarbon::kEventMouseButtonSecondary);
        PostMouse(YCarbon::kEventMouseUp, x, y, 0, YCarbon::kEventMouseButtonSecondary);
        EXPECT_TRUE(ui.Done());
        EXPECT_EQ(c.caption, caption);
        EXPECT_EQ(c.insert, insert);
    }
    EXPECT_EQ(5, Points().Count());
}

}  // namespace
