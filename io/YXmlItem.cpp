/*
 * Keeps an XML element as a tree node that owns its attributes and children, together with the
 * edits, copies and walks made on such trees. Attributes stay sorted by name because lookups use
 * binary search, while children keep document order and are searched one by one. HasAttribute and
 * HasSubItem store what they found for the cached getters, and deleting the stored object resets
 * that pointer. Work on whole subtrees runs on explicit stacks instead of recursion. The iterators
 * borrow the item they walk, and removing a child through one ends in DeleteSubItem, which repairs
 * the sibling links.
 */
#include "io/YXmlItem.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YListSort.h"
#include "core/YTranslation.h"
#include "io/YXmlBlockCarver.h"

namespace {

// The largest int32, passed as the comparison length so that names are compared to their ends.
constexpr int32 kWholeName = 0x7FFFFFFF;

// The template is translated before {0} is filled in, so the lookup uses the fixed message and not
// one that already contains a name.
[[noreturn]] void ThrowMissing(const char* message, const YString& name) {
    throw YException(YString(), YFormat::Create(YTranslate(message)).Arg(name).GetResult(),
                     YException::kGeneral);
}

[[noreturn]] void ThrowPlain(const char* message) {
    throw YException(YString(), YTranslate(message), YException::kGeneral);
}

const char* const kIteratorNotInitialized = "XML item iterator has not been initialized.";

// Uses the same comparison as FindAttributeIndex; a sort by any other order would make its binary
// search miss names.
struct AttributeOrder {
    int32 operator()(const YAttribute* a, const YAttribute* b) const {
        return YXmlItem::CompareNames(a->name, b->name);
    }
};

}  // namespace

// --- Allocation --------------------------------------------------------------

using YLibraryInternals::YXmlBlockCarver;

static_assert(alignof(YXmlItem) <= alignof(void*) && alignof(YAttribute) <= alignof(void*) &&
                  sizeof(YXmlItem) % alignof(void*) == 0 && sizeof(YAttribute) % alignof(void*) == 0,
              "objects carved one after another behind their words stay aligned");

void* YAttribute::operator new(size_t size) { return YXmlBlockCarver::NewAlone(size); }
void YAttribute::operator delete(void* attribute, size_t size) { YXmlBlockCarver::Delete(attribute, size); }
void* YXmlItem::operator new(size_t size) { return YXmlBlockCarver::NewAlone(size); }
void YXmlItem::operator delete(void* item, size_t size) { YXmlBlockCarver::Delete(item, size); }

YXmlItem* YXmlItem::NewWithAttributes(AttributeList& parsed, YXmlBlockCarver& carver) {
    // The class declares its own operator new, which hides the placement form, so ::new is needed
    // to build in carved memory. The unique_ptr destroys the item if taking the attributes throws.
    std::unique_ptr<YXmlItem> item(::new (carver.Carve(sizeof(YXmlItem))) YXmlItem);
    // The parsed list is sorted already, and keeps its order here.
    item->TakeAttributes(parsed, carver);
    return item.release();
}

void YXmlItem::TakeAttributes(AttributeList& parsed, YXmlBlockCarver& carver) {
    if (parsed.count == 0)
        return;
    // Room is reserved up front because the loop writes straight into items[count] and does not go
    // through Add.
    attributes_.Reserve(attributes_.count + parsed.count);
    for (int32 i = 0; i < parsed.count; ++i) {
        YAttribute* a = ::new (carver.Carve(sizeof(YAttribute))) YAttribute;
        a->name = std::move(parsed.items[i]->name);
        a->value = std::move(parsed.items[i]->value);
        // The count grows only once the attribute is built and filled, so the list never owns an
        // unfinished slot.
        attributes_.items[attributes_.count++] = a;
    }
}

int32 YXmlItem::CompareNames(const YString& a, const YString& b) {
    // Names read from one document share their bodies.
    if (a.OwnedChars() != nullptr && a.OwnedChars() == b.OwnedChars() && a.Length() == b.Length())
        return 0;
    // The sign matters as well as zero: a negative result means a sorts before b, which sorted
    // insertion and binary search both rely on.
    return YString::CompareNoCase(a, 0, b, 0, kWholeName);
}

bool YXmlItem::HasPrefix(const YString& name, const YString& prefix) {
    // A shorter name meets its terminator against a prefix character.
    return YString::CompareNoCase(name, 0, prefix, 0, prefix.Length()) == 0;
}

