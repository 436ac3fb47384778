/*
 * Holds the installed items in a compact form and carries them to and from the state's XML. An
 * entry has either its whole path or just a name with the index of the folder entry it lies in,
 * and following those indexes must end at an entry with a whole path. Chain remembers which
 * entries make up the last text built, so Paths and Lines cut that text back to the shared folder
 * and append what differs. Reading goes the other way, finding each item's folder among the
 * folders read shortly before.
 */
#include "setup/engine/YInstallRecord.h"

#include <algorithm>
#include <cstring>

#include "core/YEncoding.h"
#include "core/YSharedBuffer.h"
#include "io/YMemoryStream.h"
#include "io/YXmlEntities.h"
#include "io/YXmlItem.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallPlaces.h"
#include "setup/engine/YInstallVocabulary.h"

namespace {

// Stands for the path in an item's line until the path takes its place.
const char kPathMark[] = "\x01";

// The text as the document writer puts it in an attribute's value.
std::string Escaped(const YString& text) {
    const YSharedBuffer bytes = YXmlEscape(YXmlEntityTable::Standard(), text).ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

}  // namespace

// The path comes separately from the item, because an entry of the record may hold just a name and
// Lines passes a mark to be replaced later.
void YDescribeInstallRecordItem(YXmlItem& item, const YInstallRecordItem& one, const YString& path) {
    item.SetAttribute(YString("path"), path);
    if (one.type == YInstallRecordItem::kFolder) {
        item.SetAttribute(YString("type"), YString("dir"));
    } else if (one.type == YInstallRecordItem::kLink) {
        item.SetAttribute(YString("type"), YString("link"));
        item.SetAttribute(YString("target"), one.target);
    } else {
        item.SetAttribute(YString("size"), YString::FromInt64(one.size, 10, 0, u' '));
        item.SetAttribute(YString("md5"), one.md5);
        if (one.kept.Length() > 0) item.SetAttribute(YString("kept"), one.kept);
    }
}

// The name replaces whatever path the item carried. The folder index is not checked here: it must
// belong to an entry already in the record, as PathOf follows it blindly.
void YInstallRecord::AddIn(size_t folder, const YString& name, const YInstallRecordItem& item) {
    entries_.push_back(Entry{int64(folder), item});
    entries_.back().item.path = name;
}

void YInstallRecord::Append(const YInstallRecord& other) {
    const int64 offset = int64(entries_.size());
    // Folder indexes move along with the entries: appended to a record of 5, an entry lying in
    // number 2 then lies in number 7. Entries with a whole path keep -1.
    for (const Entry& entry : other.entries_)
        entries_.push_back(Entry{entry.in < 0 ? -1 : entry.in + offset, entry.item});
}

YString YInstallRecord::PathOf(size_t index) const {
    std::vector<size_t> chain;
    // Gathers the indexes from the item up to the entry with a whole path, so the text is then
    // built from the back of chain.
    for (size_t at = index;; at = size_t(entries_[at].in)) {
        chain.push_back(at);
        if (entries_[at].in < 0) break;
    }
    YString path = entries_[chain.back()].item.path;
    for (size_t k = chain.size() - 1; k-- > 0;) {
        // A folder of "/" already ends in the separator, and a second one would give "//name".
        if (!(path.Length() == 1 && path.CharAt(0) == u'/')) path.AppendText("/");
        path.Append(entries_[chain[k]].item.path);
    }
    return path;
}

YInstallRecordItem YInstallRecord::operator[](size_t index) const {
    YInstallRecordItem item = entries_[index].item;
    if (entries_[index].in >= 0) item.path = PathOf(index);
    return item;
}

std::vector<YInstallRecordItem> YInstallRecord::Items() const {
    std::vector<YInstallRecordItem> items;
    items.reserve(entries_.size());
    for (size_t i = 0; i < entries_.size(); ++i) items.push_back((*this)[i]);
    return items;
}

// Counts the characters as stored, where an item lying in a folder adds just its name, so this is
// not the total length of the whole paths.
size_t YInstallRecord::PathChars() const {
    size_t chars = 0;
    for (const Entry& entry : entries_) chars += size_t(entry.item.path.Length());
    return chars;
}

// Returns how much of the caller's text can stay. The caller must cut its text to that length,
// append the missing entries in order and report each through Appended. With "/a/b" built and
// "/a/c" wanted, the chain is cut back to "/a", the result is 2 and "c" alone is missing.
size_t YInstallRecord::Chain::Reach(size_t index, std::vector<size_t>* missing) {
    // The record may have grown since the last call; new entries start with -1, meaning that they
    // are not part of the text.
    if (place_.size() < record_.entries_.size()) place_.resize(record_.entries_.size(), -1);
    // The items from index up to one whose path stands in the text, or to
    // one named by its whole path.
    missing->clear();
    size_t at = index;
    for (;;) {
        if (place_[at] >= 0) break;
        missing->push_back(at);
        if (record_.entries_[at].in < 0) break;
        at = size_t(record_.entries_[at].in);
    }
    const size_t keep = place_[at] >= 0 ? size_t(place_[at]) + 1 : 0;
    while (chain_.size() > keep) {
        // Entries cut from the chain must lose their place, or a later call would take their text
        // as still standing.
        place_[chain_.back().first] = -1;
        chain_.pop_back();
    }
    // Gathered from the item upwards, but appended from the outermost folder downwards.
    std::reverse(missing->begin(), missing->end());
    return chain_.empty() ? 0 : chain_.back().second;
}

void YInstallRecord::Chain::Appended(size_t index, size_t end) {
    place_[index] = int64(chain_.size());
    chain_.emplace_back(index, end);
}

// The result refers to the object's own text, which the next call changes; copy it to keep it.
const YString& YInstallRecord::Paths::Of(size_t index) {
    text_.Truncate(int32(chain_.Reach(index, &missing_)));
    for (const size_t one : missing_) {
        const Entry& entry = record_.entries_[one];
        if (entry.in >= 0 && !(text_.Length() == 1 && text_.CharAt(0) == u'/')) text_.AppendText("/");
        text_.Append(entry.item.path);
        chain_.Appended(one, size_t(text_.Length()));
    }
    return text_;
}

bool YInstallRecord::Lines::Next(std::string& out) {
    if (next_ >= record_.entries_.size()) return false;
    const size_t index = next_++;
    // This text holds escaped UTF-8, so the ends kept in the chain are byte counts after escaping.
    // Each folder name is thus escaped once for a run of items below it.
    text_.resize(chain_.Reach(index, &missing_));
    for (const size_t one : missing_) {
        const Entry& entry = record_.entries_[one];
        if (entry.in >= 0 && !(text_.size() == 1 && text_[0] == '/')) text_ += '/';
        text_ += Escaped(entry.item.path);
        chain_.Appended(one, text_.size());
    }
    // The line as the writer makes it, with the path's place marked.
    YXmlItem item;
    item.SetName(YString("item"));
    YDescribeInstallRecordItem(item, record_.entries_[index].item, YString(kPathMark));
    YMemoryStream stream;
    {
        // The inner block ends the writer, after its flush, before the stream's bytes are read.
        YTextWriter writer;
        writer.Open(stream, YString("utf-8"));
        item.WriteIndented(writer, YXmlEntityTable::Standard(), 2);
        writer.Flush();
    }
    const std::string line(reinterpret_cast<const char*>(stream.GetBuffer().Data()),
                           static_cast<size_t>(stream.GetLength()));
    // Any other value holding the mark has its quotes escaped.
    const std::string marked = std::string(" path=\"") + kPathMark + "\"";
    const size_t at = line.find(marked);
    // The 7 characters of ' path="' stay, the mark gives way to the escaped path, and the rest
    // resumes at the closing quote, 8 characters after the match began.
    out.append(line, 0, at + 7);
    out += text_;
    out.append(line, at + marked.size() - 1, std::string::npos);
    return true;
}

std::string YInstallRecordKey(const YString& path) { return YRun::SystemText(path); }

void YKeepKeptName(YInstallRecordItem& again, const YInstallRecordItem& earlier) {
    // A kept name already set in again wins, and nothing is carried over unless both items are
    // files.
    if (again.kept.Length() == 0 && again.type == YInstallRecordItem::kFile && earlier.type == YInstallRecordItem::kFile)
        again.kept = earlier.kept;
}

void YWriteInstallRecord(YXmlItem& root, const std::vector<YInstallRecordItem>& record) {
    // Goes backwards because deleting a child moves the later ones down. The new list is added
    // even for an empty record, so reading it back reports that a record exists.
    for (int32 i = root.ChildCount() - 1; i >= 0; --i)
        if (YIsInstallElement(*root.Child(i), "installrecord")) root.DeleteSubItem(i);
    YXmlItem* list = root.AddSubItem(YString("installrecord"));
    for (int32 i = 0; i < static_cast<int32>(record.size()); ++i) {
        const YInstallRecordItem& one = record[i];
        YXmlItem* item = list->AddSubItem(YString("item"));
        YDescribeInstallRecordItem(*item, one, one.path);
    }
}

namespace {

// Calls take with each item of the root's "installrecord"; false when it
// has none.
template <class Take>
bool ReadRecordItems(const YXmlItem& root, Take take) {
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        const YXmlItem& list = *root.Child(i);
        if (!YIsInstallElement(list, "installrecord")) continue;
        for (int32 k = 0; k < list.ChildCount(); ++k) {
            const YXmlItem& item = *list.Child(k);
            if (!YIsInstallElement(item, "item")) continue;
            YInstallRecordItem one;
            // Items already handed to take stay with the caller if a later one lacks a required
            // attribute and throws.
            one.path = YRun::SlashesAsOne(item.GetRequiredAttribute(YString("path")));
            const YString type = item.GetAttribute(YString("type"), YString());
            if (YIsInstallOp(type, "dir")) {
                one.type = YInstallRecordItem::kFolder;
            } else if (YIsInstallOp(type, "link")) {
                one.type = YInstallRecordItem::kLink;
                one.target = item.GetRequiredAttribute(YString("target"));
            } else {
                // Whatever is neither "dir" nor "link" is read as a file and so must have a size
                // and a checksum.
                one.size = YString::ToInt64(item.GetRequiredAttribute(YString("size")), 10);
                one.md5 = item.GetRequiredAttribute(YString("md5"));
                one.kept = item.GetAttribute(YString("kept"), YString());
            }
            take(one);
        }
        // The first "installrecord" ends the search, even when it holds no items.
        return true;
    }
    return false;
}

// The first count characters of a and b are the same.
bool SameStart(const YString& a, const YString& b, int32 count) {
    const char16* x = a.OwnedChars();
    const char16* y = b.OwnedChars();
    // A direct memory comparison is possible when both texts give access to their characters;
    // otherwise they are compared one by one. Both must hold at least count characters.
    if (x != nullptr && y != nullptr) return std::memcmp(x, y, size_t(count) * sizeof(char16)) == 0;
    for (int32 i = 0; i < count; ++i)
        if (a.CharAt(i) != b.CharAt(i)) return false;
    return true;
}

}  // namespace

