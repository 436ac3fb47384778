/*
 * Checks which marks the frequency, decibel and percent axis renderers create, which of them get a
 * label at a given width, and which positions become minor lines instead. Each test builds a
 * renderer, whose constructor fills its mark list, then renders into a recording drawer and reads
 * the returned placement. The placement shares mark pointers with the renderer, so the renderer
 * stays alive while a test compares the two. The static axis test looks at painted pixels and
 * recorded texts instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "editors/graph/YAxisRenderer.h"
#include "gui/markup/YContentData.h"
#include "tests/editors/graph/YGraphEditorKit.h"

using namespace ygraphtest;

namespace {

// Works on a renderer's full list as well as on a placement's list, since both hold pointers to
// marks; the texts come back in list order.
std::vector<std::string> Labels(const YList<YAxisMark*>& marks) {
    std::vector<std::string> out;
    for (const YAxisMark* m : marks)
        out.push_back(Text(m->label->data.text));
    return out;
}

class AxisTest : public EditorTest {
protected:
    // Rectangle edges are inclusive, so an axis of 3000 pixels runs from 0 to 2999. The argument 1
    // lays the axis out horizontally; the vertical test passes 2. The range from..to is the
    // visible part of the whole scale 0..1.
    YAxisMarks Render(YAxisRenderer& renderer, int32 width, double from = 0.0, double to = 1.0) {
        RecordingDrawer drawer(editor, 8, 8);
        YAxisMarks marks;
        renderer.Render(&drawer, YRect{0, 0, width - 1, 15}, 1, marks, YAxisStyle(), from, to);
        return marks;
    }
    // The two logarithms are 3 apart, so a frequency f sits at (log10 f - a) / 3: 200 Hz lies at
    // 1/3.
    const double a = std::log10(20.0), b = std::log10(20000.0);
};

TEST_F(AxisTest, AWideFrequencyAxisKeepsEveryLabelAndShowsTheSubFrequencies) {
    YAxisRendererFrequencyLog renderer(a, b);
    ASSERT_EQ(10, renderer.marks.count);
    EXPECT_EQ(0.0, renderer.marks[0]->value);
    EXPECT_NEAR(1.0, renderer.marks[9]->value, 1e-15);
    const YAxisMarks marks = Render(renderer, 3000);
    EXPECT_EQ((std::vector<std::string>{"20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"}),
              Labels(marks.marks));
    // The lines are the unlabelled multiples in each decade: 30, 40, 60, 70, 80 and 90, then the
    // same six times 10 and times 100, which makes 18.
    ASSERT_EQ(18, marks.minorLines.count);
    EXPECT_NEAR((std::log10(30.0) - a) / (b - a), marks.minorLines[0].value, 1e-12);
    EXPECT_NEAR((std::log10(9000.0) - a) / (b - a), marks.minorLines[17].value, 1e-12);
    // Pixels are kept as fractions: 30 Hz lies at 0.0587 of the axis, which is pixel 176.03 and
    // not 176.
    EXPECT_NEAR(2999 * marks.minorLines[0].value, marks.minorLines[0].pixel, 1e-9);
}

TEST_F(AxisTest, ANarrowFrequencyAxisDropsInnerLabelsFromTheTopAndLinesTheirPlaces) {
    YAxisRendererFrequencyLog renderer(a, b);
    const YAxisMarks marks = Render(renderer, 120);
    const std::vector<std::string> labels = Labels(marks.marks);
    // An assertion, because front() and back() below must not be called on an empty vector.
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ("20", labels.front());
    EXPECT_EQ("20k", labels.back());
    EXPECT_LT(labels.size(), 10u);
    // The 18 sub-frequency lines do not appear at this width. With four labels left, for example,
    // there would be exactly six lines.
    EXPECT_EQ(int32(10 - labels.size()), marks.minorLines.count) << "one line per dropped label";
    // Neighbouring labels need a gap of at least 10 pixels, not merely separate rectangles.
    for (int32 i = 1; i < marks.marks.count; ++i)
        EXPECT_GE(marks.marks[i]->labelRect.left, marks.marks[i - 1]->labelRect.right + 10) << "no overlap";
}

TEST_F(AxisTest, AZoomedAxisStillPlacesItsEndsAndLinesOnlyVisibleDrops) {
    YAxisRendererFrequencyLog renderer(a, b);
    // The whole range spans 4 x 30 pixels: labels are dropped.
    const YAxisMarks marks = Render(renderer, 30, 0.25, 0.5);
    ASSERT_GE(marks.marks.count, 2);
    ASSERT_LT(marks.marks.count, 10);
    int32 visibleDrops = 0;
    // Counts the expected lines independently: a mark that was not placed, compared by pointer,
    // and whose fraction lies in the visible part. The interval is half open, so a mark exactly at
    // the right end gets no line.
    for (const YAxisMark* m : renderer.marks) {
        bool placed = false;
        for (const YAxisMark* p : marks.marks)
            placed = placed || p == m;
        visibleDrops += !placed && m->fraction >= 0.0 && m->fraction < 1.0 ? 1 : 0;
    }
    EXPECT_EQ(visibleDrops, marks.minorLines.count);
    EXPECT_EQ(renderer.marks[0], marks.marks[0]);
    EXPECT_EQ(renderer.marks[9], marks.marks[marks.marks.count - 1]);
    // Value 0 maps to (0 - 0.25) / 0.25 = -1, one axis length before the visible start. The end
    // marks are placed even so.
    EXPECT_LT(marks.marks[0]->pixel, 0.0) << "outside the axis";
    for (const YAxisMarks::Minor& m : marks.minorLines) {
        // A minor line keeps its value on the whole scale, so it has to be mapped to the visible
        // part first.
        const double t = (m.value - 0.25) / 0.25;
        EXPECT_TRUE(t >= 0.0 && t < 1.0) << m.value;
    }
}

TEST_F(AxisTest, TheDecibelAxisPlacesSilenceAndTheLevels) {
    YAxisRendererVolumedB renderer(0);
    // One mark for silence and 21 from -120 to 0 dB in steps of 6.
    ASSERT_EQ(22, renderer.marks.count);
    EXPECT_EQ("silence", Text(renderer.marks[0]->label->data.text));
    EXPECT_EQ(0.0, renderer.marks[0]->value);
    // Positions are 10^(dB / 40), the square root of the amplitude: -6 dB gives 0.70795 and -120
    // dB gives 0.001.
    struct Case {
        int32 index;
        const char* label;
        double value;
    } cases[] = {{1, "-120 dB", 0.001}, {20, "-6 dB", 0.70795}, {21, "0 dB", 1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.label, Text(renderer.marks[c.index]->label->data.text));
        EXPECT_NEAR(c.value, renderer.marks[c.index]->value, 1e-5);
    }
    YAxisRendererVolumedBLinear linear(0);
    // The linear variant uses the amplitude itself, 10^(-6 / 20) = 0.50119.
    EXPECT_NEAR(0.50119, linear.marks[20]->value, 1e-5);
}

TEST_F(AxisTest, ALinearDecibelRangePassesThroughZero) {
    YAxisRendererVolumedB renderer(0);
    // Marks fall on multiples of the step, so they start at -48 and not at -50. The last mark is
    // 6, at (6 + 50) / 60 of the range.
    renderer.SetLinearRange(-50, 10, 6, true);
    std::vector<std::string> labels;
    for (int32 v = -48; v <= 6; v += 6)
        labels.push_back(std::to_string(v) + " dB");
    EXPECT_EQ(labels, Labels(renderer.marks));
    EXPECT_NEAR(56.0 / 60.0, renderer.marks[renderer.marks.count - 1]->value, 1e-12) << "6 differs from 10";
    // A new range replaces the former marks, and false leaves out the " dB" suffix.
    renderer.SetLinearRange(0, 12, 6, false);
    EXPECT_EQ((std::vector<std::string>{"0", "6", "12"}), Labels(renderer.marks));
    EXPECT_EQ(1.0, renderer.marks[2]->value);
    renderer.SetLinearRange(0, 12, 0, false);
    EXPECT_EQ(1, renderer.marks.count) << "a step of 0 ends";
}

TEST_F(AxisTest, PercentMarks) {
    YAxisRendererPercents renderer(0, 100, 25);
    EXPECT_EQ((std::vector<std::string>{"0%", "25%", "50%", "75%", "100%"}), Labels(renderer.marks));
    EXPECT_EQ(0.75, renderer.marks[3]->value);
}

TEST_F(AxisTest, AVerticalAxisCountsFromTheBottom) {
    YAxisRendererPercents renderer(0, 100, 50);
    RecordingDrawer drawer(editor, 8, 8);
    YAxisMarks marks;
    // Vertical positions run upwards: a value v lies at 110 - 100 * v. The end labels are shifted
    // to stay within rows 10 to 110.
    renderer.Render(&drawer, YRect{0, 10, 40, 110}, 2, marks, YAxisStyle(), 0.0, 1.0);
    ASSERT_EQ(3, marks.marks.count);
    EXPECT_EQ(110.0, marks.marks[0]->pixel);
    EXPECT_EQ(10.0, marks.marks[2]->pixel);
    EXPECT_EQ(110, marks.marks[0]->labelRect.bottom);
    EXPECT_EQ(10, marks.marks[2]->labelRect.top);
}

TEST_F(AxisTest, AStaticAxisTicksItsBottomRow) {
    YAxisRendererPercents renderer(0, 100, 50);
    YStaticAxis* axis = new YStaticAxis(editor, YString("axis"), &renderer);
    axis->clientRect = {0, 0, 199, 19};
    RecordingDrawer drawer(axis, 200, 20, YColor{255, 255, 255, 255});
    axis->Paint(&drawer);
    const YColor white{255, 255, 255, 255};
    // The middle mark falls at 99.5 and is painted in column 99. Ticks cover at least the two
    // lowest rows.
    for (int32 x : {0, 99, 199}) {  // 0.5 of 0 .. 199
        EXPECT_FALSE(Same(white, drawer.At(x, 19))) << x;
        EXPECT_FALSE(Same(white, drawer.At(x, 18))) << x;
    }
    // Shows that the bottom row holds separate ticks and no continuous line.
    EXPECT_TRUE(Same(white, drawer.At(50, 19)));
    EXPECT_EQ((std::vector<std::string>{"0%", "50%", "100%"}), drawer.texts);
}

}  // namespace
