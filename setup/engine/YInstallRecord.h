#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// What a run created, as "setup.state" records it in "installrecord".
struct YInstallRecordItem {
    enum Type : int32 { kFile = 0, kFolder = 1, kLink = 2 };
    YString path;
    int32 type = kFile;
    int64 size = 0;
    YString md5;     // upper-case hexadecimal; files only
    YString target;  // links only
    // Files only: the name, in the same folder, of the person's own file
    // that was found at path and kept there; the uninstallation puts it back.
    YString kept;
};

// A run's record, in the order the items were made. An item made in a
// folder recorded before it keeps only its name and that folder's place:
// a deep tree's record takes room in proportion to its depth, not to the
// square of it. Whole paths are built where they are asked for.
class YInstallRecord {
public:
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    // An item named by its whole path.
    void push_back(const YInstallRecordItem& item) { entries_.push_back(Entry{-1, item}); }
    // An item called name in the folder recorded at index folder (item's
    // own path is not looked at).
    void AddIn(size_t folder, const YString& name, const YInstallRecordItem& item);
    // Every item of other after these.
    void Append(const YInstallRecord& other);
    // The item with its whole path.
    YInstallRecordItem operator[](size_t index) const;
    YInstallRecordItem back() const { return (*this)[size() - 1]; }
    YString PathOf(size_t index) const;
    // The index of the folder the item lies in, or -1 when it is named by
    // its whole path.
    int64 FolderOf(size_t index) const { return entries_[index].in; }
    // The item as held: its path is its name when FolderOf is not -1.
    const YInstallRecordItem& HeldAt(size_t index) const { return entries_[index].item; }
    int32 TypeOf(size_t index) const { return entries_[index].item.type; }
    void SetMd5(size_t index, const YString& md5) { entries_[index].item.md5 = md5; }
    void SetKept(size_t index, const YString& kept) { entries_[index].item.kept = kept; }
    // The items with their whole paths.
    std::vector<YInstallRecordItem> Items() const;
    // The characters of path text the record holds.
    size_t PathChars() const;

    // The items whose paths begin the path made last, each with where its
    // path ends in that text: the next item's path is made from it, a walk
    // along the record (either way) costing each item only the names it
    // does not share with the one before.
    class Chain {
    public:
        explicit Chain(const YInstallRecord& record) : record_(record) {}
        // Forgets what does not begin the path of the item at index; the
        // length of the text to keep, and in *missing the items to append
        // to it, in order, each then told by Appended.
        size_t Reach(size_t index, std::vector<size_t>* missing);
        void Appended(size_t index, size_t end);

    private:
        const YInstallRecord& record_;
        std::vector<std::pair<size_t, size_t>> chain_;
        // Where each item stands in chain_, or -1.
        std::vector<int64> place_;
    };

    // Items' whole paths, each made from the one made before (see Chain).
    class Paths {
    public:
        explicit Paths(const YInstallRecord& record) : record_(record), chain_(record) {}
        const YString& Of(size_t index);

    private:
        const YInstallRecord& record_;
        Chain chain_;
        YString text_;
        std::vector<size_t> missing_;
    };

    // The record's lines, as the document writer writes the items of an
    // "installrecord" that is a child of a document's root, one after the
    // other: each whole path is built once, from the one before it.
    class Lines {
    public:
        explicit Lines(const YInstallRecord& record) : record_(record), chain_(record) {}
        // Appends the next item's line to out; false after the last.
        bool Next(std::string& out);

    private:
        const YInstallRecord& record_;
        size_t next_ = 0;
        Chain chain_;
        // The escaped UTF-8 path of the last item.
        std::string text_;
        std::vector<size_t> missing_;
    };

private:
    struct Entry {
        // The index of the folder the item lies in, or -1: item.path is
        // then its whole path, else only its name.
        int64 in;
        YInstallRecordItem item;
    };
    std::vector<Entry> entries_;
};

// A recorded path as a key for lookups: the same text gives the same key.
std::string YInstallRecordKey(const YString& path);

// An item made again keeps the name of the person's file kept beside the
// earlier one, unless it has one of its own.
void YKeepKeptName(YInstallRecordItem& again, const YInstallRecordItem& earlier);

// Adds the record as "installrecord" (replacing one there) to the root.
void YWriteInstallRecord(YXmlItem& root, const std::vector<YInstallRecordItem>& record);
// The "installrecord" of a loaded state; false when it has none.
bool YReadInstallRecord(const YXmlItem& root, std::vector<YInstallRecordItem>& record);
// The same held as the run holds its record: an item whose path is that of
// a folder read shortly before it (absolute, not "/" and not ending in
// "/"), a "/" and a name (see YIsInstallName) is kept as that folder's
// index and the name. Any other item keeps its whole path.
bool YReadInstallRecord(const YXmlItem& root, YInstallRecord& record);
// The attributes of the record item one, whose path is path, on item.
void YDescribeInstallRecordItem(YXmlItem& item, const YInstallRecordItem& one, const YString& path);
