/*
 * Checks the base class behind the values, along with the link that supplies their starting
 * number. ProbeValue records the calls it gets, which shows how the base turns steps into
 * positions, routes text through a callback or the parser, and constrains after storing. Counted
 * reports its own destruction through a counter and so reveals who owns an attachment. One test
 * uses a real number value to see steps and clamping work together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/YFormat.h"
#include "gui/values/YLink.h"
#include "gui/values/YValue.h"
#include "gui/values/YValueNumber.h"
#include "YValueTestUtil.h"

namespace {

// A value that keeps only what the base operations hand it, so that the
// base behaviour can be seen on its own.
class ProbeValue : public YValue {
public:
    explicit ProbeValue(int32 steps) : steps_(steps) {}

    YString FormatText() const override { return "own"; }
    YSharedContent* GetContentForNormalized(double t) const override {
        // Writes the received position as text with three decimals, so tests can read back what
        // the base passed in.
        return MakeTextContent(YString::FromDouble(t, 3));
    }
    bool ParseText(const YString& text) override {
        parsed.push_back(Str(text));
        return text.Length() > 0;
    }
    void Constrain() override { ++constrained; }
    bool IncrementSteps(int32 count) override {
        steps.push_back(count);
        return true;
    }
    double GetNormalized() const override { return position; }
    // Records the position without limiting it or touching the position field, so out-of-range
    // requests stay visible.
    bool SetNormalized(double t) override {
        positions.push_back(t);
        return true;
    }
    bool SetDefault() override {
        ++defaults;
        return true;
    }
    int32 GetStepCount() const override { return steps_; }

    std::vector<std::string> parsed;
    std::vector<int32> steps;
    std::vector<double> positions;
    int32 constrained = 0;
    int32 defaults = 0;
    double position = 0.0;

private:
    int32 steps_;
};

struct Counted : YObject {
    // The counter is written from the destructor, so it must outlive the object.
    explicit Counted(int32* deaths) : deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int32* deaths_;
};

YString EchoCallback(YValue* value, const YString& text) {
    // One callback serves both directions: empty text asks for the display text, other text is
    // input to apply, and the result is then ignored. The cast below holds only because the
    // callback is attached to a ProbeValue.
    if (text.Length() == 0) return "from callback";
    static_cast<ProbeValue*>(value)->position = 0.75;
    return "ignored";
}

}  // namespace

TEST(YLinkTest, BindingRules) {
    double outside = 7.0;
    YLink<double> bound = YLink<double>::Bind(&outside);
    YLink<double> plain(3.0);
    YLink<double> empty;
    EXPECT_TRUE(bound.IsBound());
    EXPECT_FALSE(plain.IsBound());
    EXPECT_FALSE(empty.IsBound());

    // -1 marks the storage as untouched, which tells a write from no write.
    double storage = -1.0;
    double* target = nullptr;
    // BindTo returns whether the link supplies a number and always sets the target: to the outside
    // variable if bound, otherwise to the storage.
    EXPECT_TRUE(bound.BindTo(storage, target));
    EXPECT_EQ(&outside, target);
    EXPECT_EQ(-1.0, storage);

    EXPECT_TRUE(plain.BindTo(storage, target));
    EXPECT_EQ(&storage, target);
    EXPECT_EQ(3.0, storage);

    storage = -1.0;
    EXPECT_FALSE(empty.BindTo(storage, target));
    // Even an empty link leaves a usable target, so the owner can read and write through it
    // without a null check.
    EXPECT_EQ(&storage, target);
    EXPECT_EQ(-1.0, storage);  // nothing is written without a value
}

TEST(YLinkTest, CopiesKeepTheirMeaning) {
    double outside = 1.0;
    YLink<double> bound = YLink<double>::Bind(&outside);
    YLink<double> plain(2.0);
    const YLink<double> boundCopy(bound);
    YLink<double> plainCopy(5.0);
    plainCopy = plain;
    EXPECT_EQ(&outside, boundCopy.target);
    EXPECT_FALSE(plainCopy.IsBound());
    // A plain link points at its own value member. Copying that pointer as it is would leave the
    // copy aimed at the source, and dangling once the source is gone, so it must be redirected.
    EXPECT_EQ(&plainCopy.value, plainCopy.target);
    EXPECT_EQ(2.0, plainCopy.value);
}

TEST(YValueTest, ANewValueIsNamedValueAndHasNothingAttached) {
    ProbeValue value(0);
    EXPECT_EQ("value", Str(value.GetName()));
    EXPECT_EQ(YStorable::kNoAttachment, value.GetAttachmentKind());
    EXPECT_EQ(nullptr, value.GetTextCallback());
}

TEST(YValueTest, StorageTextIsTheDisplayTextAndStoresThroughSetText) {
    ProbeValue value(0);
    EXPECT_EQ("own", Str(value.GetStorageText()));
    // Storing goes through SetText, which parses and then constrains, hence one entry in each
    // record.
    value.SetStorageText("typed");
    ASSERT_EQ(1u, value.parsed.size());
    EXPECT_EQ("typed", value.parsed[0]);
    EXPECT_EQ(1, value.constrained);
}

TEST(YValueTest, LoadingConstrainsWithAndWithoutTheAttribute) {
    ProbeValue value(0);
    value.SetName("level");
    auto without = Element({{"other", "1"}});
    value.LoadFromXml(*without);
    // A missing attribute leads to SetDefault instead of the parser, followed by Constrain.
    EXPECT_EQ(1, value.defaults);
    EXPECT_EQ(1, value.constrained);
    EXPECT_TRUE(value.parsed.empty());

    auto with = Element({{"LEVEL", "abc"}});  // attribute names ignore case
    value.LoadFromXml(*with);
    ASSERT_EQ(1u, value.parsed.size());
    EXPECT_EQ("abc", value.parsed[0]);
    EXPECT_EQ(1, value.defaults);
    EXPECT_EQ(3, value.constrained);  // once by SetText, once by the load
}

TEST(YValueTest, SaveWritesTheStorageTextUnderTheName) {
    ProbeValue value(0);
    auto definition = Element({{"id", "gain"}});
    value.LoadDefinition(*definition);
    YXmlItem state;
    EXPECT_TRUE(value.SaveToXml(state));
    // The "id" of the definition became the name, and the name is the attribute key.
    EXPECT_EQ("own", Attribute(state, "gain"));
}

TEST(YValueTest, TextCallbackShowsAndAcceptsEveryText) {
    ProbeValue value(0);
    value.SetTextCallback(&EchoCallback);
    EXPECT_EQ("from callback", Str(value.GetText()));
    // FormatText gives the value's own text and does not ask the callback, while GetText and
    // GetContent do.
    EXPECT_EQ("own", Str(value.FormatText()));
    EXPECT_EQ("from callback", Take(value.GetContent()));
    EXPECT_TRUE(value.SetText("not a number at all"));
    EXPECT_TRUE(value.parsed.empty());  // ParseText is bypassed
    EXPECT_EQ(0.75, value.position);
    // Constrain still runs after the callback, which may have set the value to anything.
    EXPECT_EQ(1, value.constrained);
}

TEST(YValueTest, SetTextWithoutCallbackReportsTheParse) {
    ProbeValue value(0);
    EXPECT_FALSE(value.SetText(""));
    EXPECT_TRUE(value.SetText("x"));
    // Both calls constrain, including the one whose text was rejected.
    EXPECT_EQ(2, value.constrained);
}

TEST(YValueTest, StepsOfAContinuousValueAllMapToZero) {
    // Positions are step / (count - 1), which would divide by 0 for a count of 1 and give -5 for
    // step 5 with a count of 0. Both counts therefore map to position 0.
    for (int32 steps : {0, 1}) {
        ProbeValue value(steps);
        EXPECT_EQ("0.000", Take(value.GetContentForStep(0)));
        EXPECT_EQ("0.000", Take(value.GetContentForStep(7)));
        value.SetStep(5);
        ASSERT_EQ(1u, value.positions.size());
        EXPECT_EQ(0.0, value.positions[0]);
    }
}

TEST(YValueTest, StepsMapToEvenPositions) {
    ProbeValue value(5);
    // Five steps leave four gaps: 4 / 4 = 1, 1 / 4 = 0.25 and 5 / 4 = 1.25.
    value.SetStep(4);
    value.SetStep(1);
    value.SetStep(5);  // beyond the last step: above 1, left to Constrain
    ASSERT_EQ(3u, value.positions.size());
    EXPECT_EQ(1.0, value.positions[0]);
    EXPECT_EQ(0.25, value.positions[1]);
    EXPECT_EQ(1.25, value.positions[2]);
    EXPECT_EQ("0.500", Take(value.GetContentForStep(2)));
}

TEST(YValueTest, BaseIncrementIgnoresThePower) {
    ProbeValue value(0);
    value.Increment(3, 5);
    value.Increment(-2, -4);
    // Only the counts arrive; the powers 5 and -4 are dropped. Number values override this with
    // scaled steps.
    EXPECT_EQ((std::vector<int32>{3, -2}), value.steps);
    EXPECT_EQ(0, value.GetMenuColumnCount());
}

TEST(YValueTest, SetStepOnANumberReachesTheMaximumExactly) {
    YValueNumber<double, double, 0> value(YLink<double>(0.0), 0.0, 10.0);
    EXPECT_EQ(11, value.GetStepCount());
    EXPECT_TRUE(value.SetStep(10));
    EXPECT_EQ(10.0, value.GetValue());
    // t = 1.1 gives 11: the assignment counts as a change before the clamp.
    EXPECT_TRUE(value.SetStep(11));
    EXPECT_EQ(10.0, value.GetValue());
}

TEST(YValueTest, OwnedAttachmentsDieWithTheValue) {
    int32 deaths = 0;
    // Lives on the stack, so a value that deleted it would corrupt memory. It is declared outside
    // the blocks to outlive the value that borrows it, and after the counter its destructor writes
    // to.
    Counted borrowed(&deaths);
    {
        ProbeValue value(0);
        value.SetOwnedAttachment(new Counted(&deaths));
        EXPECT_EQ(YStorable::kOwnedAttachment, value.GetAttachmentKind());
        value.SetOwnedAttachment(new Counted(&deaths));  // replaces: the first dies
        EXPECT_EQ(1, deaths);
    }
    // The second owned object died with its value. The count is still 2 after the next block,
    // since a borrowed object is left alone.
    EXPECT_EQ(2, deaths);
    {
        ProbeValue value(0);
        value.SetBorrowedAttachment(&borrowed);
        EXPECT_EQ(YStorable::kBorrowedAttachment, value.GetAttachmentKind());
        EXPECT_EQ(&borrowed, value.GetAttachment());
    }
    EXPECT_EQ(2, deaths);
}

TEST(YValueTest, ReattachingTheOwnedObjectKeepsItAlive) {
    int32 deaths = 0;
    Counted* object = new Counted(&deaths);
    {
        ProbeValue value(0);
        value.SetOwnedAttachment(object);
        // The setter has to notice that it already holds this object. Deleting the old attachment
        // first would leave it storing a dead pointer.
        value.SetOwnedAttachment(object);
        EXPECT_EQ(0, deaths);
        // Borrowing the object it owns drops ownership without deleting, so the value's end leaves
        // the count at 0 and the test must delete the object itself.
        value.SetBorrowedAttachment(object);  // ownership goes back to the caller
        EXPECT_EQ(YStorable::kBorrowedAttachment, value.GetAttachmentKind());
    }
    EXPECT_EQ(0, deaths);
    delete object;
}
