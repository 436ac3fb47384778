#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/YRelocatable.h"
#include "core/YTypes.h"

// Ownership mode of a YList. Only Owned has a meaning: the list holds
// pointers to objects made with new and deletes them. Every other value
// stores the elements themselves.
struct YItemType {
    enum Enum { Value = 0, Owned = 2 };
};

namespace YListDetail {

// The most elements a list holds: beyond it the capacity rule would overflow.
constexpr int32 kMaxCount = 1 << 30;

// Capacity for n elements: n up to 2, then the next power of two.
// Throws "Out of memory." past kMaxCount elements.
int32 CapacityFor(int32 n);

// realloc of a block of oldSlots slots to `slots` slots; 0 frees the block and gives null.
// A failed growth throws "Out of memory." and leaves the block as it was;
// a failed shrink keeps the old, larger block (returns it unchanged).
void* Reallocate(void* block, int32 oldSlots, int32 slots, size_t slotSize);

[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowOutOfMemory();

}  // namespace YListDetail

// The growable array. It lives by value inside its owner: capacity, the block
// of slots and the number of slots in use. Owners read and write items[i]
// for 0 <= i < count directly; only Delete checks an index.
//
// Elements are shifted as raw bytes, so a value list accepts only types for
// which YIsRelocatable holds. In the Owned mode a slot is a T* that the list
// deletes on Clear, Delete and destruction unless told to keep it.
// The order a list sorts by when no rule is given (core/YListSort.h).
template <class T>
struct YSortRule;

template <class T, YItemType::Enum E = YItemType::Value>
class YList {
public:
    static constexpr bool kOwning = (E == YItemType::Owned);
    using Slot = std::conditional_t<kOwning, T*, T>;

    // disjunction: an owning list of an incomplete type (a tree node holding
    // its children) never asks about T itself.
    static_assert(
        std::disjunction<std::bool_constant<kOwning>, YIsRelocatable<T>>::value,
        "YList moves its elements as raw bytes: store pointers, or opt the type in with YIsRelocatable");

    int32 capacity = 0;
    Slot* items = nullptr;
    int32 count = 0;

    YList() = default;
    YList(const YList& other) { CopyFrom(other); }
    YList(YList&& other) noexcept : capacity(other.capacity), items(other.items), count(other.count) {
        other.capacity = 0;
        other.items = nullptr;
        other.count = 0;
    }
    ~YList() { Clear(false); }

    YList& operator=(const YList& other) {
        Assign(other);
        return *this;
    }
    YList& operator=(YList&& other) noexcept {
        if (this != &other) {
            Clear(false);
            TakeBlock(other);
        }
        return *this;
    }

    Slot& operator[](int32 index) { return items[index]; }
    const Slot& operator[](int32 index) const { return items[index]; }
    Slot* begin() { return items; }
    Slot* end() { return items + count; }
    const Slot* begin() const { return items; }
    const Slot* end() const { return items + count; }

    // --- Capacity ---------------------------------------------------------

    // Makes room for `count` elements; called after count was raised.
    void Grow() { GrowTo(count); }

    // Sets the block to the rule's capacity for `count`, larger or smaller.
    void Fit() {
        int32 wanted = YListDetail::CapacityFor(count);
        if (wanted == capacity)
            return;
        // A shrink that the allocator refuses keeps the larger block, which is harmless.
        items = static_cast<Slot*>(YListDetail::Reallocate(items, capacity, wanted, sizeof(Slot)));
        capacity = wanted;
    }

    // Room for at least n elements, exactly n when it grows.
    void Reserve(int32 n) {
        if (capacity >= n)
            return;
        if (n > YListDetail::kMaxCount)
            YListDetail::ThrowOutOfMemory();
        items = static_cast<Slot*>(YListDetail::Reallocate(items, capacity, n, sizeof(Slot)));
        capacity = n;
    }

    // --- Removal ----------------------------------------------------------

    // Destroys the items (unless keepItems) and frees the block.
    void Clear(bool keepItems = false) {
        if (items != nullptr) {
            for (int32 i = 0; i < count; ++i) {
                if (!keepItems)
                    DestroyItem(items[i]);
                if constexpr (kOwning)
                    items[i] = nullptr;
            }
            std::free(items);
            items = nullptr;
        }
        capacity = 0;
        count = 0;
    }

    // Removes one item, closing the gap; "Index out of range." leaves the list intact.
    void Delete(int32 index, bool keepItems = false) {
        if (index < 0 || index >= count)
            YListDetail::ThrowIndexOutOfRange();
        if (!keepItems)
            DestroyItem(items[index]);
        if constexpr (kOwning)
            items[index] = nullptr;
        --count;
        std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                     static_cast<size_t>(count - index) * sizeof(Slot));
        Fit();
    }

