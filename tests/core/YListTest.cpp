/*
 * Exercises the list template YList and the single-value YItemSlot through GoogleTest. The tests
 * read and sometimes set the list's count, capacity and block pointer directly, so they pin down
 * its memory behaviour as well as its contents. Character lists make order visible as short
 * strings, while owned objects write their deletions to a log or keep a live count that the tests
 * compare after each step. Such logs and counters are declared before the lists that use them,
 * because a list's destructor still writes to them at the end of a scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YItemSlot.h"
#include "core/YList.h"
#include "core/YObject.h"
#include "core/YString.h"

namespace {

// --- Helpers ---------------------------------------------------------------

// An object that records its own deletion, so tests see who was deleted and
// how often. Copies carry the same name and log.
class Probe : public YObject {
public:
    // Inside the initialisers the parentheses refer to the parameters, not to the members of the
    // same name.
    Probe(std::string name, std::vector<std::string>* deleted) : name(std::move(name)), deleted(deleted) {}
    Probe(const Probe&) = default;
    ~Probe() override { deleted->push_back(name); }
    std::string name;
    // Borrowed, and written to by the destructor, so the vector must outlive every probe that
    // points to it, copies included.
    std::vector<std::string>* deleted;
};

using ProbeList = YList<Probe, YItemType::Owned>;

template <class L>
std::string Letters(const L& list) {
    // Reads through count and the index operator only, so spare capacity never shows up in the
    // result.
    std::string s;
    for (int32 i = 0; i < list.count; ++i)
        s += static_cast<char>(list[i]);
    return s;
}

// Fills the list one Add at a time, so its capacity follows the usual rule: "abcd" ends with room
// for 4 and "abcde" with room for 8. Several tests rely on these starting capacities.
YList<char> CharList(const std::string& letters) {
    YList<char> list;
    for (char c : letters)
        list.Add(c);
    return list;
}

// Joins the names in list order and writes a null slot as "-", so a list holding a, null and c
// reads "a-c".
std::string Names(const ProbeList& list) {
    std::string s;
    for (int32 i = 0; i < list.count; ++i)
        s += list[i] ? list[i]->name : std::string("-");
    return s;
}

// Narrows each character to a char, which suits the plain ASCII texts compared here.
std::string Text(const YString& s) {
    std::string text;
    for (int32 i = 0; i < s.Length(); ++i)
        text += static_cast<char>(s.CharAt(i));
    return text;
}

// An owned string of the given text (a literal would be borrowed).
YString Owned(const char* text) {
    return YString::FromText(text);
}

// Runs the action and passes only if it throws a YException with exactly this message, an empty
// context and code 0. If the action returns normally, ADD_FAILURE records that without ending the
// test, so the caller's checks on the unchanged list still run.
void ExpectIndexOutOfRange(const std::function<void()>& action) {
    try {
        action();
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(Text(e.Message()), "Index out of range.");
        EXPECT_EQ(e.Context().Length(), 0);
        EXPECT_EQ(e.Code(), 0);
    }
}

// --- Capacity ----------------------------------------------------------------

TEST(YListCapacity, RuleIsExactUpToTwoThenPowersOfTwo) {
    const struct {
        int32 n, capacity;
    } cases[] = {{0, 0},
                 {1, 1},
                 {2, 2},
                 {3, 4},
                 {4, 4},
                 {5, 8},
                 {8, 8},
                 {9, 16},
                 {17, 32},
                 {1000, 1024},
                 {1 << 30, 1 << 30}};
    // The table has both sides of each step: 4 items need room for 4, 5 need 8. The largest
    // accepted count is 2 to the power 30, and one more throws rather than overflowing int32 at
    // the next doubling.
    for (const auto& c : cases)
        EXPECT_EQ(YListDetail::CapacityFor(c.n), c.capacity) << c.n;
    EXPECT_THROW(YListDetail::CapacityFor((1 << 30) + 1), YException);
}

TEST(YListCapacity, FollowsTheCountOnAppendAndDelete) {
    YList<int32> list;
    EXPECT_EQ(list.items, nullptr);
    // Entry i is the capacity once i + 1 items are in. The block grows on items 1, 2, 3, 5 and 9
    // and stays put in between.
    const int32 grown[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int32 i = 0; i < 9; ++i) {
        list.Add(i);
        EXPECT_EQ(list.capacity, grown[i]) << "after item " << i + 1;
    }
    // From 9 items down to none, always deleting the last one.
    const int32 shrunk[] = {8, 8, 8, 8, 4, 4, 2, 1, 0};
    for (int32 i = 0; i < 9; ++i) {
        list.Delete(list.count - 1);
        EXPECT_EQ(list.capacity, shrunk[i]) << "at count " << list.count;
    }
    EXPECT_EQ(list.count, 0);
    list.Add(7);  // an emptied list fills again
    EXPECT_EQ(list.capacity, 1);
    EXPECT_EQ(list[0], 7);
}

// Reserve takes the number literally, giving 5 rather than 8. Adding then compares the rule's
// capacity for the new count with the room at hand: items 1 to 4 need at most 4, so the block
// stays. The fifth would still fit in 5 slots, but the rule asks for 8 at that count, so the block
// grows anyway.
TEST(YListCapacity, ReserveGivesExactRoomUntilTheRuleExceedsIt) {
    YList<int32> list;
    list.Reserve(5);
    EXPECT_EQ(list.capacity, 5);
    EXPECT_EQ(list.count, 0);
    int32* block = nullptr;
    for (int32 i = 0; i < 4; ++i) {
        list.Add(i);
        if (i == 0)
            block = list.items;
        EXPECT_EQ(list.capacity, 5);
    }
    EXPECT_EQ(list.items, block);  // no reallocation for items 1 to 4
    list.Add(4);
    EXPECT_EQ(list.capacity, 8);

    list.Reserve(3);  // already larger: nothing changes
    EXPECT_EQ(list.capacity, 8);
    list.SetCount(list.count);  // same count, but fitted back to the rule
    EXPECT_EQ(list.capacity, 8);
    // Room reserved beyond the rule lasts only until something fits the list again: 20 slots for 5
    // items go back to 8.
    list.Reserve(20);
    list.SetCount(list.count);
    EXPECT_EQ(list.capacity, 8);
    EXPECT_EQ(list.count, 5);
}

TEST(YListCapacity, GrowNeverShrinksAndFitFollowsTheRule) {
    YList<int32> list;
    list.Reserve(16);
    // Both calls take the count as already set. For 3 items the rule gives 4: Grow keeps the 16
    // slots because they suffice, while Fit cuts them to 4. With a count of 0, Fit gives up the
    // block altogether and leaves a null pointer.
    list.count = 3;  // owners set the count and then grow or fit
    list.Grow();
    EXPECT_EQ(list.capacity, 16);
    list.Fit();
    EXPECT_EQ(list.capacity, 4);
    list.count = 0;
    list.Fit();
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);
}

// --- Removal -----------------------------------------------------------------

TEST(YListDelete, BadIndexThrowsAndLeavesTheListIntact) {
    // The capacity and the block address are noted first, so the loop shows that the index is
    // checked before anything is shifted or reallocated. Index 4 equals the count and is the first
    // one past the end.
    YList<char> list = CharList("abcd");
    int32 capacity = list.capacity;
    char* block = list.items;
    for (int32 index : {-1, 4, 100, -100}) {
        ExpectIndexOutOfRange([&] { list.Delete(index); });
        EXPECT_EQ(Letters(list), "abcd");
        EXPECT_EQ(list.capacity, capacity);
        EXPECT_EQ(list.items, block);
    }
    YList<char> empty;
    ExpectIndexOutOfRange([&] { empty.Delete(0); });
    EXPECT_EQ(empty.count, 0);

    std::vector<std::string> deleted;
    ProbeList owned;
    owned.Add(new Probe("a", &deleted));
    // In an owning list a rejected index must not delete anything either, so the log stays empty.
    ExpectIndexOutOfRange([&] { owned.Delete(1); });
    EXPECT_EQ(Names(owned), "a");
    EXPECT_TRUE(deleted.empty());
}

TEST(YListDelete, KeepsTheOrderOfTheOthers) {
    const struct {
        int32 index;
        const char* left;
    } cases[] = {{0, "bcd"}, {1, "acd"}, {3, "abc"}};
    for (const auto& c : cases) {
        YList<char> list = CharList("abcd");
        list.Delete(c.index);
        EXPECT_EQ(Letters(list), c.left) << c.index;
    }
}

TEST(YListRemoval, SetCountTruncatesOnly) {
    // A count above the present 5 adds no items and a negative one acts as 0. Shortening also
    // refits the block: going from 5 items to 4 takes the capacity from 8 to 4.
    const struct {
        int32 n;
        const char* left;
        int32 capacity;
    } cases[] = {{9, "abcde", 8}, {5, "abcde", 8}, {4, "abcd", 4}, {1, "a", 1}, {0, "", 0}, {-3, "", 0}};
    for (const auto& c : cases) {
        YList<char> list = CharList("abcde");
        list.SetCount(c.n);
        EXPECT_EQ(Letters(list), c.left) << c.n;
        EXPECT_EQ(list.capacity, c.capacity) << c.n;
    }
}

TEST(YListRemoval, RemoveRangeTakesOnlyAValidRange) {
    // Both ends are inclusive, so 1 to 2 removes "bc" and leaves "ad". A range that is reversed or
    // reaches outside the list is ignored as a whole, not clipped: 0 to 4 on four items removes
    // nothing.
    const struct {
        int32 first, last;
        const char* left;
    } cases[] = {{1, 2, "ad"}, {0, 3, ""}, {3, 3, "abc"}, {2, 1, "abcd"}, {-1, 0, "abcd"}, {0, 4, "abcd"}};
    for (const auto& c : cases) {
        YList<char> list = CharList("abcd");
        list.RemoveRange(c.first, c.last);
        EXPECT_EQ(Letters(list), c.left) << c.first << ".." << c.last;
        EXPECT_EQ(list.capacity, YListDetail::CapacityFor(list.count));
    }
}

// --- Ownership ---------------------------------------------------------------

TEST(YListOwnership, DeleteDeletesUnlessKept) {
    std::vector<std::string> deleted;
    Probe* kept = new Probe("b", &deleted);
    {
        ProbeList list;
        list.Add(new Probe("a", &deleted));
        list.Add(kept);
        list.Add(nullptr);
        list.Add(new Probe("c", &deleted));

        // The slots go from a, b, null, c to a, null, c, so the next Delete(1) hits the null slot.
        // Passing true removes the slot but leaves the object alive, and from here on the test
        // owns it.
        list.Delete(1, true);  // given up to the caller
        EXPECT_TRUE(deleted.empty());
        EXPECT_EQ(Names(list), "a-c");
        list.Delete(1);  // a null slot goes without a delete
        EXPECT_TRUE(deleted.empty());
        list.Delete(0);
        EXPECT_EQ(deleted, std::vector<std::string>{"a"});
        EXPECT_EQ(Names(list), "c");
    }
    // The destructor deletes what is left, exactly once.
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "c"}));
    // The list gave this object up, so its destructor did not touch it and it has to be deleted
    // here.
    delete kept;
}

TEST(YListOwnership, ClearDeletesEachObjectOnceOrKeepsThemAll) {
    std::vector<std::string> deleted;
    Probe* a = new Probe("a", &deleted);
    Probe* b = new Probe("b", &deleted);
    ProbeList list;
    list.Add(a);
    list.Add(nullptr);
    list.Add(b);
    // With true the list forgets its pointers and frees its block without deleting the objects.
    // Only for that reason can a and b be added again below; the plain Clear then deletes them in
    // list order and skips the null.
    list.Clear(true);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);

    list.Add(a);
    list.Add(nullptr);
    list.Add(b);
    list.Clear();
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b"}));
    list.Clear();  // nothing left to delete
    EXPECT_EQ(deleted.size(), 2u);
}

TEST(YListOwnership, AnObjectThatFindsNoRoomIsDeletedNotLeaked) {
    std::vector<std::string> deleted;
    ProbeList list;
    // Sets only the count, with no block behind it, so that the next item exceeds the limit. The
    // exception must come before any slot is written, and the rejected object must be deleted on
    // the way out, since the caller has no pointer left to it.
    list.count = YListDetail::kMaxCount;  // a full list, as far as the rule goes
    EXPECT_THROW(list.Add(new Probe("a", &deleted)), YException);
    EXPECT_THROW(list.Insert(0, new Probe("b", &deleted)), YException);
    EXPECT_EQ(list.count, YListDetail::kMaxCount);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(deleted, (std::vector<std::string>{"a", "b"}));
    // Back to 0 before the scope ends, because the destructor goes by the count and there are no
    // slots behind it.
    list.count = 0;
}

// A tree node whose destructor clears its own child list: deleting one node
// deletes its subtree, through the base class's virtual destructor.
struct Node : YObject {
    explicit Node(int32* alive) : alive(alive) { ++*alive; }
    // The member list is destroyed after this body has run, so a node is counted out before its
    // children are.
    ~Node() override { --*alive; }
    int32* alive;
    YList<Node, YItemType::Owned> children;
};

TEST(YListOwnership, DeletingATreeNodeDeletesItsSubtree) {
    int32 alive = 0;
    YList<YObject, YItemType::Owned> roots;
    Node* root = new Node(&alive);
    root->children.Add(new Node(&alive));
    root->children[0]->children.Add(new Node(&alive));
    root->children.Add(new Node(&alive));
    // The list knows the node only as a YObject. Four nodes are alive: the root, its two children
    // and one grandchild.
    roots.Add(root);
    EXPECT_EQ(alive, 4);
    roots.Delete(0);
    EXPECT_EQ(alive, 0);
}

TEST(YListOwnership, ValueListsRunTheirElementsDestructors) {
    // One reference is held here, and each list slot holding the string adds one. Two adds make 3,
    // Delete(1) makes 2, and cutting the list to the literal makes 1. Two more adds and a one-item
    // RemoveRange make 2, and Clear makes 1 again.
    YString shared = Owned("text");
    {
        YList<YString> list;
        list.Add(YString("literal"));
        list.Add(shared);
        list.Add(shared);
        EXPECT_EQ(shared.ReferenceCount(), 3);
        list.Delete(1);
        EXPECT_EQ(shared.ReferenceCount(), 2);
        list.SetCount(1);  // the dropped string is released too
        EXPECT_EQ(shared.ReferenceCount(), 1);
        list.Add(shared);
        list.Add(shared);
        list.RemoveRange(1, 1);
        EXPECT_EQ(shared.ReferenceCount(), 2);
        list.Clear();
        EXPECT_EQ(shared.ReferenceCount(), 1);
        list.Add(shared);
        list.Add(shared);
    }
    EXPECT_EQ(shared.ReferenceCount(), 1);  // destruction released both

    // Clear(true) is for a caller that has taken the items' bytes over:
    // nothing is released.
    YList<YString> list;
    list.Add(shared);
    // Raw storage aligned for a YString, because the copied bytes are later destroyed as one. The
    // bytes carry the list's reference with them, so the count stays at 2 after Clear(true) and
    // drops to 1 only through the explicit destructor call.
    alignas(YString) unsigned char taken[sizeof(YString)];
    std::memcpy(taken, static_cast<const void*>(list.items), sizeof(YString));
    list.Clear(true);
    EXPECT_EQ(shared.ReferenceCount(), 2);
    reinterpret_cast<YString*>(taken)->~YString();
    EXPECT_EQ(shared.ReferenceCount(), 1);
}

TEST(YItemSlot, ResetDeletesOnlyAnOwnedObjectOnce) {
    std::vector<std::string> deleted;
    Probe plain("plain", &deleted);
    {
        YItemSlot slot;
        // A kind other than kOwned means the value is not the slot's to delete, even if it holds a
        // pointer. The probe here lives on the stack, so deleting it would be an error; Reset only
        // sets the kind back to 0.
        slot.kind = 1;
        slot.value = reinterpret_cast<intptr_t>(&plain);
        slot.Reset();
        EXPECT_EQ(slot.kind, 0);
        EXPECT_TRUE(deleted.empty());

        slot.kind = YItemSlot::kOwned;
        slot.value = reinterpret_cast<intptr_t>(new Probe("owned", &deleted));
        slot.Reset();
        EXPECT_EQ(deleted, std::vector<std::string>{"owned"});
        EXPECT_EQ(slot.kind, 0);
        // The first Reset left the kind at 0, so a second one finds nothing to delete.
        slot.Reset();
        EXPECT_EQ(deleted.size(), 1u);

        // Left in the slot on purpose: leaving the scope has to delete it without a Reset.
        slot.kind = YItemSlot::kOwned;
        slot.value = reinterpret_cast<intptr_t>(new Probe("at end", &deleted));
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"owned", "at end"}));
}

// --- Insertion and moves -----------------------------------------------------

TEST(YListInsert, ClampsTheIndexAndReturnsTheOneUsed) {
    // Unlike Delete, Insert does not throw on a bad index but clamps it to the range 0 to count,
    // where count means appending. Index 13 on "abc" becomes 3, and the caller learns the real
    // position from the return value.
    const struct {
        const char* start;
        int32 index;
        int32 used;
        const char* result;
    } cases[] = {{"abc", 1, 1, "axbc"}, {"abc", -5, 0, "xabc"}, {"abc", 13, 3, "abcx"}, {"abc", 3, 3, "abcx"},
                 {"abc", 0, 0, "xabc"}, {"", 7, 0, "x"},        {"", -1, 0, "x"}};
    for (const auto& c : cases) {
        YList<char> list = CharList(c.start);
        EXPECT_EQ(list.Insert(c.index, 'x'), c.used) << c.start << " " << c.index;
        EXPECT_EQ(Letters(list), c.result);
        EXPECT_EQ(list.capacity, YListDetail::CapacityFor(list.count));
    }
}

TEST(YListMove, ClampsBothIndexesAndShiftsTheItemsBetween) {
    // The second index is the item's final position, counted after it has been taken out: moving 0
    // to 2 in "abcd" gives "bcad". Both are clamped to the existing items, so -4 to 99 acts as 0
    // to 3. Only items between the two shift, within the same block.
    const struct {
        int32 from, to;
        const char* result;
    } cases[] = {{0, 2, "bcad"},   {3, 1, "adbc"},   {1, 1, "abcd"},
                 {-4, 99, "bcda"}, {99, -1, "dabc"}, {0, 3, "bcda"}};
    for (const auto& c : cases) {
        YList<char> list = CharList("abcd");
        int32 capacity = list.capacity;
        char* block = list.items;
        list.Move(c.from, c.to);
        EXPECT_EQ(Letters(list), c.result) << c.from << "->" << c.to;
        EXPECT_EQ(list.capacity, capacity);
        EXPECT_EQ(list.items, block);
    }
    YList<char> empty;
    empty.Move(0, 0);  // nothing to move
    EXPECT_EQ(empty.count, 0);
}

TEST(YListMove, MovesStringsWithoutTouchingTheirCounts) {
    YString a = Owned("a"), b = Owned("b"), c = Owned("c");
    YList<YString> list;
    list.Add(a);
    list.Add(b);
    list.Add(c);
    // The move turns a, b, c into b, c, a and the insert makes it b, a, c, a. That leaves a with 3
    // references, one here and two in the list, and b with 2; a move that copied without releasing
    // would show up as a higher number.
    list.Move(0, 2);
    list.Insert(1, a);
    EXPECT_EQ(list[0].CharAt(0), 'b');
    EXPECT_EQ(list[1].CharAt(0), 'a');
    EXPECT_EQ(list[2].CharAt(0), 'c');
    EXPECT_EQ(list[3].CharAt(0), 'a');
    EXPECT_EQ(a.ReferenceCount(), 3);
    EXPECT_EQ(b.ReferenceCount(), 2);
}

TEST(YListAdd, AddCopiesAppendsEqualValues) {
    struct Size {
        double size;
        int32 minimum;
    };
    YList<Size> list;
    list.Add({5.0, 2});
    list.Add({6.0, 2});
    list.AddCopies(3, {100.0, 1});
    EXPECT_EQ(list.count, 5);
    EXPECT_EQ(list.capacity, 8);
    EXPECT_EQ(list[1].size, 6.0);
    for (int32 i = 2; i < 5; ++i) {
        EXPECT_EQ(list[i].size, 100.0);
        EXPECT_EQ(list[i].minimum, 1);
    }
    // A number of copies of 0 or below adds nothing.
    list.AddCopies(0, {1.0, 1});
    list.AddCopies(-2, {1.0, 1});
    EXPECT_EQ(list.count, 5);
}

TEST(YListAdd, AValueFromTheListItselfSurvivesGrowth) {
    // Each of these adds grows the block, which moves the item being copied.
    YList<YString> strings;
    // The capacity goes 1, 2, 4, 8 over these four calls, so the item passed in sits in a block
    // that is being replaced. The list has to secure the value before it lets the old block go.
    // All five slots share one body, hence the count of 5 at the end.
    strings.Add(Owned("first"));
    strings.Add(strings[0]);
    strings.Insert(0, strings[1]);
    strings.AddCopies(2, strings[2]);
    ASSERT_EQ(strings.count, 5);
    for (int32 i = 0; i < 5; ++i)
        EXPECT_EQ(strings[i].CharAt(0), 'f') << i;
    EXPECT_EQ(strings[0].ReferenceCount(), 5);

    YList<char> letters = CharList("ab");
    // The value must be taken before the shift: afterwards slot 1 holds the old 'a', and reading
    // it then would give "aab" instead of "bab".
    letters.Insert(0, letters[1]);  // the item moves up while it is inserted
    EXPECT_EQ(Letters(letters), "bab");
}

// --- Transfers and copies ----------------------------------------------------

TEST(YListMoveAllTo, AnEmptyTargetTakesTheBlock) {
    std::vector<std::string> deleted;
    ProbeList source, target;
    source.Add(new Probe("a", &deleted));
    source.Add(new Probe("b", &deleted));
    source.Add(new Probe("c", &deleted));
    Probe** block = source.items;
    target.Reserve(6);  // a block the target had; it must not leak
    // The pointers are not copied one by one: the target takes over the source's block along with
    // its capacity of 4, in place of the 6 it had reserved. The source ends empty, so each object
    // still has a single owner.
    source.MoveAllTo(target);
    EXPECT_EQ(target.items, block);
    EXPECT_EQ(target.capacity, 4);
    EXPECT_EQ(Names(target), "abc");
    EXPECT_EQ(source.capacity, 0);
    EXPECT_EQ(source.items, nullptr);
    EXPECT_EQ(source.count, 0);
    EXPECT_TRUE(deleted.empty());
}

TEST(YListMoveAllTo, AppendsAfterTheTargetsItems) {
    std::vector<std::string> deleted;
    ProbeList source, target;
    target.Add(new Probe("x", &deleted));
    target.Add(new Probe("y", &deleted));
    for (const char* name : {"a", "b", "c"})
        source.Add(new Probe(name, &deleted));
    // A target with items keeps them and receives the others behind them: 2 and 3 make 5 items,
    // for which the rule gives room for 8.
    source.MoveAllTo(target);
    EXPECT_EQ(Names(target), "xyabc");
    EXPECT_EQ(target.capacity, 8);
    EXPECT_EQ(source.count, 0);
    EXPECT_EQ(source.items, nullptr);
    EXPECT_TRUE(deleted.empty());

    target.MoveAllTo(target);  // onto itself: nothing changes
    EXPECT_EQ(Names(target), "xyabc");
    target.Clear();
    EXPECT_EQ(deleted.size(), 5u);
}

TEST(YListCopy, OwningListsCopyDeeply) {
    std::vector<std::string> deleted;
    ProbeList original;
    for (const char* name : {"a", "b", "c"})
        original.Add(new Probe(name, &deleted));
    {
        ProbeList copy(original);
        EXPECT_EQ(Names(copy), "abc");
        EXPECT_EQ(copy.capacity, 4);
        // Equal names with different addresses show that each object was duplicated. Shared
        // pointers would be deleted twice, once by each list.
        for (int32 i = 0; i < 3; ++i)
            EXPECT_NE(copy[i], original[i]);
    }
    EXPECT_EQ(deleted.size(), 3u);  // the copies went, the originals stay
    EXPECT_EQ(Names(original), "abc");

    ProbeList appended;
    appended.Add(new Probe("z", &deleted));
    appended.Append(original);
    EXPECT_EQ(Names(appended), "zabc");
    EXPECT_NE(appended[1], original[0]);
    // The number of items to copy has to be fixed before the list grows, or the loop would chase
    // its own end: 4 items become 8.
    appended.Append(appended);  // copies of the items it had before
    EXPECT_EQ(Names(appended), "zabczabc");
    EXPECT_NE(appended[4], appended[0]);

    ProbeList assigned;
    assigned.Add(new Probe("old", &deleted));
    // Empties the log of the first copy's deletions, so that it shows only what Assign deletes.
    deleted.clear();
    assigned.Assign(original);
    EXPECT_EQ(deleted, std::vector<std::string>{"old"});
    EXPECT_EQ(Names(assigned), "abc");
    assigned.Assign(assigned);  // onto itself: nothing is lost
    EXPECT_EQ(Names(assigned), "abc");
    EXPECT_EQ(deleted.size(), 1u);
}

TEST(YListCopy, NullSlotsCopyAsNull) {
    std::vector<std::string> deleted;
    ProbeList original;
    original.Add(new Probe("a", &deleted));
    original.Add(nullptr);
    ProbeList copy(original);
    EXPECT_EQ(Names(copy), "a-");
    copy.Append(original);
    EXPECT_EQ(Names(copy), "a-a-");
}

TEST(YListCopy, StringListsShareTheBodies) {
    YString text = Owned("shared");
    YList<YString> original;
    original.Add(text);
    original.Add(YString("literal"));
    {
        YList<YString> copy(original);
        EXPECT_EQ(text.ReferenceCount(), 3);
        EXPECT_TRUE(copy[1].IsBorrowed());
        YList<YString> other;
        other.Add(text);
        EXPECT_EQ(text.ReferenceCount(), 4);
        // The count ends where it began: the old slot's reference goes, 4 to 3, and the one shared
        // from the original comes in, 3 to 4.
        other = original;  // releases what it held, then shares the new ones
        EXPECT_EQ(text.ReferenceCount(), 4);
        EXPECT_EQ(other.count, 2);
    }
    EXPECT_EQ(text.ReferenceCount(), 2);

    // Copying an empty list allocates no block.
    YList<YString> empty, emptyCopy(empty);
    EXPECT_EQ(emptyCopy.items, nullptr);
    EXPECT_EQ(emptyCopy.capacity, 0);
}

// An element whose copy fails on demand.
struct Fragile : YObject {
    explicit Fragile(int32* copiesLeft, int32* alive) : copiesLeft(copiesLeft), alive(alive) { ++*alive; }
    Fragile(const Fragile& other) : YObject(), copiesLeft(other.copiesLeft), alive(other.alive) {
        // All copies draw on one shared budget, so a test can choose which copy fails. The throw
        // comes before the object is counted, because no destructor runs for an object whose
        // constructor threw, and alive would otherwise stay one too high.
        if (--*copiesLeft < 0)
            throw YException(YString(), YString("copy failed"), 0);
        ++*alive;
    }
    ~Fragile() override { --*alive; }
    int32* copiesLeft;
    int32* alive;
};

using FragileList = YList<Fragile, YItemType::Owned>;

TEST(YListCopy, AFailedCopyLeavesTheTargetAsItWas) {
    // A budget of 0 is enough while the lists are filled, since an owning list stores the pointer
    // it is given and copies nothing.
    int32 copiesLeft = 0, alive = 0;
    FragileList original;
    for (int32 i = 0; i < 4; ++i)
        original.Add(new Fragile(&copiesLeft, &alive));

    FragileList target;
    target.Add(new Fragile(&copiesLeft, &alive));
    Fragile* first = target[0];
    // With a budget of 2 the third of four copies throws, and the two finished ones must be
    // deleted again.
    copiesLeft = 2;
    EXPECT_THROW(target.Append(original), YException);
    EXPECT_EQ(target.count, 1);
    EXPECT_EQ(target[0], first);
    // Here the last copy fails. Assign may therefore delete the target's old items only once all
    // new ones exist, or the first item would be gone by now.
    copiesLeft = 3;
    EXPECT_THROW(target.Assign(original), YException);
    EXPECT_EQ(target.count, 1);
    EXPECT_EQ(target[0], first);
    // The list under construction fails on its second element and has to delete the first copy
    // itself. The 5 objects left are the four originals and the target's one.
    copiesLeft = 1;
    EXPECT_THROW(FragileList copy(original), YException);
    EXPECT_EQ(alive, 5);  // no copy outlived a failure
}

// Trivially copyable types and strings may be stored by value; others must
// opt in (or be stored by pointer).
static_assert(YIsRelocatable<int32>::value, "");
static_assert(YIsRelocatable<YString>::value, "");
static_assert(!YIsRelocatable<std::string>::value, "");
// An owning list's slot is a pointer, so the element type itself need not be relocatable.
static_assert(std::is_same<YList<std::string, YItemType::Owned>::Slot, std::string*>::value, "");

}  // namespace
