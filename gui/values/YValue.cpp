/*
 * Supplies the behaviour shared by all kinds of value, built on the operations that derived
 * classes define. Text input goes to the callback or to ParseText and is then constrained;
 * SetStorageText leads stored text into the same path. Steps are converted to positions between 0
 * and 1 and passed to the normalised functions, so a derived class gets working steps by
 * overriding GetStepCount alone.
 */
#include "gui/values/YValue.h"

#include <limits>

#include "gui/markup/YContentData.h"
#include "io/YXmlItem.h"

YString YValue::GetStorageText() const { return GetText(); }

void YValue::SetStorageText(const YString& text) { SetText(text); }

void YValue::LoadFromXml(YXmlItem& item) {
    YStorable::LoadFromXml(item);
    // Needed for a missing attribute, where SetDefault ran instead of SetText.
    Constrain();
}

void YValue::LoadDefinition(YXmlItem& item) {
    if (item.HasAttribute("id")) SetName(item.GetCachedAttribute());
}

YString YValue::GetText() const {
    // The callback only reads the value when it is asked for the text.
    if (textCallback_ != nullptr) return textCallback_(const_cast<YValue*>(this), YString());
    return FormatText();
}

YSharedContent* YValue::MakeTextContent(const YString& text) {
    YSharedContent* holder = nullptr;
    YSharedContent::Create(holder);
    holder->data.SetText(text);
    return holder;
}

YSharedContent* YValue::GetContent() const { return MakeTextContent(GetText()); }

bool YValue::SetText(const YString& text) {
    if (textCallback_ != nullptr) {
        textCallback_(this, text);
        Constrain();
        return true;
    }
    const bool changed = ParseText(text);
    Constrain();
    return changed;
}

bool YValue::Increment(int32 count, int32) { return IncrementSteps(count); }

int32 YValue::GetStepCount() const { return 0; }

double YValue::StepPosition(int32 index) const {
    const int32 n = GetStepCount();
    // Also prevents a division by zero for a single step.
    if (n < 2) return 0.0;
    return double(index) / double(n - 1);
}

// Reverses StepPosition: of 5 steps, index 3 lies at 0.75, and 4 * 0.75 + 0.5 = 3.5 truncates to
// 3. A t outside 0 to 1 can give an index outside the list, which the caller has to handle.
int32 YValue::IndexAtPosition(int32 count, double t) {
    const double x = double(count - 1) * t + 0.5;
    // The negated test also catches not-a-number, whose conversion to an integer is undefined.
    if (!(x > -2147483648.0)) return std::numeric_limits<int32>::min();
    if (x >= 2147483647.0) return std::numeric_limits<int32>::max();
    return int32(x);
}

YSharedContent* YValue::GetContentForStep(int32 index) const {
    return GetContentForNormalized(StepPosition(index));
}

int32 YValue::GetMenuColumnCount() const { return 0; }

bool YValue::SetStep(int32 index) { return SetNormalized(StepPosition(index)); }
