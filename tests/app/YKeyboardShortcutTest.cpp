/*
 * Checks which shortcut handlers a key press reaches and what data each of them receives. A
 * handler is registered with a key, wanted modifiers, an exact or subset rule, a scope and two
 * data values. FirePress reports whether anything matched and queues the delivery, which
 * ProcessEvents then carries out, or delivers at once when it is given no processor. The receiver
 * copies each record into a list that the tests inspect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/YEventParams.h"

namespace {

// Filled by position in OnShortcut, so the field order must stay the same in both places. Swapping
// two of the int32 fields would still compile.
struct Press {
    int32 key, data1, data2, x, y;
    uint8 modifiers, scope;
    YObject* sender;
};

class Receiver : public YEventTarget {
public:
    void OnShortcut(YOnKeyboardShortcutParams* p) {
        presses.push_back({p->key, p->data1, p->data2, p->x, p->y, p->modifiers, p->scope, p->sender});
    }
    std::vector<Press> presses;
};

// The cases follow one rule: the pressed modifiers lose their low three bits, then must equal the
// wanted ones, or merely contain them when subset is set. For example 0x15 becomes 0x10 and
// matches an exact 0x10, while 0xFF becomes 0xF8 and can never contain 0x11.
TEST(YKeyboardShortcutTest, MatchingRule) {
    struct Case {
        uint8 wanted;
        bool subset;
        uint8 handlerScope;
        int32 pressedKey;
        uint8 pressed;
        uint8 pressedScope;
        bool matches;
    } cases[] = {
        {0x00, true, 1, 5, 0x30, 1, true},    // subset of nothing: any modifiers
        {0x00, false, 1, 5, 0x30, 1, false},  // exact nothing: no modifier above the low bits
        {0x00, false, 1, 5, 0x07, 1, true},   // the low three bits never count
        {0x10, true, 1, 5, 0x30, 1, true},
        {0x10, true, 1, 5, 0x20, 1, false},
        {0x10, false, 1, 5, 0x15, 1, true},
        {0x10, false, 1, 5, 0x30, 1, false},
        {0x11, false, 1, 5, 0x11, 1, false},  // a wanted low bit can never be pressed
        {0x11, true, 1, 5, 0xFF, 1, false},
        {0x10, true, 0, 5, 0x10, 1, false},   // scopes never mix
        {0x10, true, 1, 5, 0x10, 0, false},
        {0x10, true, 0, 5, 0x10, 0, true},
        {0x10, true, 1, 6, 0x10, 1, false},   // another key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wanted " << int(c.wanted) << " subset " << c.subset << " scope "
                                        << int(c.handlerScope) << " pressed " << int(c.pressed) << " key "
                                        << c.pressedKey << " scope " << int(c.pressedScope));
        YEventProcessor processor;
        YOnKeyboardShortcut event;
        Receiver receiver;
        event.AddHandler(&receiver, &Receiver::OnShortcut, 5, c.wanted, c.subset, c.handlerScope, 11, 12);
        EXPECT_EQ(event.FirePress(&processor, &receiver, c.pressedKey, c.pressed, 3, 4, c.pressedScope), c.matches);
        // Counted before processing, to show that a match waits in the queue and a mismatch leaves
        // nothing there.
        EXPECT_EQ(processor.QueuedCount(), c.matches ? 1 : 0);
        processor.ProcessEvents();
        // Has to be fatal, since the checks below index the first press.
        ASSERT_EQ(receiver.presses.size(), c.matches ? 1u : 0u);
        if (c.matches) {
            const Press& p = receiver.presses[0];
            EXPECT_EQ(p.modifiers, c.pressed & ~7);
            EXPECT_EQ(p.data1, 11);
            EXPECT_EQ(p.data2, 12);
            EXPECT_EQ(p.x, 3);
            EXPECT_EQ(p.y, 4);
            EXPECT_EQ(p.sender, &receiver);
        }
    }
}

TEST(YKeyboardShortcutTest, OnePressReachesEveryMatchingHandlerWithItsOwnData) {
    YEventProcessor processor;
    YOnKeyboardShortcut event;
    Receiver first, second, otherScope, otherKey;
    event.AddHandler(&first, &Receiver::OnShortcut, 9, 0x20, false, 1, 1, 2);
    event.AddHandler(&otherScope, &Receiver::OnShortcut, 9, 0x20, false, 0, 5, 6);
    event.AddHandler(&otherKey, &Receiver::OnShortcut, 8, 0x20, false, 1, 7, 8);
    event.AddHandler(&second, &Receiver::OnShortcut, 9, 0x00, true, 1, 3, 4);

    // 0x23 loses its low bits and becomes 0x20, which equals what first wants. The subset of
    // nothing accepts it for second, while the other two fail on scope and key.
    EXPECT_TRUE(event.FirePress(&processor, nullptr, 9, 0x23, 0, 0, 1));
    processor.ProcessEvents();
    ASSERT_EQ(first.presses.size(), 1u);
    ASSERT_EQ(second.presses.size(), 1u);
    EXPECT_EQ(first.presses[0].data1, 1);
    EXPECT_EQ(first.presses[0].data2, 2);
    EXPECT_EQ(second.presses[0].data1, 3);
    EXPECT_EQ(second.presses[0].data2, 4);
    EXPECT_TRUE(otherScope.presses.empty());
    EXPECT_TRUE(otherKey.presses.empty());

    // A record whose handlers are gone by delivery calls nothing.
    EXPECT_TRUE(event.FirePress(&processor, nullptr, 9, 0x20, 0, 0, 1));
    event.RemoveTarget(&first);
    event.RemoveTarget(&second);
    processor.ProcessEvents();
    EXPECT_EQ(first.presses.size() + second.presses.size(), 2u);

    // A press without a processor reaches the handlers at once.
    EXPECT_TRUE(event.FirePress(nullptr, nullptr, 9, 0x20, 0, 0, 0));
    ASSERT_EQ(otherScope.presses.size(), 1u);
    EXPECT_EQ(otherScope.presses[0].data1, 5);
}

}  // namespace
