#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/YException.h"
#include "io/YXmlItem.h"
#include "io/YXmlItemStack.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

std::string StackRefusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        return U8(e.Message());
    }
    ADD_FAILURE() << "no exception";
    return std::string();
}

// root holds a, b, c; b holds b1.
struct StackTree {
    YXmlItem root;
    YXmlItem* a;
    YXmlItem* b;
    YXmlItem* c;
    StackTree() {
        root.SetName("root");
        a = root.AddSubItem("a");
        b = root.AddSubItem("b");
        b->AddSubItem("b1");
        c = root.AddSubItem("c");
    }
};

TEST(YXmlItemStackTest, APushOpensALevelBeforeItsFirstChildAndMakesTheItemCurrent) {
    StackTree t;
    YXmlItemStack stack;
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.Current(), nullptr);
    stack.Push(&t.root);
    EXPECT_EQ(stack.Depth(), 1);
    EXPECT_EQ(stack.Top().item, &t.root);
    EXPECT_EQ(stack.Top().index, -1);
    EXPECT_EQ(stack.Current(), &t.root);

    EXPECT_EQ(stack.NextChild(), t.a);
    EXPECT_EQ(stack.NextChild(), t.b);
    stack.Push(t.b);
    EXPECT_EQ(stack.Depth(), 2);
    EXPECT_EQ(stack.Current(), t.b);
    EXPECT_EQ(U8(stack.NextChild()->Name()), "b1");
    EXPECT_EQ(stack.NextChild(), nullptr);
    // Past the last child the level stays at the end.
    EXPECT_EQ(stack.NextChild(), nullptr);
    EXPECT_EQ(stack.Top().index, 1);

    // Closing a level leaves the one below where it was.
    stack.Finish(true);
    EXPECT_EQ(stack.Top().item, &t.root);
    EXPECT_EQ(stack.Top().index, 1);
    EXPECT_EQ(stack.NextChild(), t.c);
    EXPECT_EQ(stack.NextChild(), nullptr);
    stack.Finish(true);
    EXPECT_TRUE(stack.Empty());
    // Finishing an empty stack does nothing; asking for its top is refused.
    stack.Finish(true);
    stack.Finish(false);
    EXPECT_EQ(StackRefusal([&] { stack.Top(); }), "XML item stack is empty.");
    EXPECT_EQ(StackRefusal([&] { stack.NextChild(); }), "XML item stack is empty.");
}

TEST(YXmlItemStackTest, AHeldLevelVisitsTheChildThatMovedInAlsoAfterAPush) {
    StackTree t;
    YXmlItemStack stack;
    stack.Push(&t.root);
    EXPECT_EQ(stack.NextChild(), t.a);
    t.root.DeleteSubItem(0);
    stack.Hold();
    // Without the hold the level would step past b.
    EXPECT_EQ(stack.NextChild(), t.b);
    EXPECT_FALSE(stack.Held());

    // The push finishes the held level first: once the new level closes,
    // the one below goes on with the child that took the removed one's place.
    t.root.DeleteSubItem(0);
    stack.Hold();
    YXmlItem other;
    other.SetName("other");
    stack.Push(&other);
    EXPECT_FALSE(stack.Held());
    EXPECT_EQ(stack.Current(), &other);
    EXPECT_EQ(stack.Depth(), 2);
    EXPECT_EQ(stack.Top().index, -1);
    stack.Finish(true);
    EXPECT_EQ(stack.NextChild(), t.c);

    // A finish without a hold only closes when asked to.
    stack.Finish(false);
    EXPECT_EQ(stack.Depth(), 1);
    EXPECT_EQ(stack.Top().index, 0);

    stack.Clear();
    EXPECT_TRUE(stack.Empty());
    EXPECT_EQ(stack.Current(), nullptr);
}

}  // namespace
