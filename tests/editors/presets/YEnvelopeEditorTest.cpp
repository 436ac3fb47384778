/*
 * Exercises the envelope editor in both its forms: a control placed in a window and a modal window
 * with OK and Cancel. Both edit the caller's point list in place, so the tests look at that list
 * rather than at a result. The modal window also holds a backup, from which the list is restored
 * on each ending but OK. Modal tests queue their user actions first, because ShowModal returns
 * only after the window has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editors/graph/YGraphEditor.h"
#include "editors/presets/YEnvelopeEditor.h"
#include "editors/presets/YPresetFile.h"
#include "gui/widgets/YButton.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace {

struct Notices : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

using Shape = std::vector<std::pair<double, double>>;

// Flattens the points into x, y pairs so that a whole shape can be compared at once, order and
// count included.
Shape Of(const YEnvelopePoints& list) {
    Shape out;
    for (int32 i = 0; i < list.Count(); ++i)
        out.push_back({list.Point(i).x, list.Point(i).y});
    return out;
}

// The caller's list: three points over 0..2 x 0..1, drawn with the grid.
class EnvelopeEditorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        // With maxX at 2 the end points lie at x 0 and x 2. The point inserted at index 1 goes
        // between them, giving (0, 0), (1, 0.25), (2, 1).
        list.maxX = 2.0;
        list.maxY = 1.0;
        list.AddEndPoints(0.0, 1.0);
        list.points.Insert(1, new YEnvelopePoint(1.0, 0.25));
        list.snapToGridX = true;
    }
    // Changes every part the window must restore.
    void Edit(YEnvelopeEditor& editor) {
        YEnvelopePoints& p = editor.graph.Points();
        p.Point(1).y = 0.75;
        p.Add(1.5, 0.5);
        // The point at x 1.5 belongs before the end at x 2, so the list is sorted after the add
        // and reads x 0, 1, 1.5, 2.
        p.Sort();
        p.maxY = 4.0;
        p.snapToGridX = false;
        p.drawingMode = true;
        editor.graph.NotifyChanged();
    }

    YEnvelopePoints list;
};

}  // namespace

TEST_F(EnvelopeEditorTest, AControlWithoutAListIsDisabledUntilItGetsOne) {
    auto* control = new YEnvelopeEditorControl(window, YString("env"), nullptr);
    EXPECT_FALSE(control->HasFlag(YControl::Flag::Enabled));
    EXPECT_EQ(0, control->graph.Points().Count());
    // Without a caller's list the graph still has a point list, an empty one of its own, so
    // Points() can be called in this state too.
    EXPECT_NE(&list, &control->graph.Points());
    EXPECT_EQ(300, control->minclientsizex);
    EXPECT_EQ(200, control->minclientsizey);
    EXPECT_EQ(YControlType::NoBackground, control->graphEditor->controltype);
    control->SetPointList(&list);
    EXPECT_TRUE(control->HasFlag(YControl::Flag::Enabled));
    EXPECT_EQ(&list, &control->graph.Points());
    // Detaching disables the control again but must not clear or delete the points, which belong
    // to the caller.
    control->SetPointList(nullptr);
    EXPECT_FALSE(control->HasFlag(YControl::Flag::Enabled));
    EXPECT_EQ(3, list.Count()) << "the caller's list stays";
    std::vector<std::string> buttons;
    for (YCaptionButton* b : control->captionButtons)
        buttons.push_back(U8(b->name));
    EXPECT_EQ((std::vector<std::string>{"presetbutton", "presetprevious", "presetnext"}), buttons);
}

TEST_F(EnvelopeEditorTest, APresetLoadsIntoTheCallersListAndEachChangeNotifiesOnce) {
    YXmlItem root;
    root.SetName(S("yenvelopepresets"));
    YEnvelopeGraph falling;
    falling.Points().AddEndPoints(1.0, 0.0);
    YXmlItem* preset = root.AddSubItem(S("preset"));
    preset->SetAttribute(S("name"), S("falling"));
    falling.SavePreset(*preset);
    YSavePresetFile(root, YPresetFilePath(S("yenvelope")));

    auto* control = new YEnvelopeEditorControl(window, YString("env"), &list);
    Notices notices;
    control->OnNotify.AddHandler(&notices, &Notices::On);
    // An offset of 0 loads the preset at the current index, here the only one. Its two points
    // replace the three in the list, and the control keeps pointing at the same list.
    EXPECT_TRUE(control->presetManager.LoadPresetByOffset(nullptr, 0));
    EXPECT_EQ((Shape{{0, 1}, {1, 0}}), Of(list));
    ui.Settle();
    // How many notices the load itself sends is left open. Only the difference from this count is
    // checked.
    const int afterLoad = notices.calls;
    control->graph.NotifyChanged();
    // Both changes come before a single Settle and still have to give two notices, so they may not
    // be merged into one.
    control->graph.NotifyChanged();
    ui.Settle();
    EXPECT_EQ(afterLoad + 2, notices.calls);
}

TEST_F(EnvelopeEditorTest, EveryEndButOkPutsTheListBackAsItWas) {
    const Shape before = Of(list);
    struct Case {
        const char* how;
        int32 result;
    } cases[] = {{"cancel", 2}, {"close", 2}, {"escape", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        YEnvelopeEditor editor(YString("env"), YString("Edit signal shape"), &list);
        Notices notices;
        editor.OnNotify.AddHandler(&notices, &Notices::On);
        // This runs inside the modal loop, once the window is up. The backup has to be taken
        // before it, or the edited values would be restored.
        ui.ThenWaitForWindow("env").Then([&] { Edit(editor); });
        if (std::string(c.how) == "cancel")
            ui.ThenClick("env_cancelbutton");
        else if (std::string(c.how) == "close")
            ui.Then([&] { editor.Close(); });
        else
            ui.ThenKey("Escape");
        EXPECT_EQ(c.result, editor.ShowModal(nullptr));
        EXPECT_TRUE(ui.Done());
        // Edit calls NotifyChanged once, and one notice is all that has arrived after the list was
        // put back.
        EXPECT_EQ(1, notices.calls);
        EXPECT_EQ(before, Of(list));
        EXPECT_DOUBLE_EQ(2.0, list.maxX);
        EXPECT_DOUBLE_EQ(1.0, list.maxY);
        EXPECT_TRUE(list.snapToGridX);
        EXPECT_FALSE(list.drawingMode);
        // The list owns copies of the backup's points: the window deletes
        // its own with the backup.
        for (int32 i = 0; i < list.Count(); ++i)
            EXPECT_NE(&editor.backup.Point(i), &list.Point(i)) << "point " << i;
        list.Point(0).y = 0.5;
        EXPECT_EQ(before, Of(editor.backup));
        // The next round opens the editor on this same list and compares with the same shape, so
        // the first point gets its old y of 0 back.
        list.Point(0).y = before[0].second;
    }
}

TEST_F(EnvelopeEditorTest, OkKeepsTheEditsInTheCallersList) {
    YEnvelopeEditor editor(YString("env"), YString("Edit signal shape"), &list);
    // The window works directly on the caller's list. OK therefore leaves the edits where they
    // are, while the other endings need the backup.
    EXPECT_EQ(&list, &editor.graph.Points());
    ui.ThenWaitForWindow("env").Then([&] { Edit(editor); }).ThenClick("env_okbutton");
    EXPECT_EQ(1, editor.ShowModal(nullptr));
    // The middle point moved from 0.25 to 0.75 and the added point sits third. The two ends are
    // untouched.
    EXPECT_EQ((Shape{{0, 0}, {1, 0.75}, {1.5, 0.5}, {2, 1}}), Of(list));
    EXPECT_DOUBLE_EQ(4.0, list.maxY);
    EXPECT_TRUE(list.drawingMode);
}
