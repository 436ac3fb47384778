#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItemStack.h"

class YStream;
class YMemoryStream;
struct YTextWriter;
class YXmlEntityTable;
namespace YLibraryInternals {
class YXMLParser;
class YXmlBlockCarver;
}

// One attribute of an element: owned by the element's attribute list.
struct YAttribute {
    YString name;
    YString value;

    YAttribute() {}
    YAttribute(const YString& n, const YString& v) : name(n), value(v) {}

    // A reader carves its attributes from large blocks (see
    // YXmlBlockCarver); delete frees any attribute, wherever it was made.
    static void* operator new(size_t size);
    static void operator delete(void* attribute, size_t size);
};

// An XML element, and a document: the item a document is loaded into becomes
// its root element, and any item can be saved as a document.
//
// Element and attribute names compare without regard to case and accents
// (characters from U+00C0 up fold to their base letters, then 'A'..'Z' to
// 'a'..'z'). Attributes are kept sorted by name; children keep document
// order, and the sibling links always mirror that order.
class YXmlItem {
public:
    typedef YList<YXmlItem, YItemType::Owned> ItemList;
    typedef YList<YAttribute, YItemType::Owned> AttributeList;
    // Borrowed pointers, as the collecting operations hand them out.
    typedef YList<YXmlItem*> ItemPointers;

    YXmlItem() {}
    ~YXmlItem();
    YXmlItem(const YXmlItem&) = delete;
    YXmlItem& operator=(const YXmlItem&) = delete;
    // See YAttribute: the items of a document read are carved from blocks.
    static void* operator new(size_t size);
    static void operator delete(void* item, size_t size);

    // The name comparison; 0 when equal.
    static int32 CompareNames(const YString& a, const YString& b);
    // True when name begins with prefix under the name comparison; the
    // empty prefix matches every name.
    static bool HasPrefix(const YString& name, const YString& prefix);

    // --- Fields ---
    YXmlItem* Parent() const { return parent_; }
    YXmlItem* NextSibling() const { return next_; }
    YXmlItem* PreviousSibling() const { return previous_; }
    int32 Depth() const { return depth_; }
    const YString& Name() const { return name_; }
    void SetName(const YString& name) { name_ = name; }
    const YString& Text() const { return text_; }
    void SetText(const YString& text) { text_ = text; }
    const ItemList& Children() const { return children_; }
    int32 ChildCount() const { return children_.count; }
    YXmlItem* Child(int32 index) const { return children_.items[index]; }
    const AttributeList& Attributes() const { return attributes_; }
    int32 AttributeCount() const { return attributes_.count; }
    YAttribute* Attribute(int32 index) const { return attributes_.items[index]; }

    // --- Attributes ---
    YString GetAttribute(const YString& name, const YString& defaultValue) const;
    // The cached attribute becomes the one found, or null.
    bool HasAttribute(const YString& name);
    YString GetCachedAttribute() const;
    YString GetRequiredAttribute(const YString& name) const;
    int32 GetIntAttribute(const YString& name, int32 defaultValue) const;
    // An existing attribute keeps its stored name and takes the value.
    void SetAttribute(const YString& name, const YString& value);
    void RemoveAttribute(const YString& name);
    void RemoveAttributes(const YString& name);
    void ClearAttributeName(const YString& name);
    // Inserts in front of the first attribute whose name is not less; the
    // item takes ownership.
    void InsertAttributeSorted(YAttribute* attribute);

