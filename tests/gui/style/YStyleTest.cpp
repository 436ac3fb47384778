/*
 * Exercises the operations a style inherits without overriding them: scaling, content rendering,
 * renderer and window manager access, configuring and the storage folder. MinimalStyle fills in
 * the abstract rest with inert answers, so what the tests see comes from the base, and
 * CountedRenderer makes the end of a renderer visible through a shared counter. The last test pins
 * the enumerations to their word tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YColor.h"
#include "gui/window/YRenderer.h"
#include "gui/window/YStyle.h"
#include "io/YFile.h"
#include "tests/gui/style/YStyleFixture.h"
#include "tests/support/YTestSupport.h"

namespace {

// Shared by the tests of this program file and raised by each destroyed CountedRenderer, so a test
// that reads it has to zero it first.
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
class MinimalStyle : public ystyletest::NeutralDrawing<ystyletest::NeutralResources<YStyle>> {
public:
    // The base frees this pointer when the style dies, so pass a heap object that nobody else
    // deletes, or null for no renderer.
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

TEST(StyleInterfaceTest, BaseOperationsAnswerNeutrally) {
    CountedRenderer* renderer = new CountedRenderer();
    MinimalStyle style(renderer);
    EXPECT_EQ(7, style.ScaleX(7));
    EXPECT_EQ(-3, style.ScaleY(-3));
    EXPECT_EQ(255, style.GetContentRendering(nullptr));
    EXPECT_EQ(renderer, style.GetRenderer(nullptr));
    EXPECT_EQ(0, style.Configure(nullptr));
    EXPECT_EQ(nullptr, style.WindowManager());
    // Any distinct non-null address will do, because the test only compares it. No YWindows lives
    // there, so LoadDefinition has to store the pointer without reading through it.
    YWindows* owner = reinterpret_cast<YWindows*>(&style);
    style.LoadDefinition(owner);
    EXPECT_EQ(owner, style.WindowManager());
}

TEST(StyleInterfaceTest, DestroyingTheStyleFreesItsRenderer) {
    // The previous test destroys a CountedRenderer too; without the reset the count would depend
    // on which tests ran before.
    rendererDeaths = 0;
    { MinimalStyle style(new CountedRenderer()); }
    EXPECT_EQ(1, rendererDeaths);
    { MinimalStyle style(nullptr); }
    // Still 1: a style without a renderer adds nothing, and its destructor has to cope with null.
    EXPECT_EQ(1, rendererDeaths);
}

TEST(StyleInterfaceTest, StorageFolderIsTheSharedFolderUnlessOneIsSet) {
    MinimalStyle style(nullptr);
    // Read before SetStorageFolder, whose value replaces the computed folder from then on.
    const std::string computed = ystyletest::ToStd(style.GetStorageFolder());
    EXPECT_EQ(ystyletest::ToStd(YFile::GetSystemFolder(0)) + "/YStyles", computed);
    // A find result of 0 means the path begins with the test root, so the shared folder stays
    // inside it.
    EXPECT_EQ(0u, computed.find(ytest::RootDir()));
    style.SetStorageFolder(YString("/some/where"));
    EXPECT_EQ("/some/where", ystyletest::ToStd(style.GetStorageFolder()));
}

TEST(StyleInterfaceTest, EnumerationSizesMatchTheirWords) {
    // Indexing with kCount - 1 below picks the last word of each table. An enumerator inserted or
    // removed without its word shifts the pairing and shows up there.
    EXPECT_EQ(18, YStdMetric::CheckBoxIconSize);
    EXPECT_EQ(23, YStdMetric::HSplitterSize);
    EXPECT_STREQ("deflayoutspace", YStdMetric::kNames[YStdMetric::DefLayoutSpace]);
    EXPECT_STREQ("windowbordersizey", YStdMetric::kNames[YStdMetric::kCount - 1]);
    EXPECT_EQ("menubar", ystyletest::ToStd(YEnumName(YControlType::Enum(YControlType::kCount - 1))));
    EXPECT_EQ("large", ystyletest::ToStd(YEnumName(YCaptionType::Enum(YCaptionType::kCount - 1))));
    EXPECT_EQ("blue", ystyletest::ToStd(YEnumName(YStdColor::Enum(YStdColor::kCount - 1))));
    EXPECT_EQ("large4", ystyletest::ToStd(YEnumName(YStdFont::Enum(YStdFont::kCount - 1))));
    EXPECT_EQ("hollow", ystyletest::ToStd(YEnumName(YStdCursor::Enum(YStdCursor::kCount - 1))));
    EXPECT_EQ("exclamation", ystyletest::ToStd(YEnumName(YStdBitmap::Enum(YStdBitmap::kCount - 1))));
    EXPECT_EQ("phone", ystyletest::ToStd(YEnumName(YStdIcon::Enum(YStdIcon::kCount - 1))));
}
