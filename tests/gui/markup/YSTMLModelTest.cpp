/*
 * Checks the document model beneath layout and drawing: size references, the image table and
 * copying. References are parsed from text and then resolved through the style drawer. Images are
 * registered under an id with SetImage and found again by LookupImage or through img tags. Copies
 * and clones are drawn on the same canvas as their source and compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include "gui/markup/YSTML.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

struct RefCase {
    const char* text;
    // 0 is pixels, 1 percent and 2 a style metric, whose index is then in metric.
    int32 kind;
    int32 value;
    int32 metric;
};

TEST(STMLItemRef, ParsesPixelsPercentAndMetrics) {
    // Leading digits make a number, and a percent sign after them, even after other text as in 30
    // px %, makes it a percentage. Text that starts otherwise is looked up as a metric name
    // without regard to case; an unknown name ends up as metric 0, the same as deflayoutspace.
    const RefCase cases[] = {
        {"", 0, 0, 0},
        {"12", 0, 12, 0},
        {"7abc", 0, 7, 0},
        {"50%", 1, 50, 0},
        {"30 px %", 1, 30, 0},
        {"deflayoutspace", 2, 0, 0},
        {"ScrollerLayoutSpace", 2, 0, 1},
        {"windowbordersizey", 2, 0, 26},
        {"nosuchmetric", 2, 0, 0},
        {"%5", 2, 0, 0},
        // Sizes are held to 2^24 pixels, so sums of them cannot overflow.
        {"99999999999", 0, 16777216, 0},
    };
    for (const RefCase& c : cases) {
        const YSTMLItemRef ref = YSTMLItemRef::Parse(Text(c.text));
        EXPECT_EQ(c.kind, ref.kind) << c.text;
        EXPECT_EQ(c.value, ref.value) << c.text;
        EXPECT_EQ(c.metric, ref.metric) << c.text;
    }
    // A 0 parses to the same reference as empty text and so counts as not set. Metric 0 is set,
    // because its kind is not 0.
    EXPECT_FALSE(YSTMLItemRef::Parse(Text("0")).IsSet());
    EXPECT_TRUE(YSTMLItemRef::Parse(Text("deflayoutspace")).IsSet());
}

class STMLModel : public MarkupTest {};

TEST_F(STMLModel, ResolvesReferencesThroughTheStyle) {
    YSTML doc;
    YSTMLContext context = Context(doc);
    drawer->scale = 2;
    struct Case {
        YSTMLItemRef ref;
        int32 resolved, within, clamped;  // within 50; clamped to minimum 30 within 50
    };
    // Pixels are scaled first: 10 becomes 20, fits within 50 and is raised to the minimum of 30. A
    // percentage is taken of the space, so 50 gives 25 of 50, but without a space it is scaled
    // like pixels to 100. Metrics come from the style unscaled, and the 9 beside metric 10 plays
    // no part in resolving.
    const Case cases[] = {
        {{0, 10, 0}, 20, 20, 30},
        {{0, 20, 0}, 40, 40, 40},
        {{0, 40, 0}, 80, 50, 50},
        {{1, 50, 0}, 100, 25, 30},
        {{1, 80, 0}, 160, 40, 40},
        {{2, 0, 3}, 103, 50, 50},
        {{2, 9, 10}, 255, 50, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.resolved, c.ref.Resolve(context, false));
        EXPECT_EQ(c.within, c.ref.ResolveWithin(context, 50, true));
        EXPECT_EQ(c.clamped, c.ref.Clamp(context, 30, 50, false));
        EXPECT_EQ(c.ref.value, c.ref.GetValue(context, true));
    }
    // A minimum above the available space wins.
    EXPECT_EQ(60, (YSTMLItemRef{0, 10, 0}).Clamp(context, 60, 50, false));
}

TEST_F(STMLModel, ImageTableFindsIdsAcrossCollisions) {
    YSTML doc;
    YSTMLContext context = Context(doc);
    // The table holds only the address, and the lookup returns that same address, so this bitmap
    // has to outlive its use through doc.
    YBitmap own;
    own.Resize(3, 4);
    // 1 and 65 start at the same slot.
    doc.SetImage(1, YSTMLImageSlot::kBitmap, reinterpret_cast<intptr_t>(&own));
    doc.SetImage(65, YSTMLImageSlot::kStdIcon, 44);
    doc.SetImage(0x41424344, YSTMLImageSlot::kStdBitmap, 2);
    EXPECT_EQ(&own, doc.LookupImage(context, 1));
    EXPECT_EQ(&drawer->bullet, doc.LookupImage(context, 65));
    EXPECT_EQ(&drawer->picture, doc.LookupImage(context, 0x41424344));
    // 129 is another 64 further on and was never set, so the search has to end without a match.
    EXPECT_EQ(nullptr, doc.LookupImage(context, 129));
    EXPECT_EQ(nullptr, doc.LookupImage(context, -1));

    // The letters of an id are packed with the first in the lowest byte: D is 0x44 and A is 0x41,
    // which gives the 0x41424344 set above. Number 2 was never set, so its image measures 0 by 0.
    doc.ParseText(Text("<img number=1><img number=2><img id=DCBA>"));
    auto& p = *dynamic_cast<YSTMLParagraph*>(doc.items[0]);
    const YSTMLSize sizes[] = {{3, 4}, {0, 0}, {12, 10}};
    for (int32 i = 0; i < 3; ++i) {
        const YSTMLSize s = p.runs[i]->object->GetNaturalSize(context);
        EXPECT_EQ(sizes[i].width, s.width) << i;
        EXPECT_EQ(sizes[i].height, s.height) << i;
    }
}

TEST_F(STMLModel, FullImageTableRefusesAnotherId) {
    YSTML doc;
    // The ids 0, 7, 14 and so on all differ, one for each slot, so no slot is free afterwards.
    for (int32 id = 0; id < YSTML::kImageSlots; ++id)
        doc.SetImage(id * 7, YSTMLImageSlot::kStdIcon, id);
    doc.SetImage(7, YSTMLImageSlot::kStdIcon, 1);  // an existing id is replaced
    EXPECT_EQ(1, doc.images[7].value);
    // 1000 is not a multiple of 7, so it is a new id.
    EXPECT_THROW(doc.SetImage(1000, YSTMLImageSlot::kStdIcon, 0), YException);
    EXPECT_THROW(doc.SetImage(-1, YSTMLImageSlot::kStdIcon, 0), YException);
}

TEST_F(STMLModel, CopiesDrawLikeTheOriginal) {
    YSTML doc;
    doc.SetImage(5, YSTMLImageSlot::kStdIcon, 44);
    doc.singleLine = true;
    doc.ParseText(Text("<tagset name=t><b></tagset><p invert=1>a<img number=5>b</p>"
                       "<tr padding=2><td fillalpha=40>c</td><li>d</li></tr><hline><rectangle color=112233>"));
    doc.Draw(*drawer, 0, 0, 199, 119, false, 0, YColor{0, 0, 0, 0});
    YBitmap first;
    first.Recreate(canvas);

    YSTML copy(doc);
    // The tag sets stay behind, while the single-line flag and the image table are copied.
    EXPECT_EQ(0, copy.tagSets.count);
    EXPECT_TRUE(copy.singleLine);
    EXPECT_EQ(5, copy.images[5].id);
    // The cell's fill is partly transparent and blends with what lies below, so each drawing must
    // start from the same white canvas.
    canvas.Fill(YColor{255, 255, 255, 255});
    copy.Draw(*drawer, 0, 0, 199, 119, false, 0, YColor{0, 0, 0, 0});
    EXPECT_EQ(0, std::memcmp(first.pixels, canvas.pixels, size_t(200 * 120 * 4)));

    // The clone is a plain container that draws the same.
    YSTMLItem* clone = doc.Clone();
    EXPECT_EQ(nullptr, dynamic_cast<YSTML*>(clone));
    ASSERT_NE(nullptr, dynamic_cast<YSTMLContainer*>(clone));
    canvas.Fill(YColor{255, 255, 255, 255});
    // A plain container is drawn through a context. This one names doc as its document, which is
    // where image 5 is registered.
    YSTMLContext context = Context(doc);
    clone->Layout(context, 200, 120);
    clone->Draw(context, 0, 0, 199, 119, false);
    EXPECT_EQ(0, std::memcmp(first.pixels, canvas.pixels, size_t(200 * 120 * 4)));
    delete clone;

    // Parsing into the copy starts with no tag sets: <t> is unknown.
    copy.ParseText(Text("<t>x"));
    auto& last = *dynamic_cast<YSTMLParagraph*>(copy.items[copy.items.count - 1]);
    // In doc, t stands for b. Here the tag is not known, so the run of x is left with font -1.
    EXPECT_EQ(-1, last.runs[last.runs.count - 1]->font);
}

}  // namespace