    // --- Children ---
    YXmlItem* AddSubItem(const YString& name);
    YXmlItem* FindSubItem(const YString& name) const;
    // The cached sub-item becomes the child found, or null.
    bool HasSubItem(const YString& name);
    YXmlItem* GetCachedSubItem() const;
    YXmlItem* GetRequiredSubItem(const YString& name) const;
    YXmlItem* GetOrAddSubItem(const YString& name);
    YXmlItem* FindSubItemByAttribute(const YString& childName, const YString& attributeName,
                                     const YString& value);
    YXmlItem* GetOrAddSubItemByAttribute(const YString& childName, const YString& attributeName,
                                         const YString& value);
    int32 CountSubItems(const YString& name) const;
    void CollectSubItems(const YString& name, ItemPointers& out) const;
    void CollectSubItemsRecursive(const YString& name, ItemPointers& out) const;
    void RemoveSubItems(const YString& name);
    void ClearSubItemNames(const YString& name);
    // Deletes the child at index with its subtree and re-links its neighbours.
    void DeleteSubItem(int32 index);
    // Takes the child at index out of the list without deleting it; it
    // becomes stand-alone and the caller owns it.
    YXmlItem* DetachSubItem(int32 index);
    // Appends an item made elsewhere (it must be stand-alone); the item
    // takes ownership and sets its parent, depth and links.
    void AppendSubItem(YXmlItem* child);
    // Re-links the sibling pointers of all children to the list order.
    void RelinkChildren();

    // --- Whole items ---
    // Deletes attributes, children and text; name, parent and depth stay.
    void Clear();
    void CopyChildren(const YXmlItem& source, YXmlItem* parent, int32 depth);
    void Assign(const YXmlItem& source);
    void StripPrefix(const YString& prefix);
    void ExtractPrefixed(const YString& prefix, const YString& name, bool copyAll);
    void AddAttributeRecursive(const YString& name, const YString& value);
    void PropagateAttributes(bool includeOwn);
    // Sorts the attribute list by name.
    void SortAttributes();

    // --- Reading (parser) ---
    // Clears the item and parses the stream into it. False when the stream
    // holds no markup at all; throws on malformed input.
    bool Load(YStream& stream);
    void LoadFile(const YString& path);
    // Reads a document that may or may not be zlib-compressed.
    void LoadCompressed(YStream& stream);
    void LoadCompressedFile(const YString& path);
    void LoadFromClipboard(const YString& type);
    // Loads and expands "INCLUDEXML" elements relative to the base folder.
    void LoadWithIncludes(YStream& stream, const YString& baseFolder);
    void LoadFileWithIncludes(const YString& path);

    // --- Writing ---
    // Writes the document at the stream's position and flushes the writer.
    void Save(YStream& stream, bool compact, const YString& encoding) const;
    // Replaces the file only once the whole document is written.
    void SaveFile(const YString& path, bool compact, const YString& encoding) const;
    // Compact, through a zlib stream of quality 100.
    void SaveCompressed(YStream& stream, const YString& encoding) const;
    void SaveCompressedFile(const YString& path, const YString& encoding) const;
    void WriteIndented(YTextWriter& writer, const YXmlEntityTable& table, int32 level) const;
    void WriteCompact(YTextWriter& writer, const YXmlEntityTable& table, int32 depth) const;

    // --- Binary values held as upper-case hexadecimal text ---
    void SetBinaryText(const void* data, int32 length, bool compressed);
    void SetBinaryTextFromStream(YStream& stream, bool compressed);
    // Writes the bytes at the stream's position, then seeks back to it.
    void GetBinaryValue(YStream& stream, bool compressed) const;
    // Fills at most length bytes; a compressed value must give them all.
    void GetBinaryValueInto(void* buffer, int32 length, bool compressed) const;

private:
    friend class YXmlItemIterator;
    friend class YLibraryInternals::YXMLParser;

    // Binary search by name; the index, or -1.
    int32 FindAttributeIndex(const YString& name) const;
    void ForgetCachedAttribute(const YAttribute* attribute);
    void ForgetCachedSubItem(const YXmlItem* item);
    // A stand-alone copy of source's fields and attributes.
    static YXmlItem* ShallowCopy(const YXmlItem& source, YXmlItem* parent, int32 depth);
    static YXmlItem* DeepCopy(const YXmlItem& source, YXmlItem* parent, int32 depth);
    void AppendCopiesOfChildren(const YXmlItem& source, int32 depth);
    // A new item that holds the parsed attributes, taken out of their own
    // objects (which stay, emptied), carved with them.
    static YXmlItem* NewWithAttributes(AttributeList& parsed, YLibraryInternals::YXmlBlockCarver& carver);
    // The same for this item, which must have no attributes yet.
    void TakeAttributes(AttributeList& parsed, YLibraryInternals::YXmlBlockCarver& carver);

