/*
 * Checks how controls get their sizes and positions: minimal sizes from content, layouts and
 * frames, the layout pass that places children and clips them, and sizing or moving a native
 * window with the pointer. The tests build small control trees, preset the style and the bounds
 * the fake system reports, run one pass or one pointer sequence, and compare the resulting fields
 * with worked numbers. Calls to the native window are read from the system's log and repaints from
 * the renderer's lists, so tests clear these after the first layout where they count entries.
 * Rectangles hold inclusive edges: 100 to 299 is 200 wide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "core/YException.h"

using Flag = YControl::Flag;

namespace {

class GeometryTest : public ykit::WindowTest {};

// Answers fixed extents: the width for any height and the height for any
// width.
class FixedPlastic : public YControl {
public:
    // Plastic is set here so that the minimal size pass asks ComputePlasticSize for the missing
    // extent.
    FixedPlastic(YControl* parent, int32 widthForHeight, int32 heightForWidth)
        : YControl(parent, YString("plastic")), width_(widthForHeight), height_(heightForWidth) {
        SetFlag(Flag::Plastic, true);
    }
    int32 ComputePlasticSize(bool byHeight, int32) override { return byHeight ? width_ : height_; }

private:
    int32 width_;
    int32 height_;
};

}  // namespace

TEST_F(GeometryTest, SetSizeStopsAtTheMinimalSizeAndIgnoresTheSameSize) {
    YControl* window = MakeWindow("w", 200, 100);
    Layout(window);
    // Set after the layout, so that SetSize is held to these numbers: 100 x 50 is raised to 150 x
    // 80.
    window->minimalSize = {150, 80};
    window->SetSize(100, 50);
    EXPECT_EQ(150, window->sizex);
    EXPECT_EQ(80, window->sizey);
    EXPECT_TRUE(window->HasFlag(Flag::PaintEnabled));
    system->log.clear();
    // This is the size the window already has, so nothing may reach the system.
    window->SetSize(150, 80);
    EXPECT_TRUE(system->log.empty());
    delete window;
}

TEST_F(GeometryTest, SetSizeOfANativeWindowResizesItOnceAndRelayouts) {
    YControl* window = MakeWindow("w", 200, 100);
    YLayoutVertical* layout = new YLayoutVertical(window);
    YControl* a = Child(window, "a", 10, 10);
    // With the full ratio the child takes the whole new width, which is how the relayout shows in
    // a->sizex.
    a->layoutratiox = 100;
    layout->AddControl(a);
    Layout(window);
    system->log.clear();
    window->SetSize(300, 120);
    std::vector<std::string> sizes = {"size w 300,120"};
    EXPECT_EQ(sizes, system->Lines("size"));
    EXPECT_EQ(1u, system->Lines("relayout").size());
    EXPECT_EQ(300, a->sizex);
    delete window;
}

// The code is a sum of sides: 1 left, 2 right, 4 top, 8 bottom, so 10 is the bottom right corner.
// Distances count from the window's extent: column 193 is 7 from 200 and misses the grip of 6.
// Near a corner, column 177 is 23 away and counts as right, while 176 is 24 away and does not,
// which leaves only the bottom for row 90.
TEST_F(GeometryTest, SizingBorderFollowsTheGripAndTheChildren) {
    YControl* window = MakeWindow("w", 200, 100);
    YControl* child = Child(window, "child", 20, 20);
    child->SetFlag(Flag::OverlayControl, true);
    // The child covers columns 0 to 19 and rows 40 to 59, so the point 2,50 lies on it while 3,30
    // passes above it and still finds the left edge.
    child->posx = 0;
    child->posy = 40;
    Layout(window);
    window->SetFlag(Flag::ResizableX, true);
    window->SetFlag(Flag::ResizableY, true);
    struct Case {
        int32 x, y;
        uint8 code;
    } cases[] = {
        {198, 50, 2},   // right edge, grip 6
        {193, 50, 0},   // just inside the grip
        {3, 30, 1},     // left edge
        {100, 97, 8},   // bottom
        {100, 2, 4},    // top
        {190, 95, 10},  // near a corner the grip is 24
        {177, 80, 10},
        {176, 90, 8},
        {2, 50, 0},     // over a visible child
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, window->GetSizingBorderAt(c.x, c.y)) << c.x << "," << c.y;

    // An anchored window keeps its top left corner: the left and top edges stop answering and it
    // cannot be moved, but the right edge still sizes it.
    window->SetFlag(Flag::TopLeftAnchored, true);
    EXPECT_EQ(0, window->GetSizingBorderAt(3, 30));
    EXPECT_EQ(0, window->GetSizingBorderAt(100, 2));
    EXPECT_EQ(2, window->GetSizingBorderAt(198, 50));
    EXPECT_FALSE(window->IsMovable());
    window->SetFlag(Flag::TopLeftAnchored, false);
    EXPECT_TRUE(window->IsMovable());
    window->SetFlag(Flag::Collapsed, true);
    EXPECT_EQ(0, window->GetSizingBorderAt(198, 50));
    delete window;
}

TEST_F(GeometryTest, SizingFromTheLeftStopsAtTheMinimalWidth) {
    YControl* window = MakeWindow("w", 200, 100);
    Layout(window);
    window->SetFlag(Flag::ResizableX, true);
    window->SetFlag(Flag::ResizableY, true);
    window->minimalSize = {150, 50};
    // The right edge 299 stays fixed while the left one follows the pointer, whose x is relative
    // to the window's old left edge 100.
    system->bounds = {100, 10, 299, 109};
    system->capabilities = 1;  // a rubber-band frame
    // The pointer asks for a left edge of 100 + 80 = 180, only 120 wide. The minimum of 150 holds
    // it at 299 - 150 + 1 = 150. sizingRect stores x, y, width and height, not two corners.
    window->BeginSizing(80, 50, 1);
    EXPECT_TRUE(window->HasFlag(Flag::Tracking));
    EXPECT_EQ(150, window->sizingRect[0]);
    EXPECT_EQ(150, window->sizingRect[2]);
    EXPECT_EQ(10, window->sizingRect[1]);
    EXPECT_EQ(100, window->sizingRect[3]);
    // 100 - 20 = 80 for the left edge gives a width of 299 - 80 + 1 = 220.
    window->TrackPointer(-20, 50);
    EXPECT_EQ(80, window->sizingRect[0]);
    EXPECT_EQ(220, window->sizingRect[2]);
    // The last point counts too: the left edge ends at 70 and the width at 230. No frame is drawn
    // for it; the one at 80 is erased and the bounds are set directly.
    window->EndTracking(-30, 50);
    std::vector<std::string> frames = {"frame 150,10,150,100", "erase 150,10,150,100", "frame 80,10,220,100",
                                       "erase 80,10,220,100"};
    std::vector<std::string> drawn;
    // Frames and erasures are picked from the log in one go because their order matters: each
    // frame has to be erased before the next one appears.
    for (const std::string& line : system->log) {
        if (line.compare(0, 5, "frame") == 0 || line.compare(0, 5, "erase") == 0)
            drawn.push_back(line);
    }
    EXPECT_EQ(frames, drawn);
    std::vector<std::string> bounds = {"bounds w 70,10,299,109"};
    EXPECT_EQ(bounds, system->Lines("bounds"));
    EXPECT_EQ(230, window->sizex);
    EXPECT_FALSE(window->HasFlag(Flag::Tracking));
    EXPECT_EQ(0, window->sizingBorderCode);
    delete window;
}

TEST_F(GeometryTest, LiveSizingOfAnAnchoredWindowOnlyResizesIt) {
    YControl* window = MakeWindow("w", 200, 100);
    Layout(window);
    window->SetFlag(Flag::ResizableX, true);
    window->SetFlag(Flag::ResizableY, false);
    window->SetFlag(Flag::TopLeftAnchored, true);
    window->minimalSize = {50, 100};
    system->bounds = {0, 0, 199, 99};
    // Border 10 is right plus bottom. No rubber-band capability is set here, so the window itself
    // changes with every pointer step and no frame is drawn.
    window->BeginSizing(199, 99, 10);
    window->TrackPointer(260, 300);
    EXPECT_EQ(260, window->sizex);
    EXPECT_EQ(100, window->sizey);  // it cannot stretch vertically
    window->EndTracking(250, 300);
    EXPECT_EQ(250, window->sizex);
    // The top left corner does not move, so a change of size is enough and the bounds are never
    // set.
    EXPECT_TRUE(system->Lines("bounds").empty());
    EXPECT_TRUE(system->Lines("frame").empty());
    delete window;
}

TEST_F(GeometryTest, MovingFollowsTheGrabPoint) {
    YControl* window = MakeWindow("w", 200, 100);
    Layout(window);
    system->bounds = {300, 200, 499, 299};
    // The grab point 20,5 is kept under the pointer: moving to 30,15 shifts the window by 10 each
    // way, from 300,200 to 310,210.
    window->BeginMoving(20, 5);
    EXPECT_TRUE(window->HasFlag(Flag::Moving));
    EXPECT_EQ(300, window->posx);
    window->TrackPointer(30, 15);
    EXPECT_EQ(310, window->posx);
    EXPECT_EQ(210, window->posy);
    window->EndTracking(30, 15);
    EXPECT_FALSE(window->HasFlag(Flag::Moving));
    EXPECT_FALSE(window->HasFlag(Flag::Tracking));
    std::vector<std::string> capture = {"capture w", "release w"};
    // Captures and releases are collected separately, so this proves one of each for w but not
    // which came first.
    std::vector<std::string> seen = system->Lines("capture");
    for (const std::string& line : system->Lines("release"))
        seen.push_back(line);
    EXPECT_EQ(capture, seen);
    delete window;
}

TEST_F(GeometryTest, MinimalSizeAddsLayoutsFrameAndDropsUnusedSpacing) {
    style->border = 2;
    style->layoutSpace = 4;
    YControl* window = MakeWindow("w", 10, 10);
    YLayoutLeft* layout = new YLayoutLeft(window);
    YControl* a = Child(window, "a", 50, 20);
    layout->AddControl(a);
    // The 50 x 20 child plus the border of 2 on both sides gives 54 x 24, and the 10 x 10 window
    // grows to it.
    window->ComputeMinimalSize();
    // 50 wide strip, its spacing dropped as nothing fills the inner area,
    // then the frame.
    EXPECT_EQ(54, window->minimalSize.x);
    EXPECT_EQ(24, window->minimalSize.y);
    EXPECT_EQ(54, window->sizex);
    EXPECT_EQ(24, window->sizey);

    YControl* free = Child(window, "free", 10, 10);
    free->posx = 60;
    free->posy = 0;
    // The free child reaches to 60 + 10 = 70, which is added to the strip of 50, its spacing of 4
    // and the frame of 4: 128 in all.
    window->ComputeMinimalSize();
    // A free child fills the inner area: the strip keeps its spacing.
    EXPECT_EQ(54 + 4 + 70, window->minimalSize.x);
    delete window;
}

TEST_F(GeometryTest, MinimalClientSizeIsScaledByTheStyle) {
    style->scaleNumerator = 3;
    style->scaleDenominator = 2;
    YControl* window = MakeWindow("w", 1, 1);
    window->SetFlag(Flag::FreeChildrenExtendMinimum, false);
    window->minclientsizex = 7;
    window->minclientsizey = -3;
    // 7 * 3 / 2 is 10.5 and is cut to 10; a negative extent counts as 0.
    window->ComputeMinimalSize();
    EXPECT_EQ(10, window->minimalSize.x);
    EXPECT_EQ(0, window->minimalSize.y);
    delete window;
}

// The client's minimum is 10 x 10. In the first row, keeping the height needs 30 x 10 and keeping
// the width needs 10 x 40; the figures 40 and 50 in the table are the sums of these extents, and
// the smaller one wins. In the tie both sums are 45 and the width is kept, giving 10 x 35.
TEST_F(GeometryTest, PlasticClientTakesTheCandidateThatWastesLess) {
    struct Case {
        int32 widthForHeight, heightForWidth;
        int32 w, h;
    } cases[] = {
        {30, 40, 30, 10},  // height first wastes 40 against 50
        {40, 30, 10, 30},  // width first wastes 40 against 50
        {35, 35, 10, 35},  // a tie goes to width first
    };
    for (const Case& c : cases) {
        YControl* window = MakeWindow("w", 1, 1);
        FixedPlastic* client = new FixedPlastic(window, c.widthForHeight, c.heightForWidth);
        client->minimalSize = {10, 10};
        window->SetClientControl(client);
        window->ComputeMinimalSize();
        EXPECT_EQ(c.w, window->minimalSize.x) << c.widthForHeight << "," << c.heightForWidth;
        EXPECT_EQ(c.h, window->minimalSize.y) << c.widthForHeight << "," << c.heightForWidth;
        delete window;
    }
}

TEST_F(GeometryTest, PlasticSizeIsNotOfferedByTheBase) {
    YControl control(nullptr, YString("c"));
    try {
        control.ComputePlasticSize(true, 10);
        // Reached only if nothing was thrown; FAIL then leaves the test at once.
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(1, e.Code());
        EXPECT_EQ(0, e.Context().Length());
        YString expected("Service \"compute plastic control size\" is not implemented.");
        // The comparison below ignores case and is given a limit, so the length is checked
        // separately.
        EXPECT_EQ(expected.Length(), e.Message().Length());
        EXPECT_EQ(0, YString::CompareNoCase(expected, 0, e.Message(), 0, 1000));
    }
}

TEST_F(GeometryTest, FirstLayoutGivesANonStretchingWindowItsMinimalWidth) {
    YControl* window = MakeWindow("w", 400, 300);
    YLayoutTop* layout = new YLayoutTop(window);
    YControl* a = Child(window, "a", 120, 30);
    layout->AddControl(a);
    // Called directly, the first layout shrinks the 400 x 300 window to its child's 120 x 30. The
    // Layout helper used further down keeps the window's size instead.
    window->LayoutWindow();
    EXPECT_TRUE(window->HasFlag(Flag::MinimalSizeValid));
    EXPECT_TRUE(window->HasFlag(Flag::PaintEnabled));
    EXPECT_FALSE(window->HasFlag(Flag::ResizableX));
    EXPECT_FALSE(window->HasFlag(Flag::ResizableY));
    EXPECT_EQ(120, window->sizex);
    EXPECT_EQ(30, window->sizey);
    EXPECT_EQ(1u, system->Lines("relayout").size());

    // Keeping the window size leaves the directions it cannot stretch alone.
    YControl* kept = MakeWindow("kept", 400, 300);
    YLayoutTop* keptLayout = new YLayoutTop(kept);
    keptLayout->AddControl(Child(kept, "b", 120, 30));
    Layout(kept);
    EXPECT_EQ(400, kept->sizex);
    delete kept;
    delete window;
}

TEST_F(GeometryTest, ClientAreaPassPlacesClientAndClipsVisibleRectangles) {
    style->border = 5;
    YControl* window = MakeWindow("w", 100, 80);
    YLayoutTop* layout = new YLayoutTop(window);
    YControl* top = Child(window, "top", 10, 20);
    top->layoutratiox = 100;
    layout->AddControl(top);
    YControl* client = Child(window, "client", 1, 1);
    client->layoutratiox = 100;
    client->layoutratioy = 100;
    // Without this, the free child "outside", which reaches past the client's edge, would raise
    // the client's minimal size and there would be nothing to clip.
    client->SetFlag(Flag::FreeChildrenExtendMinimum, false);
    window->SetClientControl(client);
    YControl* outside = Child(client, "outside", 30, 30);
    outside->posx = 70;
    outside->posy = 0;
    // The border of 5 leaves columns 5 to 94. The top strip takes rows 5 to 24, so the client
    // starts at row 25 and gets 80 - 5 - 25 = 50 rows.
    Layout(window);
    EXPECT_EQ(5, top->posx);
    EXPECT_EQ(5, top->posy);
    EXPECT_EQ(90, top->sizex);
    EXPECT_EQ(25, window->layoutRect.top);
    // The client control fills what the layouts left.
    EXPECT_EQ(5, client->posx);
    EXPECT_EQ(25, client->posy);
    EXPECT_EQ(90, client->sizex);
    EXPECT_EQ(50, client->sizey);
    EXPECT_EQ(5, client->windowOffset.x);
    EXPECT_EQ(25, client->windowOffset.y);
    // A free child is measured from its parent's layout rectangle (5, 5 in
    // the client) and cut at its right edge 84: ten columns remain.
    EXPECT_EQ(0, outside->visibleRect.left);
    EXPECT_EQ(0, outside->visibleRect.top);
    EXPECT_EQ(9, outside->visibleRect.right);
    EXPECT_EQ(29, outside->visibleRect.bottom);
    // Offsets add up through the tree: 5 for the client, 5 for its own frame and 70 for the child
    // make 80; vertically 25 + 5 + 0 make 30.
    EXPECT_EQ(80, outside->windowOffset.x);
    EXPECT_EQ(30, outside->windowOffset.y);
    EXPECT_TRUE(outside->HasFlag(Flag::StylePrepared));
    EXPECT_TRUE(window->HasFlag(Flag::ClientAreaComputed));
    delete window;
}

TEST_F(GeometryTest, SyncFromNativeWindowTakesPositionAndSize) {
    YControl* window = MakeWindow("w", 100, 100);
    Layout(window);
    window->minimalSize = {120, 10};
    system->bounds = {10, 20, 109, 69};
    // With false only the position is taken, so the width stays 100 although the minimum is now
    // 120.
    window->SyncFromNativeWindow(false);
    EXPECT_EQ(10, window->posx);
    EXPECT_EQ(20, window->posy);
    EXPECT_EQ(100, window->sizex);
    // With true the size is taken as well and held to the minimum: the native width 109 - 10 + 1 =
    // 100 becomes 120, the height 69 - 20 + 1 = 50 stays.
    window->SyncFromNativeWindow(true);
    EXPECT_EQ(120, window->sizex);
    EXPECT_EQ(50, window->sizey);
    delete window;
}

namespace {

// Reports a content size of 30 x 20 whatever size the control has, so a test can tell a computed
// minimum from a stored one.
class Sized : public YControl {
public:
    explicit Sized(YControl* parent) : YControl(parent, YString("sized")) {}
    void GetMinimalContentSize(int32& width, int32& height) override {
        width = 30;
        height = 20;
    }
};

// Content of a fixed area: the other extent is the area divided by the
// given one, rounded up.
class AreaPlastic : public YControl {
public:
    AreaPlastic(YControl* parent, int32 area) : YControl(parent, YString("area")), area_(area) {}
    // For area 5000 and extent 100 this is 5099 / 100 = 50. An extent of 0 or less cannot be
    // divided by, so the area itself is returned.
    int32 ComputePlasticSize(bool, int32 given) override { return given > 0 ? (area_ + given - 1) / given : area_; }

private:
    int32 area_;
};

}  // namespace

TEST_F(GeometryTest, RecursivePassStoresAndFitsTheMinimalSizeAsTheFlagsSay) {
    // Each row changes one flag on a control of 10 x 50 with a stored minimum of 5 x 5 and content
    // of 30 x 20. By default the width grows to 30, while the height of 50 is already enough; an
    // exact size also shrinks it to 20. Storing and fitting are separate: "no fit" stores 30 x 20
    // but keeps the width 10, "no detect" keeps 5 x 5 but still widens to 30.
    struct Case {
        const char* name;
        Flag flag;
        bool on;
        int32 minW, minH, w, h, ratioX;
    } cases[] = {
        {"default", Flag::Visible, true, 30, 20, 30, 50, 0},
        {"exact", Flag::ExactMinimalSize, true, 30, 20, 30, 20, 0},
        {"keep", Flag::KeepMinimalSize, true, 5, 5, 10, 50, 0},
        {"ratio", Flag::RatioFromMinimum, true, 30, 20, 30, 50, 30},
        {"overlay", Flag::OverlayControl, true, 30, 20, 10, 50, 0},
        {"no fit", Flag::FitToMinimalSize, false, 30, 20, 10, 50, 0},
        {"no detect", Flag::AutoDetectMinimalSize, false, 5, 5, 30, 50, 0},
    };
    for (const Case& c : cases) {
        YControl* window = MakeWindow("w", 100, 100);
        Sized* sized = new Sized(window);
        sized->sizex = 10;
        sized->sizey = 50;
        sized->layoutratiox = 0;
        sized->minimalSize = {5, 5};
        sized->SetFlag(c.flag, c.on);
        sized->ComputeMinimalSizeRecursive();
        EXPECT_EQ(c.minW, sized->minimalSize.x) << c.name;
        EXPECT_EQ(c.minH, sized->minimalSize.y) << c.name;
        EXPECT_EQ(c.w, sized->sizex) << c.name;
        EXPECT_EQ(c.h, sized->sizey) << c.name;
        EXPECT_EQ(c.ratioX, sized->layoutratiox) << c.name;
        delete window;
    }
}

TEST_F(GeometryTest, AspectFitKeepsTheCandidateFromTheCurrentWidth) {
    YControl* window = MakeWindow("w", 300, 300);
    AreaPlastic* content = new AreaPlastic(window, 5000);
    content->sizex = 100;
    content->sizey = 100;
    content->SetFlag(Flag::PlasticAdaptSize, true);
    // The current width 100 gives a height of 5000 / 100 = 50, and the current height would give
    // 50 x 100. The first is kept, and Plastic is not left set.
    content->ComputeMinimalSize();
    EXPECT_EQ(100, content->minimalSize.x);
    EXPECT_EQ(50, content->minimalSize.y);
    EXPECT_FALSE(content->HasFlag(Flag::Plastic));
    delete window;
}

TEST_F(GeometryTest, ResizedChildRepaintsItselfOrRelayoutsItsParent) {
    YControl* window = MakeWindow("w", 100, 100);
    YLayoutTop* layout = new YLayoutTop(window);
    YControl* placed = Child(window, "placed", 20, 10);
    layout->AddControl(placed);
    YControl* free = Child(window, "free", 20, 10);
    free->posy = 50;
    Layout(window);
    style->Renderer().invalidated.clear();
    style->Renderer().prepared.clear();
    // A child outside any layout affects no sibling, so only it is invalidated and nothing is
    // prepared again. The recorded area is the 20 x 10 it had before.
    free->SetSizeRaw(30, 10);
    std::vector<std::string> own = {"free 0,0,19,9"};
    EXPECT_EQ(own, style->Renderer().invalidated);
    EXPECT_TRUE(style->Renderer().prepared.empty());
    style->Renderer().invalidated.clear();
    // A child placed by a layout can shift others, so the parent is laid out again and repainted
    // whole.
    placed->SetSizeRaw(40, 10);
    ASSERT_EQ(1u, style->Renderer().invalidated.size());
    EXPECT_EQ("w 0,0,99,99", style->Renderer().invalidated[0]);
    EXPECT_FALSE(style->Renderer().prepared.empty());
    delete window;
}

TEST_F(GeometryTest, WindowPositionAddsTheParentsOffsets) {
    YControl* window = MakeWindow("w", 100, 100);
    window->layoutRect = {4, 6, 90, 90};
    YControl* panel = Child(window, "panel", 50, 50);
    panel->posx = 10;
    panel->posy = 20;
    panel->layoutRect = {1, 2, 40, 40};
    YControl* leaf = Child(panel, "leaf", 5, 5);
    leaf->posx = 3;
    leaf->posy = 4;
    leaf->SetFlag(Flag::InLayout, true);
    leaf->positionOffset = {100, 100};
    // The panel has to go first, because the leaf's offset builds on the panel's.
    panel->UpdateWindowPosition();
    leaf->UpdateWindowPosition();
    // A free child adds its parent's layout corner: 4 + 10 and 6 + 20. The leaf is in a layout, so
    // the panel's corner 1,2 is left out and its own position offset is added instead: 14 + 3 +
    // 100 = 117 and 26 + 4 + 100 = 130.
    EXPECT_EQ(14, panel->windowOffset.x);
    EXPECT_EQ(26, panel->windowOffset.y);
    EXPECT_EQ(117, leaf->windowOffset.x);
    EXPECT_EQ(130, leaf->windowOffset.y);
    window->UpdateWindowPosition();
    EXPECT_EQ(0, window->windowOffset.x);
    delete window;
}