    // Truncates to n items (never lengthens); the dropped items are destroyed.
    void SetCount(int32 n) {
        if (n > count)
            return;
        if (n < 0)
            n = 0;
        for (int32 i = n; i < count; ++i)
            DestroyItem(items[i]);
        count = n;
        Fit();
    }

    // Removes the items first..last inclusive when that range lies inside the
    // list; otherwise nothing happens. The removed items are destroyed.
    void RemoveRange(int32 first, int32 last) {
        if (first < 0 || last < first || last >= count)
            return;
        for (int32 i = first; i <= last; ++i)
            DestroyItem(items[i]);
        std::memmove(static_cast<void*>(items + first), static_cast<const void*>(items + last + 1),
                     static_cast<size_t>(count - last - 1) * sizeof(Slot));
        count -= last - first + 1;
        Fit();
    }

    // --- Insertion --------------------------------------------------------

    // Appends one item. In the Owned mode the list takes ownership of the object
    // (and deletes it when it cannot be stored).
    void Add(const Slot& value) {
        if (Aliases(&value)) {
            Slot copy(value);
            AddUnaliased(copy);
        } else {
            AddUnaliased(value);
        }
    }

    // Appends n copies of the value; n below 1 adds nothing.
    void AddCopies(int32 n, const Slot& value) {
        static_assert(!kOwning, "an owning list cannot hold one object several times");
        if (n < 1)
            return;
        if (Aliases(&value)) {
            Slot copy(value);
            AddCopiesUnaliased(n, copy);
        } else {
            AddCopiesUnaliased(n, value);
        }
    }

    // Inserts before the item at index, clamped into 0..count; returns the index used.
    int32 Insert(int32 index, const Slot& value) {
        if (Aliases(&value)) {
            Slot copy(value);
            return InsertUnaliased(index, copy);
        }
        return InsertUnaliased(index, value);
    }

    // Moves one item; both indexes are clamped into 0..count-1 and the items
    // between shift by one. Nothing is created, destroyed or reallocated.
    void Move(int32 fromIndex, int32 toIndex) {
        if (count == 0)
            return;
        int32 last = count - 1;
        fromIndex = fromIndex < 0 ? 0 : (fromIndex > last ? last : fromIndex);
        toIndex = toIndex < 0 ? 0 : (toIndex > last ? last : toIndex);
        if (fromIndex == toIndex)
            return;
        alignas(Slot) unsigned char saved[sizeof(Slot)];
        std::memcpy(saved, static_cast<const void*>(items + fromIndex), sizeof(Slot));
        if (fromIndex < toIndex) {
            std::memmove(static_cast<void*>(items + fromIndex),
                         static_cast<const void*>(items + fromIndex + 1),
                         static_cast<size_t>(toIndex - fromIndex) * sizeof(Slot));
        } else {
            std::memmove(static_cast<void*>(items + toIndex + 1), static_cast<const void*>(items + toIndex),
                         static_cast<size_t>(fromIndex - toIndex) * sizeof(Slot));
        }
        std::memcpy(static_cast<void*>(items + toIndex), saved, sizeof(Slot));
    }

    // Appends copies of every item of other (new objects in the Owned mode).
    // Appending a list to itself appends copies of the items it had before.
    // When a copy throws, the list is left as it was.
    void Append(const YList& other) {
        int32 n = other.count;
        if (n == 0)
            return;
        int32 start = count;
        GrowTo(Total(start, n));
        // Read through other.items after growing: it may be this very block.
        int32 made = 0;
        try {
            for (; made < n; ++made)
                ConstructCopy(items + start + made, other.items[made]);
        } catch (...) {
            for (int32 i = 0; i < made; ++i)
                DestroyItem(items[start + i]);
            throw;
        }
        count = start + n;
    }

    // Hands every item over to target, after target's own items; this list
    // ends empty. An empty target takes the block itself.
    void MoveAllTo(YList& target) {
        if (&target == this || count == 0)
            return;
        if (target.count == 0) {
            // The target may still hold a block (from Reserve): release it first.
            std::free(target.items);
            target.TakeBlock(*this);
            return;
        }
        int32 total = Total(target.count, count);
        target.GrowTo(total);
        std::memcpy(static_cast<void*>(target.items + target.count), static_cast<const void*>(items),
                    static_cast<size_t>(count) * sizeof(Slot));
        target.count = total;
        Clear(true);
    }