    YXmlItem* parent_ = nullptr;
    YXmlItem* next_ = nullptr;
    YXmlItem* previous_ = nullptr;
    int32 depth_ = 0;
    ItemList children_;
    YString name_;
    YString text_;
    AttributeList attributes_;
    YAttribute* cachedAttribute_ = nullptr;
    YXmlItem* cachedSubItem_ = nullptr;
};

// Visits root, then every descendant in document order (each item before
// its children), without recursion, so that any depth is safe. The visitor
// must not add or remove children of items not yet visited.
template <class Item, class Visit>
void YVisitInOrder(Item& root, Visit visit) {
    visit(root);
    std::vector<std::pair<Item*, int32>> stack;
    stack.emplace_back(&root, 0);
    while (!stack.empty()) {
        Item* parent = stack.back().first;
        const int32 index = stack.back().second++;
        if (index >= parent->ChildCount()) {
            stack.pop_back();
            continue;
        }
        Item* child = parent->Child(index);
        visit(*child);
        if (child->ChildCount() > 0)
            stack.emplace_back(child, 0);
    }
}

// Attribute text as a whole number for readers that forgive bad input:
// text that is not a decimal number, or lies beyond 64 bits, reads as 0.
int64 YLenientInteger(const YString& text);

// The children of an item with a given name. Borrows the item.
class YXmlItemIterator {
public:
    YXmlItemIterator() {}
    YXmlItemIterator(YXmlItem& item, const YString& name) { Reset(item, name); }

    // Starts over on item's children named name: no current child, the next
    // Next gives the first. Init is the same operation.
    void Reset(YXmlItem& item, const YString& name);
    void Init(YXmlItem& item, const YString& name) { Reset(item, name); }
    YXmlItem* Next();
    YXmlItem* Current() const;
    // Deletes the current child; the next Next goes on with the one after it.
    void RemoveCurrent();

private:
    YXmlItem* item_ = nullptr;
    YXmlItem* current_ = nullptr;
    YString name_;
    int32 index_ = -1;
    bool removed_ = false;
};

// The children of an item whose names begin with a prefix.
class YXmlItemPrefixIterator {
public:
    YXmlItemPrefixIterator() {}
    YXmlItemPrefixIterator(YXmlItem& item, const YString& prefix) { Reset(item, prefix); }

    // Starts over on item's children whose names begin with prefix. Init is
    // the same operation.
    void Reset(YXmlItem& item, const YString& prefix);
    void Init(YXmlItem& item, const YString& prefix) { Reset(item, prefix); }
    YXmlItem* Next();
    YXmlItem* Current() const;

private:
    YXmlItem* item_ = nullptr;
    YXmlItem* current_ = nullptr;
    YString prefix_;
    int32 index_ = -1;
};

// Pre-order walk over an item's descendants; the root is current after
// Reset. Children replaced under the current item before Next are walked.
// The walk borrows its root.
class YXmlTreeIterator {
public:
    YXmlTreeIterator() {}
    explicit YXmlTreeIterator(YXmlItem& root) { Reset(root); }

    void Reset(YXmlItem& root);
    YXmlItem* Next();
    YXmlItem* Current() const;
    // Deletes the current item with its subtree; the next Next goes on with
    // the sibling that took its place. An item without a parent (the root
    // the walk was given) is emptied instead, since the caller owns it, and
    // the walk ends there.
    void RemoveCurrent();

private:
    // Opens a level only for an item with attributes or children; holds
    // the parent's level after a removal.
    YXmlItemStack stack_;
};
