/*
 * Implements a value that is an index into a fixed array of texts. The index is read and written
 * through target_, which is either the value's own storage_ or a variable bound by the link, so it
 * can change from outside between calls. Assign is the plain write that reports a difference, and
 * Constrain pulls the index back among the items. Text lookups go through ItemText, which checks
 * the index first. Storage text is the item text itself, not the index.
 */
#include "gui/values/YValueList.h"

#include "core/YException.h"

YValueList<char const*, char const* const*, int>::YValueList(const YLink<int32>& link, char const* const* items,
                                                            int32 count)
    : items_(items), count_(count), default_(0), storage_(0), target_(&storage_), set_(false) {
    // Checked before anything is bound or written, so a bound variable is unchanged when this
    // throws.
    if (count_ > 0 && items_ == nullptr) {
        throw YException("YValueList", "The list value has items but no item texts.", YException::kInvalidArgument);
    }
    if (count_ < 0) count_ = 0;
    set_ = link.BindTo(storage_, target_);
    int32 index = *target_;
    // The upper bound comes first so that an empty list ends at 0: with no items, 0 becomes -1
    // here and the next line raises it to 0. With 3 items, a start index of 7 becomes 2.
    if (index > count_ - 1) index = count_ - 1;
    if (index < 0) index = 0;
    // Writes the clamped index back, into the bound variable too if there is one. The same index
    // then becomes the default.
    Assign(index);
    set_ = true;
    default_ = index;
}

bool YValueList<char const*, char const* const*, int>::Assign(int32 index) {
    if (*target_ != index) {
        *target_ = index;
        return true;
    }
    return false;
}

YString YValueList<char const*, char const* const*, int>::ItemText(int32 index) const {
    if (index < 0 || index >= count_) return YString();
    return YString(items_[index]);
}

YString YValueList<char const*, char const* const*, int>::GetStorageText() const { return FormatText(); }

void YValueList<char const*, char const* const*, int>::SetStorageText(const YString& text) { ParseText(text); }

bool YValueList<char const*, char const* const*, int>::SetDefault() {
    set_ = true;
    const bool changed = Assign(default_);
    Constrain();
    return changed;
}

YString YValueList<char const*, char const* const*, int>::FormatText() const {
    // A bound variable may hold an index outside the items.
    return ItemText(*target_);
}

YSharedContent* YValueList<char const*, char const* const*, int>::GetContentForNormalized(double t) const {
    return MakeTextContent(ItemText(IndexAtPosition(count_, t)));
}

// With duplicate texts the first match wins. A text that matches no item leaves the index and the
// set mark alone. False can also mean that the matching item was already selected.
bool YValueList<char const*, char const* const*, int>::ParseText(const YString& text) {
    if (count_ <= 0) return false;
    for (int32 i = 0; i < count_; ++i) {
        if (YString::CompareNoCase(YString(items_[i]), 0, text, 0, 0x7FFFFFFF) != 0) continue;
        set_ = true;
        return Assign(i);
    }
    return false;
}

void YValueList<char const*, char const* const*, int>::Constrain() {
    // An empty list has no last item to fall back on, so its index rests at 0.
    if (count_ == 0 || *target_ < 0) {
        *target_ = 0;
        set_ = true;
    } else if (*target_ >= count_) {
        *target_ = count_ - 1;
        set_ = true;
    }
}

// The power is ignored, so a list moves by single items however strong the increment.
bool YValueList<char const*, char const* const*, int>::Increment(int32 count, int32) { return IncrementSteps(count); }

bool YValueList<char const*, char const* const*, int>::IncrementSteps(int32 count) {
    const int32 old = *target_;
    set_ = true;
    // Summed in 64 bits because index plus count can overflow 32. Anything outside the items is
    // cut to -1 or count_, and Constrain then moves it to the nearest end: with 5 items, index 3
    // and count 4 give 7, stored as 5, then 4.
    const int64 moved = int64(old) + int64(count);
    Assign(moved < 0 ? -1 : (moved >= count_ ? count_ : int32(moved)));
    Constrain();
    // Compares with the constrained index, so pushing past the last item while already on it
    // reports no change.
    return old != *target_;
}

double YValueList<char const*, char const* const*, int>::GetNormalized() const {
    // Avoids dividing by zero for a single item. With 5 items, index 3 lies at 3 / 4 = 0.75.
    if (count_ < 2) return 0.0;
    return double(*target_) / double(count_ - 1);
}

// Picks the index with the same IndexAtPosition call as GetContentForNormalized, so the text shown
// for a position names the item that setting it selects.
bool YValueList<char const*, char const* const*, int>::SetNormalized(double t) {
    set_ = true;
    const bool changed = Assign(IndexAtPosition(count_, t));
    Constrain();
    return changed;
}

int32 YValueList<char const*, char const* const*, int>::GetStepCount() const { return count_; }

YSharedContent* YValueList<char const*, char const* const*, int>::GetContentForStep(int32 index) const {
    return MakeTextContent(ItemText(index));
}

int32 YValueList<char const*, char const* const*, int>::GetMenuColumnCount() const { return 0; }

bool YValueList<char const*, char const* const*, int>::SetStep(int32 index) {
    set_ = true;
    // Storing an index outside the items would make every later text read
    // past the array.
    if (index < 0 || index >= count_) return false;
    return Assign(index);
}
