/*
 * Checks the free functions that apply one action to a list of controls: redrawing them, numbering
 * them and setting their second layout value. The tests build lists in an order that differs from
 * the child order, and put a null entry in some, so that list order and the handling of gaps
 * become visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "gui/window/YControlLists.h"

namespace {

class ControlListsTest : public ykit::WindowTest {};

// Notes every Redraw, so that a control's own override is seen to run.
class CountingControl : public YControl {
public:
    CountingControl(YControl* parent, const char* id, std::vector<std::string>& log)
        : YControl(parent, YString(id)), log_(log) {}
    void Redraw() override { log_.push_back(ykit::Name(this)); }

private:
    std::vector<std::string>& log_;
};

YList<YControl*> ListOf(std::initializer_list<YControl*> controls) {
    YList<YControl*> list;
    for (YControl* c : controls) list.Add(c);
    return list;
}

}  // namespace

TEST_F(ControlListsTest, RedrawReachesEveryControlInListOrder) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* a = Child(window, "a", 10, 10);
    YControl* b = Child(window, "b", 10, 10);
    std::vector<std::string> log;
    CountingControl* own = new CountingControl(window, "own", log);
    Layout(window);
    // Emptied after the layout pass so that the comparison below sees nothing but the redraws.
    style->Renderer().invalidated.clear();

    // The base Redraw invalidates the whole control; an override runs instead.
    YRedrawControls(ListOf({b, own, nullptr, a}));
    // The null entry is skipped. own is missing here because its override logs and does not
    // invalidate.
    EXPECT_EQ(style->Renderer().invalidated, (std::vector<std::string>{"b 0,0,9,9", "a 0,0,9,9"}));
    EXPECT_EQ(log, std::vector<std::string>{"own"});

    style->Renderer().invalidated.clear();
    YRedrawControls(YList<YControl*>());
    EXPECT_TRUE(style->Renderer().invalidated.empty());
    delete window;
}

TEST_F(ControlListsTest, LayoutValuesFollowTheList) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* a = Child(window, "a", 10, 10);
    YControl* b = Child(window, "b", 10, 10);
    YControl* c = Child(window, "c", 10, 10);
    for (YControl* control : {a, b, c}) {
        // Neither number is a default or a value written below, so a field that still holds it was
        // not touched.
        control->layoutratiox = 77;
        control->layoutratioy = 88;
    }

    // Positions count every entry, a null one included, and touch nothing else.
    YNumberControls(ListOf({c, nullptr, a}));
    // c has position 0, the null entry uses up 1, and a gets 2.
    EXPECT_EQ(c->layoutratiox, 0);
    EXPECT_EQ(a->layoutratiox, 2);
    EXPECT_EQ(b->layoutratiox, 77);
    for (YControl* control : {a, b, c}) EXPECT_EQ(control->layoutratioy, 88);

    YSetControlsSecondLayoutValue(ListOf({b, c}), -5);
    EXPECT_EQ(b->layoutratioy, -5);
    EXPECT_EQ(c->layoutratioy, -5);
    EXPECT_EQ(a->layoutratioy, 88);
    EXPECT_EQ(b->layoutratiox, 77);
    delete window;
}