bool YReadInstallRecord(const YXmlItem& root, std::vector<YInstallRecordItem>& record) {
    return ReadRecordItems(root, [&](const YInstallRecordItem& one) { record.push_back(one); });
}

bool YReadInstallRecord(const YXmlItem& root, YInstallRecord& record) {
    // The folders read last, with their whole paths, the latest last.
    constexpr size_t kRecent = 8;
    std::vector<std::pair<size_t, YString>> recent;
    return ReadRecordItems(root, [&](const YInstallRecordItem& one) {
        const YString& path = one.path;
        bool added = false;
        // Tries the latest folder first. Just the direct parent can match: for "/a/b/c" the folder
        // "/a" leaves "b/c", which YIsInstallName refuses for its '/'.
        for (size_t k = recent.size(); k-- > 0 && !added;) {
            const YString& folder = recent[k].second;
            const int32 length = folder.Length();
            if (path.Length() <= length + 1 || path.CharAt(length) != u'/' || !SameStart(path, folder, length))
                continue;
            const YString name = path.Mid(length + 1, path.Length() - length - 1);
            if (!YIsInstallName(name)) continue;
            record.AddIn(recent[k].first, name, one);
            added = true;
        }
        // With no parent among the recent folders the item keeps its whole path, which costs room
        // but gives the same PathOf.
        if (!added) record.push_back(one);
        if (one.type != YInstallRecordItem::kFolder || path.Length() < 2 || path.CharAt(0) != u'/' ||
            path.CharAt(path.Length() - 1) == u'/')
            return;
        if (recent.size() >= kRecent) recent.erase(recent.begin());
        // Entries are only appended while reading, so this index stays right, also when the record
        // held items before.
        recent.emplace_back(record.size() - 1, path);
    });
}