YXmlItem::~YXmlItem() {
    // Deletes the subtree without recursion, so that a deeply nested
    // document cannot exhaust the stack when it goes.
    if (children_.count == 0)
        return;
    std::vector<YXmlItem*> pending(children_.items, children_.items + children_.count);
    // Clear(true) empties the list without deleting the children, which now belong to pending.
    children_.Clear(true);
    while (!pending.empty()) {
        YXmlItem* item = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), item->children_.items, item->children_.items + item->children_.count);
        // The item's children are already queued, so with its list emptied its own destructor
        // returns at once and destructors nest only one level deep.
        item->children_.Clear(true);
        delete item;
    }
}

// --- Attributes --------------------------------------------------------------

int32 YXmlItem::FindAttributeIndex(const YString& name) const {
    int32 lo = 0;
    int32 hi = attributes_.count - 1;
    while (lo <= hi) {
        const int32 s = hi - lo + 1;
        // Takes the middle slot, or the lower of the two middle ones: from lo 0, five candidates
        // probe index 2 and four probe index 1. With duplicate names the hit may be any one of
        // them, not necessarily the first.
        const int32 probe = (s & 1) ? lo + s / 2 : lo + s / 2 - 1;
        const int32 order = CompareNames(attributes_.items[probe]->name, name);
        if (order == 0)
            return probe;
        if (order > 0)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    return -1;
}

// Must run before the attribute is deleted, or GetCachedAttribute would read freed memory.
void YXmlItem::ForgetCachedAttribute(const YAttribute* attribute) {
    if (cachedAttribute_ == attribute)
        cachedAttribute_ = nullptr;
}

void YXmlItem::ForgetCachedSubItem(const YXmlItem* item) {
    if (cachedSubItem_ == item)
        cachedSubItem_ = nullptr;
}

YString YXmlItem::GetAttribute(const YString& name, const YString& defaultValue) const {
    const int32 i = FindAttributeIndex(name);
    return i >= 0 ? attributes_.items[i]->value : defaultValue;
}

bool YXmlItem::HasAttribute(const YString& name) {
    const int32 i = FindAttributeIndex(name);
    // A failed lookup also overwrites the cache, so GetCachedAttribute cannot return the hit of an
    // earlier, different name.
    cachedAttribute_ = i >= 0 ? attributes_.items[i] : nullptr;
    return cachedAttribute_ != nullptr;
}

YString YXmlItem::GetCachedAttribute() const {
    if (!cachedAttribute_)
        ThrowPlain("There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");
    return cachedAttribute_->value;
}

YString YXmlItem::GetRequiredAttribute(const YString& name) const {
    const int32 i = FindAttributeIndex(name);
    if (i < 0)
        ThrowMissing("Could not find required attribute ({0}).", name);
    return attributes_.items[i]->value;
}

int32 YXmlItem::GetIntAttribute(const YString& name, int32 defaultValue) const {
    // The default travels through text and back, so a missing attribute yields exactly
    // defaultValue.
    const YString text = GetAttribute(name, YString::FromInt64(defaultValue, 10, 0, ' '));
    // Keeps the low 32 bits of a larger number: "4294967297" gives 1. Text that ToInt64 rejects
    // raises its exception here, where YLenientInteger would return 0.
    return static_cast<int32>(static_cast<uint32>(YString::ToInt64(text, 10)));
}

int64 YLenientInteger(const YString& text) {
    try {
        return YString::ToInt64(text, 10);
    } catch (const YException&) {
        return 0;
    }
}

void YXmlItem::InsertAttributeSorted(YAttribute* attribute) {
    int32 at = 0;
    while (at < attributes_.count && CompareNames(attributes_.items[at]->name, attribute->name) < 0)
        ++at;
    // The list owns the attribute only once Insert succeeds. Freeing it on failure lets callers
    // pass a new object and never clean up themselves.
    try {
        attributes_.Insert(at, attribute);
    } catch (...) {
        delete attribute;
        throw;
    }
}

void YXmlItem::SetAttribute(const YString& name, const YString& value) {
    const int32 i = FindAttributeIndex(name);
    if (i >= 0) {
        // The attribute object stays the same, so a cached pointer to it remains valid and sees
        // the new value.
        attributes_.items[i]->value = value;
        return;
    }
    InsertAttributeSorted(new YAttribute(name, value));
}

void YXmlItem::RemoveAttribute(const YString& name) {
    const int32 i = FindAttributeIndex(name);
    if (i < 0)
        return;
    ForgetCachedAttribute(attributes_.items[i]);
    attributes_.Delete(i);
}

void YXmlItem::RemoveAttributes(const YString& name) {
    // Checks every entry, since a binary search would find just one of several equal names. Going
    // backwards keeps the unvisited indexes valid when Delete closes the gap.
    for (int32 i = attributes_.count - 1; i >= 0; --i) {
        if (CompareNames(attributes_.items[i]->name, name) == 0) {
            ForgetCachedAttribute(attributes_.items[i]);
            attributes_.Delete(i);
        }
    }
}

// Empties the name but leaves the attribute in its slot and does not sort the list. StripPrefix
// deletes the nameless entries and sorts at its end.
void YXmlItem::ClearAttributeName(const YString& name) {
    const int32 i = FindAttributeIndex(name);
    if (i >= 0)
        attributes_.items[i]->name = YString();
}

void YXmlItem::SortAttributes() {
    // The bounds are inclusive, so a list of four sorts 0 to 3.
    if (attributes_.count > 1)
        attributes_.Sort(0, attributes_.count - 1, AttributeOrder());
}

// --- Children ----------------------------------------------------------------

void YXmlItem::RelinkChildren() {
    // Works from the list order alone and overwrites whatever the links held, so it also repairs
    // links that still point to deleted siblings.
    for (int32 i = 0; i < children_.count; ++i) {
        YXmlItem* child = children_.items[i];
        child->previous_ = i > 0 ? children_.items[i - 1] : nullptr;
        child->next_ = i + 1 < children_.count ? children_.items[i + 1] : nullptr;
    }
}

void YXmlItem::AppendSubItem(YXmlItem* child) {
    // Read before the Add, while the last slot still holds the sibling that will precede the
    // child.
    YXmlItem* last = children_.count > 0 ? children_.items[children_.count - 1] : nullptr;
    // Ownership passes to this item even on failure: the child is deleted before the exception
    // goes on, so the caller must not free it.
    try {
        children_.Add(child);
    } catch (...) {
        delete child;
        throw;
    }
    child->parent_ = this;
    child->depth_ = depth_ + 1;
    child->previous_ = last;
    child->next_ = nullptr;
    if (last)
        last->next_ = child;
}

// Does not look for an existing child of that name, so repeated calls create duplicates;
// GetOrAddSubItem looks first.
YXmlItem* YXmlItem::AddSubItem(const YString& name) {
    YXmlItem* child = new YXmlItem;
    child->name_ = name;
    AppendSubItem(child);
    return child;
}

// Among children with equal names the first in document order wins.
YXmlItem* YXmlItem::FindSubItem(const YString& name) const {
    for (int32 i = 0; i < children_.count; ++i)
        if (CompareNames(children_.items[i]->name_, name) == 0)
            return children_.items[i];
    return nullptr;
}

bool YXmlItem::HasSubItem(const YString& name) {
    cachedSubItem_ = FindSubItem(name);
    return cachedSubItem_ != nullptr;
}

YXmlItem* YXmlItem::GetCachedSubItem() const {
    if (!cachedSubItem_)
        ThrowPlain("There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
    return cachedSubItem_;
}

YXmlItem* YXmlItem::GetRequiredSubItem(const YString& name) const {
    YXmlItem* child = FindSubItem(name);
    if (!child)
        ThrowMissing("Could not find required subitem ({0}).", name);
    return child;
}

YXmlItem* YXmlItem::GetOrAddSubItem(const YString& name) {
    YXmlItem* child = FindSubItem(name);
    return child ? child : AddSubItem(name);
}

YXmlItem* YXmlItem::FindSubItemByAttribute(const YString& childName, const YString& attributeName,
                                           const YString& value) {
    for (int32 i = 0; i < children_.count; ++i) {
        YXmlItem* child = children_.items[i];
        if (CompareNames(child->name_, childName) != 0)
            continue;
        // The value is compared like a name, so "Abc" matches "abc". HasAttribute also replaces
        // the cached attribute of each child tested, which is why this method is not const.
        if (child->HasAttribute(attributeName) && CompareNames(child->cachedAttribute_->value, value) == 0)
            return child;
    }
    return nullptr;
}

YXmlItem* YXmlItem::GetOrAddSubItemByAttribute(const YString& childName, const YString& attributeName,
                                               const YString& value) {
    YXmlItem* child = FindSubItemByAttribute(childName, attributeName, value);
    if (child)
        return child;
    child = AddSubItem(childName);
    child->SetAttribute(attributeName, value);
    return child;
}

int32 YXmlItem::CountSubItems(const YString& name) const {
    int32 n = 0;
    for (int32 i = 0; i < children_.count; ++i)
        if (CompareNames(children_.items[i]->name_, name) == 0)
            ++n;
    return n;
}

void YXmlItem::CollectSubItems(const YString& name, ItemPointers& out) const {
    for (int32 i = 0; i < children_.count; ++i)
        if (CompareNames(children_.items[i]->name_, name) == 0)
            out.Add(children_.items[i]);
}

void YXmlItem::CollectSubItemsRecursive(const YString& name, ItemPointers& out) const {
    // A match does not end the descent: a matching item nested in another is collected too, after
    // the outer one. The starting item itself is left out.
    YVisitInOrder(*this, [&](const YXmlItem& item) {
        if (&item != this && CompareNames(item.name_, name) == 0)
            out.Add(const_cast<YXmlItem*>(&item));
    });
}

// The index is not checked here, unlike in DetachSubItem, so callers must pass one that is in
// range.
void YXmlItem::DeleteSubItem(int32 index) {
    YXmlItem* child = children_.items[index];
    ForgetCachedSubItem(child);
    // The neighbours are joined to each other while the child's links can still be read; Delete
    // frees it.
    if (child->previous_)
        child->previous_->next_ = child->next_;
    if (child->next_)
        child->next_->previous_ = child->previous_;
    children_.Delete(index);
}

YXmlItem* YXmlItem::DetachSubItem(int32 index) {
    if (index < 0 || index >= children_.count)
        throw YException(YString(), YString("Index out of range."), YException::kGeneral);
    YXmlItem* child = children_.items[index];
    ForgetCachedSubItem(child);
    if (child->previous_)
        child->previous_->next_ = child->next_;
    if (child->next_)
        child->next_->previous_ = child->previous_;
    // The second argument keeps the child alive, so ownership moves to the caller.
    children_.Delete(index, true);
    // With parent and links cleared the child can go to AppendSubItem, which sets the depth; until
    // then it keeps its old one.
    child->parent_ = nullptr;
    child->previous_ = nullptr;
    child->next_ = nullptr;
    return child;
}

void YXmlItem::RemoveSubItems(const YString& name) {
    bool removed = false;
    // Backwards, so that a deletion does not shift children still to be checked. The links of the
    // survivors are stale until the single relink after the loop.
    for (int32 i = children_.count - 1; i >= 0; --i) {
        if (CompareNames(children_.items[i]->name_, name) == 0) {
            ForgetCachedSubItem(children_.items[i]);
            children_.Delete(i);
            removed = true;
        }
    }
    if (removed)
        RelinkChildren();
}

void YXmlItem::ClearSubItemNames(const YString& name) {
    for (int32 i = 0; i < children_.count; ++i)
        if (CompareNames(children_.items[i]->name_, name) == 0)
            children_.items[i]->name_ = YString();
}

// --- Whole items -------------------------------------------------------------

void YXmlItem::Clear() {
    attributes_.Clear();
    children_.Clear();
    text_ = YString();
    // Both pointed into the lists just emptied.
    cachedAttribute_ = nullptr;
    cachedSubItem_ = nullptr;
}

// Records the parent in the copy but does not add the copy to the parent's list; until someone
// appends it, the caller owns it.
YXmlItem* YXmlItem::ShallowCopy(const YXmlItem& source, YXmlItem* parent, int32 depth) {
    YXmlItem* copy = new YXmlItem;
    try {
        copy->parent_ = parent;
        copy->depth_ = depth;
        copy->name_ = source.name_;
        copy->text_ = source.text_;
        copy->attributes_.Reserve(source.attributes_.count);
        // Copied in the source's order, so a sorted source gives a sorted copy without another
        // sort.
        for (int32 i = 0; i < source.attributes_.count; ++i) {
            const YAttribute* a = source.attributes_.items[i];
            copy->attributes_.Add(new YAttribute(a->name, a->value));
        }
    } catch (...) {
        // The destructor also frees the attributes added so far.
        delete copy;
        throw;
    }
    return copy;
}

YXmlItem* YXmlItem::DeepCopy(const YXmlItem& source, YXmlItem* parent, int32 depth) {
    // Walked with a stack of its own, so that no depth can exhaust the
    // thread's stack. Each level copies as many children as its source had
    // when the level was entered, as a recursive copy would.
    struct Level {
        // One item being copied: its source, its copy, the index of the next child to take and the
        // number of children to take.
        const YXmlItem* source;
        YXmlItem* copy;
        int32 next;
        int32 count;
    };
    YXmlItem* root = ShallowCopy(source, parent, depth);
    try {
        std::vector<Level> stack;
        stack.push_back(Level{&source, root, 0, source.children_.count});
        while (!stack.empty()) {
            Level& top = stack.back();
            if (top.next >= top.count) {
                stack.pop_back();
                continue;
            }
            // Everything needed from top is read out before the push below, which may move the
            // vector's storage and leave the reference dangling. For A with children B and D,
            // where B holds C, the order of copies is A, B, C, D.
            const YXmlItem* from = top.source->children_.items[top.next++];
            YXmlItem* into = top.copy;
            YXmlItem* copy = ShallowCopy(*from, into, into->depth_ + 1);
            // Once appended, the copy is owned through root, so deleting root on a later failure
            // frees it too.
            into->AppendSubItem(copy);
            if (from->children_.count > 0)
                stack.push_back(Level{from, copy, 0, from->children_.count});
        }
    } catch (...) {
        delete root;
        throw;
    }
    return root;
}

void YXmlItem::AppendCopiesOfChildren(const YXmlItem& source, int32 depth) {
    // Counted first: copying an item's children into itself takes each once.
    const int32 n = source.children_.count;
    // The depth passed in must equal depth_ + 1: AppendSubItem sets that on the child, while
    // DeepCopy derives the depths of deeper levels from the argument. The source pointer is
    // fetched anew each turn because appending to the same list may move its storage.
    for (int32 i = 0; i < n; ++i)
        AppendSubItem(DeepCopy(*source.children_.items[i], this, depth));
    RelinkChildren();
}

// Adds to any children already present and leaves name, text and attributes alone. Setting parent_
// does not enter this item in the parent's list.
void YXmlItem::CopyChildren(const YXmlItem& source, YXmlItem* parent, int32 depth) {
    depth_ = depth;
    parent_ = parent;
    AppendCopiesOfChildren(source, depth + 1);
}

void YXmlItem::Assign(const YXmlItem& source) {
    // Clear would destroy the source before it was copied. For the same reason the source must not
    // be a descendant of this item.
    if (&source == this)
        return;
    Clear();
    name_ = source.name_;
    text_ = source.text_;
    for (int32 i = 0; i < source.attributes_.count; ++i) {
        const YAttribute* a = source.attributes_.items[i];
        attributes_.Add(new YAttribute(a->name, a->value));
    }
    AppendCopiesOfChildren(source, depth_ + 1);
}

void YXmlItem::StripPrefix(const YString& prefix) {
    const int32 cut = prefix.Length();
    for (int32 i = 0; i < attributes_.count; ++i) {
        YAttribute* a = attributes_.items[i];
        if (!HasPrefix(a->name, prefix))
            continue;
        const YString rest = a->name.Mid(cut, a->name.Length() - cut);
        ClearAttributeName(rest);
        a->name = rest;
    }
    // Drops the entries whose names were emptied above, including an attribute named exactly like
    // the prefix, for which nothing is left.
    for (int32 i = attributes_.count - 1; i >= 0; --i) {
        if (attributes_.items[i]->name.Length() == 0) {
            ForgetCachedAttribute(attributes_.items[i]);
            attributes_.Delete(i);
        }
    }
    // Cutting prefixes changes how names compare, and later lookups need the list in order.
    SortAttributes();

    YXmlItemPrefixIterator it(*this, prefix);
    while (YXmlItem* child = it.Next()) {
        const YString rest = child->name_.Mid(cut, child->name_.Length() - cut);
        // Done before the rename, or the child would be emptied as well. With prefix "x.", child
        // "x.a" becomes "a", and a child already named "a" loses its name and is deleted below, so
        // the prefixed one wins.
        ClearSubItemNames(rest);
        child->name_ = rest;
    }
    RemoveSubItems(YString());
    RelinkChildren();
}

void YXmlItem::ExtractPrefixed(const YString& prefix, const YString& name, bool copyAll) {
    // A child already bearing the target name is left untouched and nothing is extracted.
    if (FindSubItem(name))
        return;
    YXmlItem* extracted = new YXmlItem;
    if (copyAll) {
        try {
            // Copied before the new item is appended, so the copy cannot contain itself.
            extracted->Assign(*this);
        } catch (...) {
            delete extracted;
            throw;
        }
    }
    // From here on this item owns the new one, so a later exception needs no cleanup here.
    AppendSubItem(extracted);
    const int32 cut = prefix.Length();
    for (int32 i = 0; i < attributes_.count; ++i) {
        const YAttribute* a = attributes_.items[i];
        if (HasPrefix(a->name, prefix))
            extracted->SetAttribute(a->name.Mid(cut, a->name.Length() - cut), a->value);
    }
    // The extracted item itself is a child now; its name is set only at the
    // end, so it is never taken for a prefixed child here.
    YXmlItemPrefixIterator it(*this, prefix);
    while (YXmlItem* child = it.Next()) {
        if (child == extracted)
            continue;
        // New children go under the extracted item and not under this one, so the list being
        // iterated does not grow.
        YXmlItem* copy = extracted->AddSubItem(child->name_.Mid(cut, child->name_.Length() - cut));
        copy->text_ = child->text_;
        for (int32 i = 0; i < child->attributes_.count; ++i) {
            const YAttribute* a = child->attributes_.items[i];
            copy->attributes_.Add(new YAttribute(a->name, a->value));
        }
        copy->AppendCopiesOfChildren(*child, copy->depth_ + 1);
    }
    extracted->name_ = name;
}

void YXmlItem::AddAttributeRecursive(const YString& name, const YString& value) {
    // An item that has the attribute already keeps its subtree as it is.
    std::vector<YXmlItem*> pending(1, this);
    while (!pending.empty()) {
        YXmlItem* item = pending.back();
        pending.pop_back();
        if (item->HasAttribute(name))
            continue;
        // HasAttribute has just ruled the name out, so the insertion cannot create a duplicate.
        item->InsertAttributeSorted(new YAttribute(name, value));
        // Pushed in reverse, so the stack hands them back in document order.
        for (int32 i = item->children_.count - 1; i >= 0; --i)
            pending.push_back(item->children_.items[i]);
    }
}

void YXmlItem::PropagateAttributes(bool includeOwn) {
    // Deepest items first: each item hands its attributes down only after
    // every item below it has handed down its own.
    std::vector<YXmlItem*> order;
    YVisitInOrder(*this, [&](YXmlItem& item) { order.push_back(&item); });
    // Counts an unsigned index down safely: with three items the body sees 2, 1, 0. Reversed
    // pre-order puts each item after all its descendants.
    for (size_t k = order.size(); k-- > 0;) {
        YXmlItem* item = order[k];
        if (item == this && !includeOwn)
            continue;
        // The nearest ancestor's value wins. If A has x=1, its child B has x=2 and B's child C has
        // no x, B first gives C x=2; A then finds x on B and stops there.
        for (int32 a = 0; a < item->attributes_.count; ++a) {
            const YAttribute* attribute = item->attributes_.items[a];
            for (int32 i = 0; i < item->children_.count; ++i)
                item->children_.items[i]->AddAttributeRecursive(attribute->name, attribute->value);
        }
    }
}

// --- Iterators ---------------------------------------------------------------

void YXmlItemIterator::Reset(YXmlItem& item, const YString& name) {
    item_ = &item;
    name_ = name;
    current_ = nullptr;
    // The first Next raises this to 0, the first child.
    index_ = -1;
    removed_ = false;
}

YXmlItem* YXmlItemIterator::Next() {
    if (!item_)
        return nullptr;
    // After a removal index_ already points at the child that moved up. For a, b, a with the first
    // a removed, the list is b, a, and the search resumes at index 0 and finds the second a at 1.
    if (removed_)
        removed_ = false;
    else
        ++index_;
    const YXmlItem::ItemList& children = item_->children_;
    for (; index_ < children.count; ++index_) {
        if (YXmlItem::CompareNames(children.items[index_]->name_, name_) == 0) {
            current_ = children.items[index_];
            return current_;
        }
    }
    current_ = nullptr;
    return nullptr;
}

YXmlItem* YXmlItemIterator::Current() const {
    if (!current_)
        ThrowPlain(kIteratorNotInitialized);
    return current_;
}

void YXmlItemIterator::RemoveCurrent() {
    if (!current_)
        ThrowPlain(kIteratorNotInitialized);
    int32 at = -1;
    // Looked up by pointer, so an edit that shifted the list since Next cannot make this delete
    // the wrong child.
    for (int32 i = 0; i < item_->children_.count; ++i)
        if (item_->children_.items[i] == current_) {
            at = i;
            break;
        }
    // Reached when the current child has left the list in the meantime, for example through
    // DetachSubItem.
    if (at < 0)
        throw YException(YString(), YString("Index out of range."), YException::kGeneral);
    removed_ = true;
    item_->DeleteSubItem(at);
    // The child is gone, so Current and a second RemoveCurrent throw until Next finds another.
    current_ = nullptr;
}

void YXmlItemPrefixIterator::Reset(YXmlItem& item, const YString& prefix) {
    item_ = &item;
    prefix_ = prefix;
    current_ = nullptr;
    index_ = -1;
}

YXmlItem* YXmlItemPrefixIterator::Next() {
    if (!item_)
        return nullptr;
    // The position is an index and not a name, so the current child may be renamed between calls,
    // as StripPrefix does.
    ++index_;
    const int32 n = item_->ChildCount();
    for (; index_ < n; ++index_) {
        YXmlItem* child = item_->Child(index_);
        if (YXmlItem::HasPrefix(child->Name(), prefix_)) {
            current_ = child;
            return current_;
        }
    }
    current_ = nullptr;
    return nullptr;
}

YXmlItem* YXmlItemPrefixIterator::Current() const {
    if (!current_)
        ThrowPlain("XML item prefix iterator has not been initialized.");
    return current_;
}

void YXmlTreeIterator::Reset(YXmlItem& root) {
    stack_.Clear();
    stack_.Push(&root);
}

YXmlItem* YXmlTreeIterator::Next() {
    while (!stack_.Empty()) {
        // After a removal the next sibling has moved into the removed
        // item's index, which the stack's hold visits again.
        if (YXmlItem* child = stack_.NextChild()) {
            // An item with neither attributes nor children becomes current without a level of its
            // own; RemoveCurrent has to tell the two cases apart.
            if (child->AttributeCount() > 0 || child->ChildCount() > 0)
                stack_.Push(child);
            else
                stack_.SetCurrent(child);
            return child;
        }
        stack_.Finish(true);
    }
    // With no current item left, Current and RemoveCurrent throw once the walk has ended.
    stack_.SetCurrent(nullptr);
    return nullptr;
}

YXmlItem* YXmlTreeIterator::Current() const {
    if (!stack_.Current())
        ThrowPlain(kIteratorNotInitialized);
    return stack_.Current();
}

void YXmlTreeIterator::RemoveCurrent() {
    YXmlItem* item = stack_.Current();
    if (!item)
        ThrowPlain(kIteratorNotInitialized);
    // Only an item with attributes or children opened a level of its own;
    // closing the level below it would walk the parent's children again.
    if (!stack_.Empty() && stack_.Top().item == item)
        stack_.Finish(true);
    YXmlItem* parent = item->Parent();
    // There is no parent list to delete it from, so the item is only emptied and the stack
    // cleared, which makes the next Next return null.
    if (!parent) {
        item->Clear();
        stack_.Clear();
        return;
    }
    int32 at = -1;
    for (int32 i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i) == item) {
            at = i;
            break;
        }
    if (at < 0)
        throw YException(YString(), YString("Index out of range."), YException::kGeneral);
    parent->DeleteSubItem(at);
    // DeleteSubItem has freed the item, so the stack must not keep pointing at it.
    stack_.SetCurrent(nullptr);
    // The walk stays on the parent's level only when the parent is on it
    // (a root that has a parent is not).
    if (!stack_.Empty() && stack_.Top().item == parent)
        stack_.Hold();
}
