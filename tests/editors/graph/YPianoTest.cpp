/*
 * Checks a piano keyboard control: its size, the key under a point, the painted spans and colours,
 * marks and selection, and scrolling. The fixture sets the client rectangle by hand, so most tests
 * call Paint and OnMessage directly without opening the window. Painted keys are read back from
 * the gradient fills that a ProbeDrawer recorded, in the order they were painted. An octave is 110
 * pixels wide and the whole keyboard has ten of them, 1100 pixels for 120 keys; the expected
 * columns and scroll offsets follow from that.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/graph/YPiano.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YScrollBar.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YPanel.h"
#include "io/YXmlItem.h"
#include "tests/editors/graph/YGraphEditorKit.h"
#include "tests/editors/graph/YProbeDrawer.h"
#include "tests/support/YUiWindowTest.h"

using namespace ygraphtest;

namespace {

// A colour the keys do not use, so a pixel that still has it was not painted.
const YColor kPaper{1, 2, 3, 255};

struct Counter : YEventTarget {
    int calls = 0;
    void On(YOnNotifyParams*) { ++calls; }
};

// A piano whose client rectangle is set by hand: keys from row 0 to 66,
// upper row 0..44, lower row 45..66, labels 66..79.
class PianoTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        UiWindowTest::SetUp();
        piano = new YPiano(window, YString("p"), false);
        piano->clientRect = {0, 0, 659, 79};
    }
    // Starts with a fresh drawer, so the records hold this painting only. Pointers from an earlier
    // Span and colours set on the old drawer are gone afterwards.
    ProbeDrawer& Paint() {
        drawer.reset(new ProbeDrawer(660, 80, kPaper));
        piano->Paint(drawer.get());
        return *drawer;
    }
    // The gradient painted for key i's upper (or lower) span.
    const ProbeDrawer::Fill* Span(int32 key, bool upper) {
        // Relies on two gradients per key, upper before lower, with the keys in ascending order:
        // key 3's lower span is gradient number 7. Plain fills, mode 0, are skipped, and a key
        // that was not painted gives nullptr.
        int32 n = 0;
        for (const ProbeDrawer::Fill& f : drawer->fills) {
            if (f.mode == 0)
                continue;
            if (n == 2 * key + (upper ? 0 : 1))
                return &f;
            ++n;
        }
        return nullptr;
    }
    // OnMessage takes window coordinates, so the offset of the fixture's piano is added. For
    // another piano the point has to be set again.
    YControlMessage Message(int32 kind, int32 x, int32 y) {
        YControlMessage m;
        m.kind = kind;
        m.x = x + piano->windowOffset.x;
        m.y = y + piano->windowOffset.y;
        return m;
    }

    YPiano* piano = nullptr;
    std::unique_ptr<ProbeDrawer> drawer;
};

}  // namespace

TEST_F(PianoTest, AScrollingPianoNeedsOnePixelOfWidthAndAFixedOneTheWholeKeyboard) {
    int32 w = 0, h = 0;
    piano->GetMinimalContentSize(w, h);
    EXPECT_EQ(1, w);
    EXPECT_EQ(56, h);
    piano->SetScrollable(false);
    piano->GetMinimalContentSize(w, h);
    EXPECT_EQ(1100, w);
    EXPECT_EQ(56, h);
    EXPECT_FALSE(piano->scrollBar->HasFlag(YControl::Flag::Visible));
}

TEST_F(PianoTest, KeysAreFoundByTheRowOfThePoint) {
    piano->octaveCount = 1;
    // The same column can mean different keys: 14 is key 1 in the lower row but would be key 0 in
    // the upper one. Column 46, the gap painted after E, still hits key 5, while 109, the gap at
    // the end of a one-octave keyboard, hits none. Row 70 is in the labels.
    struct Case {
        int32 x, y, key;
    } cases[] = {{20, 10, 2}, {14, 60, 1}, {20, 70, -1}, {0, 0, 0}, {109, 10, -1}, {108, 60, 11}, {46, 10, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(c.key, piano->KeyAt(c.x, c.y)) << c.x << "," << c.y;
}

TEST_F(PianoTest, KeySpansLeaveTheGapsAfterEAndB) {
    Paint();
    // The black key 1 is ten columns wide above, 10..19, and only two below, 14..15. Key 12 starts
    // the next octave, key 0's lower span moved by 110.
    struct Case {
        int32 key;
        bool upper;
        int32 from, to;
    } cases[] = {{0, true, 0, 9}, {0, false, 0, 13}, {1, true, 10, 19}, {1, false, 14, 15},
                 {4, true, 39, 45}, {5, true, 47, 55}, {11, true, 102, 108}, {12, false, 110, 123}};
    for (const Case& c : cases) {
        const ProbeDrawer::Fill* f = Span(c.key, c.upper);
        ASSERT_NE(nullptr, f) << c.key;
        EXPECT_EQ(c.from, f->x1) << c.key << " " << c.upper;
        EXPECT_EQ(c.to, f->x2) << c.key << " " << c.upper;
        EXPECT_EQ(c.upper ? 0 : 45, f->y1);
        EXPECT_EQ(c.upper ? 44 : 66, f->y2);
    }
    // 46 and 109 are the gaps of the first octave, 156 and 219 the same ones 110 pixels further
    // on; rows 5 and 50 cover both key rows.
    for (int32 x : {46, 109, 156, 219})
        for (int32 y : {5, 50})
            EXPECT_TRUE(SameColor(kPaper, drawer->At(x, y))) << x << "," << y;
    EXPECT_FALSE(SameColor(kPaper, drawer->At(45, 5)));
}

TEST_F(PianoTest, TheSelectedKeyIsMarkedOnlyWithoutAMarkArray) {
    const YColor mark{255, 0, 0, 255};
    // Paint() would build a drawer with default colours, so the drawer is made here and the mark
    // colour set before painting.
    drawer.reset(new ProbeDrawer(660, 80, kPaper));
    drawer->stdColors[5] = mark;
    piano->Paint(drawer.get());
    // Copied by value, since replacing the drawer below destroys the recorded fills.
    const uint8 a = Span(2, true)->to.alpha;
    EXPECT_EQ(255, Span(0, true)->to.red);
    EXPECT_EQ(0, Span(0, true)->to.green);
    EXPECT_EQ(240, Span(2, true)->to.red);

    // One byte per key for the whole keyboard of 120 keys.
    std::vector<uint8> marks(120, 0);
    marks[3] = 1;  // D#: from the mark colour to a darkened black
    piano->marks = marks.data();
    drawer.reset(new ProbeDrawer(660, 80, kPaper));
    drawer->stdColors[5] = mark;
    piano->Paint(drawer.get());
    EXPECT_EQ(240, Span(0, true)->to.red) << "the selected key no longer counts";
    EXPECT_EQ(255, Span(3, true)->to.red);
    EXPECT_EQ(255, Span(3, false)->from.red);
    EXPECT_TRUE(SameColor(YColor{0, 0, 0, Span(3, false)->to.alpha}, Span(3, false)->to));
    EXPECT_EQ(a, Span(3, false)->to.alpha);
}

TEST_F(PianoTest, AHoveredWhiteKeyIsBrightestAtTheTop) {
    // Key 4 is also white but not hovered, and so shows the usual 240 for comparison.
    piano->hoverKey = 2;
    Paint();
    const ProbeDrawer::Fill* upper = Span(2, true);
    EXPECT_EQ(255, upper->from.red);
    EXPECT_EQ(255, upper->from.green);
    EXPECT_EQ(255, upper->from.blue);
    EXPECT_EQ(255, upper->to.red) << "240 brightened past 235 is 255";
    EXPECT_EQ(240, Span(4, true)->to.red);
}

TEST_F(PianoTest, OctavesAreLabelledByNumberOrByName) {
    piano->octaveCount = 3;
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ((std::vector<std::string>{"-2", "-1", "0"}), Paint().texts);
    const char* names[] = {"low", "mid", "high"};
    piano->octaveNames = names;
    // Names are taken from the start of the array whatever the first octave is; with numbers this
    // value would shift the labels.
    piano->firstOctave = 4;
    EXPECT_EQ((std::vector<std::string>{"low", "mid", "high"}), Paint().texts);
}

TEST_F(PianoTest, APressTogglesAMarkOrSelectsAKeyAndAlwaysPostsTheChange) {
    Counter changes, notices;
    piano->changeEvent.AddHandler(&changes, &Counter::On);
    piano->OnNotify.AddHandler(&notices, &Counter::On);
    piano->octaveCount = 1;
    // Twelve marks are enough because the keyboard was cut to one octave.
    std::vector<uint8> marks(12, 0);
    piano->marks = marks.data();
    YControlMessage press = Message(YControlMessage::LeftDown, 20, 10);
    piano->OnMessage(&press);
    EXPECT_EQ(1, marks[2]);
    piano->OnMessage(&press);
    EXPECT_EQ(0, marks[2]);
    press = Message(YControlMessage::LeftDown, 20, 75);  // on the labels
    piano->OnMessage(&press);
    ui.Settle();
    // All three presses count as changes, but the one on the labels hit no key and raised no
    // OnNotify.
    EXPECT_EQ(3, changes.calls);
    EXPECT_EQ(2, notices.calls);

    piano->marks = nullptr;
    // Column 50 lies in key 5's upper span, 47..55; without marks the press selects instead of
    // toggling.
    press = Message(YControlMessage::LeftDown, 50, 10);
    piano->OnMessage(&press);
    EXPECT_EQ(5, piano->GetSelectedKey());
}

TEST_F(PianoTest, TheWheelScrollsTwentyTwoPixelsPerNotchWithinTheKeyboard) {
    // No scroll bar: the own offset is held to the keyboard.
    auto* buttons = new YPiano(window, YString("b"), true);
    buttons->clientRect = {0, 0, 299, 79};
    YControlMessage wheel;
    wheel.kind = YControlMessage::Wheel;
    wheel.wheelDelta = 120;
    buttons->OnMessage(&wheel);
    EXPECT_EQ(22, buttons->GetScrollPosition());
    // Three notches back ask for 22 - 66 = -44, which is held at 0.
    wheel.wheelDelta = -360;
    buttons->OnMessage(&wheel);
    EXPECT_EQ(0, buttons->GetScrollPosition());
    buttons->ScrollTo(5000);
    EXPECT_EQ(1100 - 300, buttons->GetScrollPosition());

    piano->clientRect = {0, 0, 299, 79};
    // The rectangle was changed by hand, so the scroll bar has to be brought up to date before it
    // can follow the wheel.
    piano->UpdateScrollBar();
    wheel.wheelDelta = 240;
    piano->OnMessage(&wheel);
    EXPECT_EQ(44, piano->GetScrollPosition());
    EXPECT_EQ(44, piano->scrollBar->position);
}

TEST_F(PianoTest, ANewSelectedKeyOutOfSightIsCentred) {
    // 300 px of a 1100 px keyboard, no scroll bar; key k sits at k 110 / 12.
    auto* keys = new YPiano(window, YString("k"), true);
    keys->clientRect = {0, 0, 299, 79};
    const struct {
        // The order of the cases matters: key 62 is in sight only because key 60 has left the
        // offset at 400, which shows pixels 400..699. Key 119 would ask for about 1090 - 150 = 940
        // and is held at 1100 - 300 = 800.
        int32 key, offset;
    } cases[] = {
        {60, 400},   // 550 - 150
        {62, 400},   // 568 is in sight
        {0, 0},      // held to the keyboard's start
        {119, 800},  // and to its end
        {500, 800},  // a key the keyboard lacks
    };
    for (const auto& c : cases) {
        keys->SetSelectedKeyBinding(YLink<int32>(c.key));
        // The selection itself is not clamped: 500 reads back as 500, and only the offset is
        // limited.
        EXPECT_EQ(c.key, keys->GetSelectedKey());
        EXPECT_EQ(c.offset, keys->GetScrollPosition()) << c.key;
    }
    // Bound, the selection is the owner's variable; a press writes it.
    int32 owned = 24;
    keys->SetSelectedKeyBinding(YLink<int32>::Bind(&owned));
    EXPECT_EQ(24, keys->GetSelectedKey());
    EXPECT_EQ(70, keys->GetScrollPosition()) << "220 - 150";
    // Written behind the control's back; the getter reads through the link and sees it at once.
    owned = 30;
    EXPECT_EQ(30, keys->GetSelectedKey());
    // Back to the start, so that column 20 is key 2 again.
    keys->ScrollTo(0);
    YControlMessage press = Message(YControlMessage::LeftDown, 20, 10);
    press.x = 20 + keys->windowOffset.x;
    press.y = 10 + keys->windowOffset.y;
    keys->OnMessage(&press);
    EXPECT_EQ(2, owned);
}

TEST_F(PianoTest, BorderButtonsScrollByFiftyFivePixels) {
    // The new piano takes over the id "p", which is part of the names of its buttons, so the
    // fixture's one goes first.
    delete piano;
    piano = new YPiano(window, YString("p"), true);
    EXPECT_EQ(nullptr, piano->scrollBar);
    window->SetClientControl(piano);
    window->ComputeMinimalSizeRecursive();
    Open();
    ui.Click("w_p_Right");
    EXPECT_EQ(55, piano->GetScrollPosition());
    ui.Click("w_p_Right");
    ui.Click("w_p_Left");
    // Two steps right and one left: 55 + 55 - 55.
    EXPECT_EQ(55, piano->GetScrollPosition());
}

TEST_F(PianoTest, TheHelpNamesThePianoAndItsTwoGestures) {
    YXmlItem item;
    piano->ExportHelp(item);
    EXPECT_EQ(1, piano->GetHelpContext());
    EXPECT_EQ("Piano", Text(item.GetAttribute(YString("controlname"), YString())));
    EXPECT_EQ(2, item.CountSubItems(YString("controlitem")));
}
