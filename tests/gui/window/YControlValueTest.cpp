/*
 * Checks how a value control turns one or two numbers into its displayed text, puts a range in
 * order, deletes the values it owns and carries them through saving and loading. The tests build
 * numbers with NumberAt, give them to a control under a fresh window and read the text back
 * through Shown. The text is built on construction, on Redraw and on loading, so a test that
 * changes a value directly must redraw before it expects new text.
 */
#include <gtest/gtest.h>

#include <string>

#include "YWindowTestKit.h"
#include "gui/values/YValueNumber.h"
#include "gui/window/YControlValue.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;
using ykit::Ascii;

namespace {

using Number = YValueNumber<int, int, 1>;

// A plain number in [0, 100] at v.
Number* NumberAt(int32 v) {
    // Dividing by 100.0 keeps the fraction: 42 becomes 0.42, where an integer division would give
    // 0. The caller must hand the number to a control with an ownership flag of true or delete it.
    Number* n = new Number();
    n->SetNormalized(v / 100.0);
    return n;
}

// Reads the field directly, because GetContent adds a reference that the caller would have to
// release.
std::string Shown(YControlValue* c) { return Ascii(c->content->data.text); }

class ValueControlTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = MakeWindow("w", 100, 50);
    }
    void TearDown() override {
        // The window goes before the base class tears down, the reverse of the order in SetUp.
        delete window;
        WindowTest::TearDown();
    }
    YControl* window = nullptr;
};

TEST_F(ValueControlTest, AValueIsShownCentredFromTheStart) {
    Number* n = NumberAt(42);
    YControlValue* c = new YControlValue(window, YString("v"), n, true, nullptr, false);
    EXPECT_EQ(Shown(c), Ascii(n->GetText()));
    EXPECT_EQ(Shown(c), "42");
    EXPECT_EQ(c->content->data.textFlags, 25);
    EXPECT_TRUE(c->HasFlag(Flag::SubclassFlag6));

    n->SetNormalized(0.07);
    EXPECT_EQ(Shown(c), "42");  // until the next Redraw
    c->Redraw();
    EXPECT_EQ(Shown(c), "7");
}

TEST_F(ValueControlTest, WithoutValueTheTextIsEmptyAndCentredVertically) {
    YControlValue* c = new YControlValue(window, YString("v"), nullptr, false, nullptr, false);
    c->Redraw();
    EXPECT_EQ(Shown(c), "");
    EXPECT_EQ(c->content->data.textFlags, 8);
}

TEST_F(ValueControlTest, ARangeIsKeptInOrderAndShowsBothEnds) {
    Number* low = NumberAt(80);
    Number* high = NumberAt(30);
    YControlValue* c = new YControlValue(window, YString("v"), low, true, high, true);
    // The ends came in as 80 and 30. The two objects keep their places and exchange their numbers,
    // so low now holds 0.3.
    EXPECT_EQ(low->GetNormalized(), 0.3);
    EXPECT_EQ(high->GetNormalized(), 0.8);
    EXPECT_EQ(Shown(c), "30 .. 80");
    EXPECT_EQ(c->content->data.textFlags, 25);
}

TEST_F(ValueControlTest, TheRebuildLeavesAContentHeldByOthersAlone) {
    YControlValue* c = new YControlValue(window, YString("v"), NumberAt(10), true, NumberAt(20), true);
    YSharedContent* held = c->GetContent();
    // One reference is the control's own, the other was just taken by GetContent. Because the
    // content is shared, Redraw has to leave it alone and give the control another one.
    ASSERT_EQ(held->count.load(), 2);
    static_cast<Number*>(c->secondValue)->SetNormalized(0.5);
    c->Redraw();
    EXPECT_EQ(Ascii(held->data.text), "10 .. 20");
    EXPECT_EQ(Shown(c), "10 .. 50");
    EXPECT_EQ(held->count.load(), 1);
    YSharedContent::Release(held);
}

TEST_F(ValueControlTest, OnlyOwnedValuesAreDeletedWithTheControl) {
    Number* kept = NumberAt(5);
    YControlValue* c = new YControlValue(window, YString("v"), kept, false, NumberAt(9), true);
    delete c;
    EXPECT_EQ(kept->GetNormalized(), 0.05);  // still alive (the sanitizer sees a freed one)
    delete kept;
}

TEST_F(ValueControlTest, StateCarriesBothEndsOfARange) {
    YControlValue* c = new YControlValue(window, YString("v"), NumberAt(10), true, NumberAt(60), true);
    YXmlItem item;
    EXPECT_TRUE(c->SaveState(item));
    // The first value is written on the item itself, the second in a sub-item.
    EXPECT_EQ(Ascii(item.GetAttribute(YString("value"), YString())), "10");
    YXmlItem* max = item.FindSubItem(YString("MaxValue"));
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(Ascii(max->GetAttribute(YString("value"), YString())), "60");

    YControlValue* other = new YControlValue(window, YString("o"), NumberAt(0), true, NumberAt(0), true);
    int32 loaded = 0;
    struct Counter : YEventTarget {
        int32* count;
        void Loaded(YOnNotifyParams*) { ++*count; }
    } counter;
    counter.count = &loaded;
    other->OnStateLoaded.AddHandler(&counter, &Counter::Loaded);
    other->LoadState(item);
    // The counter is a local object and the control outlives it, so the handler has to come off
    // before the test ends.
    other->OnStateLoaded.RemoveTarget(&counter);
    EXPECT_EQ(other->value->GetNormalized(), 0.1);
    EXPECT_EQ(other->secondValue->GetNormalized(), 0.6);
    EXPECT_EQ(Shown(other), "10 .. 60");
    EXPECT_EQ(loaded, 1);
}

TEST_F(ValueControlTest, AControlWithoutValueSavesOnlyTheBaseState) {
    YControlValue* c = new YControlValue(window, YString("v"), nullptr, false, nullptr, false);
    YXmlItem item;
    EXPECT_FALSE(c->SaveState(item));
    c->SetFlag(Flag::Collapsable, true);
    EXPECT_TRUE(c->SaveState(item));
    // The one attribute comes from the changed flag; the missing value adds nothing.
    EXPECT_EQ(item.AttributeCount(), 1);
}

TEST_F(ValueControlTest, LoadedValuesReplaceTheOldOnesAndAreOwned) {
    Number* given = NumberAt(1);
    YControlValue* c = new YControlValue(window, YString("v"), given, false, nullptr, false);
    YXmlItem item;
    YXmlItem* v = item.AddSubItem(YString("value"));
    v->SetAttribute(YString("type"), YString("int"));
    v->SetAttribute(YString("value"), YString("70"));
    YXmlItem* m = item.AddSubItem(YString("maxvalue"));
    m->SetAttribute(YString("type"), YString("int"));
    m->SetAttribute(YString("value"), YString("20"));
    c->LoadFromXml(item);
    // The control did not own the given number, so loading drops the pointer without deleting it
    // and the test deletes it at the end. The loaded ends, 70 and 20, are put in order as in the
    // constructor.
    ASSERT_NE(c->value, given);
    ASSERT_NE(c->secondValue, nullptr);
    EXPECT_TRUE(c->HasFlag(Flag::SubclassFlag4));
    EXPECT_TRUE(c->HasFlag(Flag::SubclassFlag5));
    EXPECT_EQ(Shown(c), "20 .. 70");
    delete given;
}

}  // namespace