    // Clear, then copies of other's items. Assigning a list to itself keeps it.
    void Assign(const YList& other) {
        if (&other == this)
            return;
        YList copy(other);
        Clear(false);
        TakeBlock(copy);
    }

    // --- Sorting and sorted insertion (defined in core/YListSort.h) ---
    // rule(a, b) on two slots: negative, 0 or positive. The default rule
    // compares strings without regard to case and doubles within 1e-50.

    // Sorts first..last inclusive into ascending order; not stable.
    template <class Rule = YSortRule<T>>
    void Sort(int32_t first, int32_t last, Rule rule = Rule());
    // Sorts the whole list, keeping the order of equal items.
    template <class Rule = YSortRule<T>>
    void ShakerSort(Rule rule = Rule());
    // Inserts before the first item not less than the new one; its index.
    template <class Rule = YSortRule<T>>
    int32_t AddSorted(const Slot& item, Rule rule = Rule());

private:
    // In the Owned mode a slot is a pointer, never a reference into the block.
    bool Aliases(const Slot* value) const {
        auto p = reinterpret_cast<uintptr_t>(value);
        return items != nullptr && p >= reinterpret_cast<uintptr_t>(items) &&
               p < reinterpret_cast<uintptr_t>(items + capacity);
    }

    // a + b elements, refused past the list's range before anything changes.
    static int32 Total(int32 a, int32 b) {
        int64 total = static_cast<int64>(a) + b;
        if (total > YListDetail::kMaxCount)
            YListDetail::ThrowOutOfMemory();
        return static_cast<int32>(total);
    }

    void GrowTo(int32 n) {
        int32 wanted = YListDetail::CapacityFor(n);
        if (wanted <= capacity)
            return;
        items = static_cast<Slot*>(YListDetail::Reallocate(items, capacity, wanted, sizeof(Slot)));
        capacity = wanted;
    }

    void TakeBlock(YList& from) {
        capacity = from.capacity;
        items = from.items;
        count = from.count;
        from.capacity = 0;
        from.items = nullptr;
        from.count = 0;
    }

    static void DestroyItem(Slot& slot) {
        if constexpr (kOwning) {
            delete slot;  // null slots are skipped by delete itself
        } else if constexpr (!std::is_trivially_destructible<T>::value) {
            slot.~T();
        }
    }

    static void ConstructCopy(Slot* where, const Slot& from) {
        if constexpr (kOwning) {
            *where = from != nullptr ? new T(*from) : nullptr;
        } else {
            new (static_cast<void*>(where)) T(from);
        }
    }

    // Room for one more item. An object handed to an owning list belongs to
    // it from the call on, so when there is no room it is deleted, not leaked.
    void GrowForOne(const Slot& value) {
        try {
            GrowTo(Total(count, 1));
        } catch (...) {
            if constexpr (kOwning)
                delete value;
            throw;
        }
    }

    void AddUnaliased(const Slot& value) {
        GrowForOne(value);
        new (static_cast<void*>(items + count)) Slot(value);
        ++count;
    }

    void AddCopiesUnaliased(int32 n, const Slot& value) {
        int32 start = count;
        GrowTo(Total(start, n));
        int32 made = 0;
        try {
            for (; made < n; ++made)
                new (static_cast<void*>(items + start + made)) Slot(value);
        } catch (...) {
            for (int32 i = 0; i < made; ++i)
                DestroyItem(items[start + i]);
            throw;
        }
        count = start + n;
    }

    int32 InsertUnaliased(int32 index, const Slot& value) {
        if (index < 0)
            index = 0;
        else if (index > count)
            index = count;
        GrowForOne(value);
        size_t tail = static_cast<size_t>(count - index) * sizeof(Slot);
        std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index), tail);
        try {
            new (static_cast<void*>(items + index)) Slot(value);
        } catch (...) {
            std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1),
                         tail);
            throw;
        }
        ++count;
        return index;
    }

    // Fills an empty list with copies of other's items, at the rule's capacity.
    // When a copy throws, the copies made so far go and the list stays empty.
    void CopyFrom(const YList& other) {
        int32 n = other.count;
        if (n == 0)
            return;
        GrowTo(n);
        int32 made = 0;
        try {
            for (; made < n; ++made)
                ConstructCopy(items + made, other.items[made]);
        } catch (...) {
            for (int32 i = 0; i < made; ++i)
                DestroyItem(items[i]);
            std::free(items);
            items = nullptr;
            capacity = 0;
            throw;
        }
        count = n;
    }
};
