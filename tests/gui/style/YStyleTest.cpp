#include <gtest/gtest.h>

#include "core/YColor.h"
#include "gfx/draw/YRenderer.h"
#include "gui/style/YStyle.h"

namespace {

int rendererDeaths = 0;

class CountedRenderer : public YRenderer {
public:
    ~CountedRenderer() override { ++rendererDeaths; }
    void PrepareControl(YControl*) override {}
    bool InvalidateRect(YControl*, const YRect*) override { return false; }
    void PaintControl(YControl*, const YRect*) override {}
    YDrawer* CreateDrawer(YControl*) override { return nullptr; }
    void DeleteDrawer(YControl*, YDrawer*) override {}
    void BitmapChanged(YBitmap*) override {}
    void ResizeBitmap(YBitmap*, int32, int32) override {}
    void HideControl(YControl*) override {}
    void ReleaseControl(YControl*) override {}
};

// Only what the interface leaves open.
class MinimalStyle : public YStyle {
public:
    explicit MinimalStyle(YRenderer* renderer) { renderer_ = renderer; }
    int32 GetMetric(int32) override { return 0; }
    int32 ClientToOuter(YControl*, bool, int32 size) override { return size; }
    int32 OuterToClient(YControl*, bool, int32 size) override { return size; }
    void ComputeClientRects(YControl*, YRect&, YRect&) override {}
    bool IsInClientArea(YControl*, int32, int32) override { return false; }
    bool IsInCaption(YControl*, int32, int32) override { return false; }
    void GetMinimalClientSize(YControl*, int32&, int32&) override {}
    void GetDefaultSize(YControl*, int32&, int32&) override {}
    void GetCollapsedSize(YControl*, int32&, int32&) override {}
    int32 GetOuterSize(YControl*, int32, int32, int32&, int32&, int32) override { return 0; }
    void PrepareControl(YControl*) override {}
    void ReleaseControl(YControl*) override {}
    int32 GetStyleOption(YControl*, YControlMessage*) override { return 0; }
    YColor GetStdColor(int32, YControl*, uint32) override { return YColor{0, 0, 0, 255}; }
    YCursor* GetStdCursor(int32) override { return nullptr; }
    void DrawBackground(YControl*, YDrawer*) override {}
};

}  // namespace

TEST(StyleTest, BaseOperationsAnswerNeutrally) {
    CountedRenderer* renderer = new CountedRenderer();
    MinimalStyle style(renderer);
    EXPECT_EQ(7, style.ScaleX(7));
    EXPECT_EQ(-3, style.ScaleY(-3));
    EXPECT_EQ(255, style.GetContentRendering(nullptr));
    EXPECT_EQ(renderer, style.GetRenderer(nullptr));
    EXPECT_EQ(nullptr, style.WindowManager());
    YWindows* owner = reinterpret_cast<YWindows*>(&style);
    style.LoadDefinition(owner);
    EXPECT_EQ(owner, style.WindowManager());
}

TEST(StyleTest, DestroyingTheStyleFreesItsRenderer) {
    rendererDeaths = 0;
    { MinimalStyle style(new CountedRenderer()); }
    EXPECT_EQ(1, rendererDeaths);
    { MinimalStyle style(nullptr); }
    EXPECT_EQ(1, rendererDeaths);
}

TEST(StyleTest, MetricIndexesFollowTheTable) {
    EXPECT_EQ(0, YStdMetric::DefLayoutSpace);
    EXPECT_EQ(18, YStdMetric::CheckBoxIconSize);
    EXPECT_EQ(23, YStdMetric::HSplitterSize);
    EXPECT_EQ(24, YStdMetric::VSplitterSize);
    EXPECT_EQ(26, YStdMetric::WindowBorderSizeY);
}
