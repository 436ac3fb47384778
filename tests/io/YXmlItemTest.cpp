/*
 * Exercises the item tree in memory: sorted attributes, linked children, lookup caches, iterators
 * that remove while they walk, prefix handling, deep copies and very deep trees. The tests build a
 * tree in code or parse a short document, change it, then compare name lists and often check the
 * links of the whole tree with the helpers at the top. Many expected failures go through a helper
 * that returns the exception's message, so the exact wording is tested too. Raw child pointers are
 * valid only while the child stays alive in its tree, and a detached child belongs to the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/YXmlItem.h"
#include "tests/io/YXmlTestUtil.h"

namespace {

std::vector<std::string> AttributeNames(const YXmlItem& item) {
    std::vector<std::string> names;
    for (int32 i = 0; i < item.AttributeCount(); ++i)
        names.push_back(U8(item.Attribute(i)->name));
    return names;
}

std::vector<std::string> ChildNames(const YXmlItem& item) {
    std::vector<std::string> names;
    for (int32 i = 0; i < item.ChildCount(); ++i)
        names.push_back(U8(item.Child(i)->Name()));
    return names;
}

// The sibling links of every item below match the children lists, and each
// child names its parent.
void ExpectConsistentLinks(const YXmlItem& item) {
    for (int32 i = 0; i < item.ChildCount(); ++i) {
        const YXmlItem* child = item.Child(i);
        EXPECT_EQ(child->Parent(), &item);
        // Neighbours are compared by address, with null expected at both ends: for children a, b,
        // c the links of a are null and b, those of c are b and null.
        EXPECT_EQ(child->PreviousSibling(), i > 0 ? item.Child(i - 1) : nullptr);
        EXPECT_EQ(child->NextSibling(), i + 1 < item.ChildCount() ? item.Child(i + 1) : nullptr);
        // This recurses once per nesting level, so the helper suits only shallow trees; the deep
        // tree test walks down with a loop instead.
        ExpectConsistentLinks(*child);
    }
}

// Runs f and returns the message of the YException it must throw. If nothing is thrown, the test
// is marked as failed and goes on with an empty string, so the caller's comparison fails as well.
std::string ExpectThrows(const std::function<void()>& f) {
    try {
        f();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 0);
        return U8(e.Message());
    }
    ADD_FAILURE() << "no exception";
    return std::string();
}

TEST(YXmlItemTest, AttributesAreSortedAndFoundWithoutCaseOrAccents) {
    YXmlItem item;
    item.SetAttribute("b", "1");
    item.SetAttribute("_a", "2");
    item.SetAttribute("A", "3");
    item.SetAttribute(S("Über"), "4");
    item.SetAttribute("9", "5");
    // Digits sort first, then the underscore, then letters without regard to case or accents. A
    // therefore precedes b although it was added later, and Über follows b as if it were spelled
    // uber.
    EXPECT_EQ(AttributeNames(item), (std::vector<std::string>{"9", "_a", "A", "b", "Über"}));
    EXPECT_EQ(U8(item.GetAttribute("uber", "none")), "4");
    // The underscore counts as part of a name, so this finds A with value 3 and not _a with value
    // 2.
    EXPECT_EQ(U8(item.GetAttribute("a", "none")), "3");
    EXPECT_EQ(U8(item.GetAttribute("c", "none")), "none");

    // An existing attribute keeps its stored name.
    item.SetAttribute("width", "1");
    item.SetAttribute("Width", "3");
    EXPECT_EQ(U8(item.GetAttribute("WIDTH", "")), "3");
    // Five names plus width make six; the second write changed the value only.
    EXPECT_EQ(item.AttributeCount(), 6);
    EXPECT_EQ(AttributeNames(item).back(), "width");
}

TEST(YXmlItemTest, EveryAttributeIsFoundAmongManyByTheBinarySearch) {
    YXmlItem item;
    for (int32 n = 0; n < 40; ++n) {
        // Names go in from k39 down to k00, so each new one belongs in front of all earlier ones.
        // After each insertion all names so far are looked up in the other case: at n = 2 the item
        // holds k37, k38 and k39, and K37 must give 37.
        item.SetAttribute(YString::Printf("k%02d", 39 - n), YString::Printf("%d", 39 - n));
        for (int32 k = 39 - n; k < 40; ++k)
            EXPECT_EQ(item.GetIntAttribute(YString::Printf("K%02d", k), -1), k) << n;
        // This name sorts after all stored ones, so the search has to end at the upper edge
        // without a hit.
        EXPECT_FALSE(item.HasAttribute("k40"));
    }
}

TEST(YXmlItemTest, IntAttributesAndRequiredLookups) {
    YXmlItem item;
    EXPECT_EQ(item.GetIntAttribute("size", -5), -5);
    item.SetAttribute("size", "12");
    EXPECT_EQ(item.GetIntAttribute("SIZE", -5), 12);
    item.SetAttribute("big", "4294967297");
    // 4294967297 is 2^32 + 1; only the low 32 bits survive in the result, which leaves 1.
    EXPECT_EQ(item.GetIntAttribute("big", 0), 1);

    EXPECT_EQ(ExpectThrows([&] { item.GetRequiredAttribute("missing"); }),
              "Could not find required attribute (missing).");
    EXPECT_EQ(ExpectThrows([&] { item.GetRequiredSubItem("child"); }), "Could not find required subitem (child).");
    EXPECT_EQ(U8(item.GetRequiredAttribute("Size")), "12");
}

TEST(YXmlItemTest, LenientIntegersReadBadTextAsZero) {
    const struct {
        const char* text;
        int64 value;
    } cases[] = {{"42", 42}, {"-7", -7}, {"", 0}, {"abc", 0}, {"99999999999999999999", 0}};
    // The last text lies beyond the int64 range, which ends near 9.2e18. It reads as 0 like
    // malformed text, not as the nearest limit.
    for (const auto& c : cases)
        EXPECT_EQ(c.value, YLenientInteger(S(c.text))) << c.text;
}

TEST(YXmlItemTest, CachesFollowTheLastLookupAndForgetRemovedEntries) {
    YXmlItem item;
    EXPECT_EQ(ExpectThrows([&] { item.GetCachedSubItem(); }),
              "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    item.SetAttribute("a", "1");
    // A lookup that fails leaves nothing in the cache, so the value of a can't be handed out by
    // mistake for b.
    EXPECT_FALSE(item.HasAttribute("b"));
    EXPECT_EQ(ExpectThrows([&] { item.GetCachedAttribute(); }),
              "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    ASSERT_TRUE(item.HasAttribute("A"));
    EXPECT_EQ(U8(item.GetCachedAttribute()), "1");

    YXmlItem* child = item.AddSubItem("c");
    ASSERT_TRUE(item.HasSubItem("C"));
    EXPECT_EQ(item.GetCachedSubItem(), child);

    // Removing what a cache points at empties that cache.
    item.RemoveAttribute("a");
    EXPECT_THROW(item.GetCachedAttribute(), YException);
    item.RemoveSubItems("c");
    EXPECT_THROW(item.GetCachedSubItem(), YException);

    item.SetAttribute("x", "1");
    item.SetAttribute("y", "2");
    ASSERT_TRUE(item.HasAttribute("y"));
    item.RemoveAttributes("x");
    // The cache follows the attribute, not its position: with x gone, y moves from index 1 to 0
    // and is still the cached one.
    EXPECT_EQ(U8(item.GetCachedAttribute()), "2");
    item.RemoveAttributes("Y");
    EXPECT_THROW(item.GetCachedAttribute(), YException);

    YXmlItem* d = item.AddSubItem("d");
    ASSERT_TRUE(item.HasSubItem("d"));
    EXPECT_EQ(item.GetCachedSubItem(), d);
    YXmlItemIterator it(item, "d");
    ASSERT_EQ(it.Next(), d);
    // A removal through an iterator has to empty the parent's cache as well, or the cache would
    // still name a child that has left the tree.
    it.RemoveCurrent();
    EXPECT_THROW(item.GetCachedSubItem(), YException);
}

TEST(YXmlItemTest, ChildrenLookupsCountsAndCollections) {
    YXmlItem root;
    root.SetName("root");
    YXmlItem* a = root.AddSubItem("a");
    YXmlItem* x = root.AddSubItem("x");
    YXmlItem* a2 = root.AddSubItem("A");
    YXmlItem* deep = x->AddSubItem("a");
    YXmlItem* deeper = a->AddSubItem("a");
    EXPECT_EQ(a->Depth(), 1);
    EXPECT_EQ(deeper->Depth(), 2);
    EXPECT_EQ(root.FindSubItem("A"), a);
    EXPECT_EQ(root.CountSubItems("a"), 2);
    EXPECT_EQ(root.GetOrAddSubItem("x"), x);
    // The children are a, x and A: asking for x returned the existing child and added none.
    EXPECT_EQ(root.ChildCount(), 3);

    YXmlItem::ItemPointers direct;
    root.CollectSubItems("a", direct);
    // Only direct children are collected; deep and deeper match by name but lie one level further
    // down.
    ASSERT_EQ(direct.count, 2);
    EXPECT_EQ(direct[0], a);
    EXPECT_EQ(direct[1], a2);

    // A matching child comes before its matching descendants; a match below
    // a non-matching child is found.
    YXmlItem::ItemPointers all;
    root.CollectSubItemsRecursive("a", all);
    ASSERT_EQ(all.count, 4);
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], deeper);
    EXPECT_EQ(all[2], deep);
    EXPECT_EQ(all[3], a2);

    x->SetAttribute("id", S("Élan"));
    a2->SetAttribute("id", "other");
    EXPECT_EQ(root.FindSubItemByAttribute("X", "ID", "elan"), x);
    // Name and attribute must match on the same child: the id Élan sits on x, so a search among
    // the children named a finds nothing.
    EXPECT_EQ(root.FindSubItemByAttribute("a", "id", "elan"), nullptr);
    YXmlItem* added = root.GetOrAddSubItemByAttribute("a", "id", "new");
    EXPECT_EQ(root.ChildCount(), 4);
    EXPECT_EQ(U8(added->GetAttribute("id", "")), "new");
    // Attribute values are compared without case too, so NEW finds the child just added instead of
    // creating a fifth one.
    EXPECT_EQ(root.GetOrAddSubItemByAttribute("a", "id", "NEW"), added);

    root.RemoveSubItems("a");
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"x"}));
    ExpectConsistentLinks(root);
}

TEST(YXmlItemTest, LoadedChildrenAreLinkedInListsSizedByTheGrowthRule) {
    // Each pair is a child count and the list capacity expected after loading: the smallest power
    // of two that holds the children, so 5 gives 8 and 9 gives 16. An element without children
    // keeps capacity 0.
    const struct { int children; int capacity; } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {9, 16}};
    std::string doc = "<r>";
    for (const auto& c : cases) {
        doc += "<p>";
        for (int i = 0; i < c.children; ++i)
            doc += "<c i=\"" + std::to_string(i) + "\"><leaf/></c>";
        doc += "</p>";
    }
    YXmlItem root;
    ASSERT_TRUE(LoadBytes(root, doc + "</r>"));
    ASSERT_EQ(root.ChildCount(), 6);
    for (int32 k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const YXmlItem* p = root.Child(k);
        EXPECT_EQ(p->Depth(), 1);
        ASSERT_EQ(p->ChildCount(), cases[k].children);
        EXPECT_EQ(p->Children().capacity, cases[k].capacity);
        for (int32 i = 0; i < p->ChildCount(); ++i) {
            EXPECT_EQ(U8(p->Child(i)->GetAttribute("i", "")), std::to_string(i));
            // Depth counts from 0 at the loaded root: p is 1, c is 2 and leaf is 3.
            EXPECT_EQ(p->Child(i)->Child(0)->Depth(), 3);
        }
    }
    ExpectConsistentLinks(root);
    // What is added later links after what was read.
    root.Child(4)->AddSubItem("late");
    ExpectConsistentLinks(root);

    // A document that breaks off keeps every element read so far, linked.
    for (const char* broken : {"<r><a><b/><c/></a><d><e/>", "<r><a><b/><c/></a><d><e/></x>"}) {
        SCOPED_TRACE(broken);
        YXmlItem partial;
        // The first text ends while d and r are still open, the second closes d with the wrong
        // name. Both fail only after e has been read, so e must be there below d.
        EXPECT_THROW(LoadBytes(partial, broken), YException);
        EXPECT_EQ(ChildNames(partial), (std::vector<std::string>{"a", "d"}));
        EXPECT_EQ(ChildNames(*partial.Child(0)), (std::vector<std::string>{"b", "c"}));
        EXPECT_EQ(ChildNames(*partial.Child(1)), (std::vector<std::string>{"e"}));
        ExpectConsistentLinks(partial);
    }
}

// A loaded element and each of its attributes belong to whoever holds them
// now: any of them goes in any order, and what stays is intact.
TEST(YXmlItemTest, LoadedItemsAndAttributesGoInAnyOrder) {
    const std::string doc = "<r top=\"1\"><a x=\"1\" y=\"2\" z=\"3\"><b u=\"4\" v=\"5\"/></a><c w=\"6\"/></r>";
    YXmlItem root;
    ASSERT_TRUE(LoadBytes(root, doc));
    // Detaching hands ownership to the caller, hence the unique_ptr; root no longer frees this
    // child.
    std::unique_ptr<YXmlItem> a(root.DetachSubItem(0));
    root.RemoveAttribute("top");
    // The attribute read from the document is gone by now, so this creates a new one on an item
    // that was itself loaded.
    root.SetAttribute("top", "7");
    a->RemoveAttribute("y");
    std::unique_ptr<YXmlItem> b(a->DetachSubItem(0));
    // b was detached from a just before, so destroying a must leave b and its attributes intact.
    a.reset();
    EXPECT_EQ(U8(b->GetAttribute("v", "")), "5");
    b->RemoveAttribute("u");
    b->SetAttribute("t", "8");
    EXPECT_EQ(AttributeNames(*b), (std::vector<std::string>{"t", "v"}));
    YXmlItem copy;
    // With a detached, the first child of root is c. The copy has to keep its own attributes,
    // because the source is deleted right after.
    copy.Assign(*root.Child(0));
    root.DeleteSubItem(0);
    EXPECT_EQ(U8(copy.GetAttribute("w", "")), "6");
    EXPECT_EQ(U8(root.GetAttribute("top", "")), "7");
    // Reloading into an item that holds read attributes replaces them.
    ASSERT_TRUE(LoadBytes(copy, doc));
    EXPECT_EQ(AttributeNames(*copy.Child(0)), (std::vector<std::string>{"x", "y", "z"}));
}

TEST(YXmlItemTest, NameIteratorRemovesTheCurrentChildAndGoesOn) {
    YXmlItem root;
    for (const char* name : {"p", "q", "p", "p"})
        root.AddSubItem(name);
    YXmlItem* last = root.Child(3);
    YXmlItemIterator it(root, "p");
    // Construction does not select a child; one is current only after Next has returned it.
    EXPECT_THROW(it.Current(), YException);
    EXPECT_EQ(it.Next(), root.Child(0));
    EXPECT_EQ(it.Next(), root.Child(2));
    it.RemoveCurrent();
    EXPECT_EQ(ExpectThrows([&] { it.Current(); }), "XML item iterator has not been initialized.");
    // The removal at index 2 moved the last p from index 3 into its place. The iterator must look
    // at that index again, since stepping on to 3 would miss it.
    EXPECT_EQ(it.Next(), last);
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_THROW(it.RemoveCurrent(), YException);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"p", "q", "p"}));
    ExpectConsistentLinks(root);

    // An empty prefix matches every name, so this walk visits p, q and p.
    YXmlItemPrefixIterator prefix(root, "");
    EXPECT_EQ(ExpectThrows([&] { prefix.Current(); }), "XML item prefix iterator has not been initialized.");
    int32 n = 0;
    while (prefix.Next())
        ++n;
    EXPECT_EQ(n, 3);
}

TEST(YXmlItemTest, IteratorsStartOverOnInit) {
    YXmlItem first, second;
    for (const char* name : {"p", "p", "q"})
        first.AddSubItem(name);
    for (const char* name : {"ab", "x", "P", "ac"})
        second.AddSubItem(name);

    // Mid-walk, just after a removal: Init forgets the position, the current
    // child and the pending removal.
    YXmlItemIterator it(first, "p");
    it.Next();
    it.RemoveCurrent();
    it.Init(second, "p");
    EXPECT_EQ(ExpectThrows([&] { it.Current(); }), "XML item iterator has not been initialized.");
    // Names match without case, so p finds the P at index 2.
    EXPECT_EQ(it.Next(), second.Child(2));
    EXPECT_EQ(it.Next(), nullptr);
    it.Init(first, "Q");
    // The removed p was the first child, which leaves p and q in this item and puts q at index 1.
    EXPECT_EQ(it.Next(), first.Child(1));

    YXmlItemPrefixIterator prefix(second, "a");
    EXPECT_EQ(prefix.Next(), second.Child(0));
    EXPECT_EQ(prefix.Next(), second.Child(3));
    prefix.Init(second, "x");
    EXPECT_EQ(ExpectThrows([&] { prefix.Current(); }), "XML item prefix iterator has not been initialized.");
    EXPECT_EQ(prefix.Next(), second.Child(1));
    EXPECT_EQ(prefix.Next(), nullptr);
}

TEST(YXmlItemTest, TreeIteratorWalksInPreOrder) {
    YXmlItem root;
    root.SetName("root");
    YXmlItem* a = root.AddSubItem("A");
    a->AddSubItem("A1");
    // A2 has an attribute but no children, and must still be visited exactly once.
    a->AddSubItem("A2")->SetAttribute("k", "v");
    root.AddSubItem("B");
    YXmlTreeIterator it(root);
    // The root is current as soon as the iterator exists and Next never returns it, so its name is
    // recorded before the loop.
    std::vector<std::string> seen{U8(it.Current()->Name())};
    while (YXmlItem* item = it.Next())
        seen.push_back(U8(item->Name()));
    EXPECT_EQ(seen, (std::vector<std::string>{"root", "A", "A1", "A2", "B"}));
    EXPECT_EQ(ExpectThrows([&] { it.Current(); }), "XML item iterator has not been initialized.");
}

// Walks root, removing every item whose name is in drop; the names visited.
std::vector<std::string> WalkRemoving(YXmlItem& root, const std::vector<std::string>& drop) {
    YXmlTreeIterator it(root);
    std::vector<std::string> seen;
    for (YXmlItem* item = it.Current(); item; item = it.Next()) {
        // The name is copied before any removal, because the item must not be touched once
        // RemoveCurrent has run.
        const std::string name = U8(item->Name());
        seen.push_back(name);
        for (const std::string& d : drop)
            if (d == name) {
                it.RemoveCurrent();
                // Nothing is current after a removal, so a second RemoveCurrent for the same item
                // would throw if drop held its name twice.
                break;
            }
    }
    return seen;
}

TEST(YXmlItemTest, TreeIteratorRemovesTheCurrentItemAndGoesOnWithItsSuccessor) {
    YXmlItem root;
    root.SetName("presets");
    YXmlItem* folder = root.AddSubItem("folder");
    folder->SetAttribute("name", "f");
    for (int i = 0; i < 3; ++i) {
        YXmlItem* p = folder->AddSubItem("preset");
        p->SetAttribute("name", std::to_string(i).c_str());
        p->AddSubItem("state")->SetAttribute("v", "1");
    }
    // Two more presets one level up test removal directly below the root, after the walk has
    // climbed out of the emptied folder.
    root.AddSubItem("preset")->SetAttribute("name", "3");
    root.AddSubItem("preset")->SetAttribute("name", "4");
    root.AddSubItem("tail");
    // Each preset is seen once, and what lay inside a removed one is not walked.
    EXPECT_EQ(WalkRemoving(root, {"preset"}), (std::vector<std::string>{"presets", "folder", "preset", "preset",
                                                                          "preset", "preset", "preset", "tail"}));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"folder", "tail"}));
    EXPECT_EQ(folder->ChildCount(), 0);
    ExpectConsistentLinks(root);
}

TEST(YXmlItemTest, TreeIteratorRemovalOfABareItemDoesNotReturnToItsParent) {
    YXmlItem root;
    root.SetName("root");
    YXmlItem* a = root.AddSubItem("A");
    a->AddSubItem("x");
    a->AddSubItem("y");
    // The order x, y, x puts a removal at both ends of the list: after the first the walk goes on
    // with y, after the second it climbs to B without visiting A again.
    a->AddSubItem("x");
    root.AddSubItem("B");
    // "x" has neither attributes nor children, so it opened no level.
    EXPECT_EQ(WalkRemoving(root, {"x"}), (std::vector<std::string>{"root", "A", "x", "y", "x", "B"}));
    EXPECT_EQ(ChildNames(*a), (std::vector<std::string>{"y"}));
    ExpectConsistentLinks(root);
    // The last child of the last level: the walk simply ends.
    EXPECT_EQ(WalkRemoving(root, {"B"}), (std::vector<std::string>{"root", "A", "y", "B"}));
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"A"}));
}

TEST(YXmlItemTest, TreeIteratorRemovingTheRootEmptiesTheTreeAndEndsTheWalk) {
    YXmlItem root;
    root.SetName("root");
    root.SetAttribute("k", "v");
    root.AddSubItem("A")->AddSubItem("A1");
    root.AddSubItem("B");
    YXmlTreeIterator it(root);
    // This root belongs to the test and has no parent to be taken from, so removing it clears its
    // contents and leaves the item itself usable.
    it.RemoveCurrent();
    EXPECT_EQ(root.ChildCount(), 0);
    EXPECT_EQ(root.AttributeCount(), 0);
    EXPECT_EQ(it.Next(), nullptr);
    // Nothing is current after a removal.
    EXPECT_EQ(ExpectThrows([&] { it.RemoveCurrent(); }), "XML item iterator has not been initialized.");

    // A walk over a subtree removes its root from the parent.
    YXmlItem doc;
    YXmlItem* sub = doc.AddSubItem("sub");
    sub->AddSubItem("inner");
    doc.AddSubItem("next");
    YXmlTreeIterator walk(*sub);
    walk.RemoveCurrent();
    // The walk is bounded by the item it was given, so the sibling called next is not visited
    // after sub is gone.
    EXPECT_EQ(walk.Next(), nullptr);
    EXPECT_EQ(ChildNames(doc), (std::vector<std::string>{"next"}));
    ExpectConsistentLinks(doc);
}

TEST(YXmlItemTest, StripPrefixLetsPrefixedEntriesReplaceTheirNamesakes) {
    YXmlItem item;
    item.SetAttribute("main.gain", "2");
    // The plain gain is set after main.gain, so the prefixed value does not win merely by being
    // written last.
    item.SetAttribute("gain", "1");
    item.SetAttribute("Main.Pan", "left");
    item.SetAttribute("other", "x");
    item.AddSubItem("env")->SetText("old");
    item.AddSubItem("main.env")->SetText("new");
    item.AddSubItem("keep");
    item.StripPrefix("main.");
    // Main.Pan matches the prefix without case, and the rest keeps its spelling. Four attributes
    // become three because main.gain takes the place of gain.
    EXPECT_EQ(AttributeNames(item), (std::vector<std::string>{"gain", "other", "Pan"}));
    EXPECT_EQ(U8(item.GetAttribute("gain", "")), "2");
    EXPECT_EQ(ChildNames(item), (std::vector<std::string>{"env", "keep"}));
    EXPECT_EQ(U8(item.Child(0)->Text()), "new");
    ExpectConsistentLinks(item);
}

TEST(YXmlItemTest, ExtractPrefixedCopiesPrefixedEntriesIntoANewChildOnce) {
    YXmlItem item;
    item.SetName("gen");
    item.SetAttribute("osc.shape", "saw");
    item.SetAttribute("level", "1");
    YXmlItem* env = item.AddSubItem("osc.env");
    env->SetAttribute("attack", "5");
    env->AddSubItem("point");
    // In the new child osc.shape becomes shape and osc.env becomes env. With false as the last
    // argument, level is left out because it lacks the prefix.
    item.ExtractPrefixed("osc.", "osc", false);
    ASSERT_EQ(item.ChildCount(), 2);
    YXmlItem* osc = item.Child(1);
    EXPECT_EQ(U8(osc->Name()), "osc");
    EXPECT_EQ(AttributeNames(*osc), (std::vector<std::string>{"shape"}));
    EXPECT_EQ(ChildNames(*osc), (std::vector<std::string>{"env"}));
    EXPECT_EQ(U8(osc->Child(0)->GetAttribute("attack", "")), "5");
    EXPECT_EQ(osc->Child(0)->ChildCount(), 1);
    // Depths are set anew for the copy: item 0, osc 1, env 2, point 3, while the original point
    // has depth 2.
    EXPECT_EQ(osc->Child(0)->Child(0)->Depth(), 3);
    // Repeating the call must not add a second osc, so the count stays at two.
    item.ExtractPrefixed("osc.", "osc", false);
    EXPECT_EQ(item.ChildCount(), 2);
    // The item's own entries stay.
    EXPECT_EQ(AttributeNames(item), (std::vector<std::string>{"level", "osc.shape"}));
    ExpectConsistentLinks(item);

    YXmlItem all;
    all.SetName("gen");
    all.SetAttribute("x", "1");
    // No entry starts with p. here, yet the child is made: with true, entries without the prefix
    // are copied as well, in this case x.
    all.ExtractPrefixed("p.", "copy", true);
    ASSERT_EQ(all.ChildCount(), 1);
    EXPECT_EQ(U8(all.Child(0)->Name()), "copy");
    EXPECT_EQ(U8(all.Child(0)->GetAttribute("x", "")), "1");
}

TEST(YXmlItemTest, PropagatedAttributesTakeTheNearestValue) {
    YXmlItem root;
    root.SetAttribute("color", "red");
    YXmlItem* blue = root.AddSubItem("a");
    blue->SetAttribute("color", "blue");
    YXmlItem* below = blue->AddSubItem("b");
    YXmlItem* plain = root.AddSubItem("c");
    YXmlItem* plainChild = plain->AddSubItem("d");
    root.PropagateAttributes(true);
    // An item with its own color keeps it and passes it on, so b receives blue from its parent and
    // not red from the root.
    EXPECT_EQ(U8(below->GetAttribute("color", "")), "blue");
    EXPECT_EQ(U8(plain->GetAttribute("color", "")), "red");
    // Red reaches d by way of c, which had no color of its own, so values travel down more than
    // one level.
    EXPECT_EQ(U8(plainChild->GetAttribute("color", "")), "red");

    YXmlItem own;
    own.SetAttribute("k", "v");
    YXmlItem* child = own.AddSubItem("c");
    // With false the item's own attributes are not handed down, so the child stays without k.
    own.PropagateAttributes(false);
    EXPECT_FALSE(child->HasAttribute("k"));
}

TEST(YXmlItemTest, AssignAndCopyChildrenMakeDeepCopies) {
    YXmlItem source;
    source.SetName("src");
    source.SetText("t");
    source.SetAttribute("a", "1");
    source.AddSubItem("c1")->AddSubItem("g");
    source.AddSubItem("c2");

    YXmlItem parent;
    YXmlItem* target = parent.AddSubItem("old");
    target->AddSubItem("gone");
    target->Assign(source);
    EXPECT_EQ(U8(target->Name()), "src");
    EXPECT_EQ(U8(target->Text()), "t");
    // Assign replaces the contents but not the place in the tree: target stays a child of parent.
    EXPECT_EQ(target->Parent(), &parent);
    EXPECT_EQ(ChildNames(*target), (std::vector<std::string>{"c1", "c2"}));
    // Depth is worked out from the target: parent 0, target 1, c1 2, g 3. In the source, g has
    // depth 2.
    EXPECT_EQ(target->Child(0)->Child(0)->Depth(), 3);
    EXPECT_NE(target->Child(0), source.Child(0));
    ExpectConsistentLinks(*target);
    // Assigning an item to itself must not clear it before the copy is taken, or both children
    // would be lost.
    target->Assign(*target);
    EXPECT_EQ(target->ChildCount(), 2);

    YXmlItem copy;
    // The caller sets the depth of the copy, here 5, and the copied children follow with 6. The
    // source's attribute a is not taken along.
    copy.CopyChildren(source, &parent, 5);
    EXPECT_EQ(copy.Depth(), 5);
    EXPECT_EQ(copy.Child(0)->Depth(), 6);
    EXPECT_EQ(copy.AttributeCount(), 0);
    ExpectConsistentLinks(copy);

    source.Clear();
    EXPECT_EQ(U8(source.Name()), "src");
    // None of the three numbers can be negative, so a sum of 0 means that each of them is 0. The
    // name, checked above, is what Clear keeps.
    EXPECT_EQ(source.ChildCount() + source.AttributeCount() + source.Text().Length(), 0);
}

// A tree built in code may nest deeper than a document may: every walk over
// it (copy, collect, write, attribute spreading, destruction) must still get
// through without recursion.
TEST(YXmlItemTest, WalksGetThroughTreesFarDeeperThanTheStackAllows) {
    const int32 levels = 100000;
    YXmlItem root;
    root.SetName("e");
    root.SetAttribute("k", "v");
    YXmlItem* last = &root;
    // Odd levels are named f and even ones e, so 100000 levels hold 50000 items named f, at depths
    // 1, 3, 5 and so on.
    for (int32 i = 1; i < levels; ++i)
        last = last->AddSubItem(i % 2 ? "f" : "e");
    last->SetText("deepest");

    YXmlItem copy;
    copy.Assign(root);
    int32 depth = 0;
    const YXmlItem* end = &copy;
    // This counts the steps down and not the items, which is why the result is one less than the
    // number of levels.
    for (; end->ChildCount() > 0; end = end->Child(0))
        ++depth;
    EXPECT_EQ(depth, levels - 1);
    EXPECT_EQ(end->Depth(), levels - 1);
    EXPECT_EQ(U8(end->Text()), "deepest");
    EXPECT_EQ(end->Parent()->Child(0), end);

    YXmlItem::ItemPointers found;
    copy.CollectSubItemsRecursive("f", found);
    ASSERT_EQ(found.count, levels / 2);
    EXPECT_EQ(found.items[0], copy.Child(0));
    EXPECT_EQ(found.items[1]->Depth(), 3);

    copy.PropagateAttributes(true);
    // The deepest item of the copy had no k before; the value had to pass through every level from
    // the top.
    EXPECT_EQ(U8(end->GetAttribute("k", "")), "v");
    root.AddAttributeRecursive("m", "w");
    EXPECT_EQ(U8(last->GetAttribute("m", "")), "w");

    int32 visited = 0;
    // The visit includes the root, so the count equals the number of levels.
    YVisitInOrder(root, [&](YXmlItem&) { ++visited; });
    EXPECT_EQ(visited, levels);

    const std::string compact = SaveBytes(root, true);
    // Only the copy had k spread through it, so in root it stands on the topmost e alone, next to
    // the m added to every item. The compact form puts nothing between a parent's tag and its
    // child's, so one search can span both.
    EXPECT_NE(compact.find("<e k=\"v\" m=\"w\"><f"), std::string::npos);
    EXPECT_NE(compact.find(">deepest</"), std::string::npos);
    // Reading such a document back is refused, as its nesting is too deep.
    YXmlItem again;
    EXPECT_THROW(LoadBytes(again, compact), YException);
}

}  // namespace
