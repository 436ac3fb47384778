#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Paths as the folder above and a name, each folder held once: the paths of
// a deep tree share their folders instead of each holding the whole text
// above it. Texts are taken as they are ("//" holds an empty name).
class YInstallFolderTable {
public:
    using Id = uint32_t;
    // Above "/" and every folder in it: its text is empty, theirs is "/"
    // and their name.
    static constexpr Id kTop = 0;

    YInstallFolderTable() { Clear(); }
    void Clear();
    // The folder at the absolute text, added when new. Found from the one
    // found last: the next is mostly that one, one near it, or below it.
    Id Find(std::string_view text);
    Id Parent(Id id) const { return nodes_[id].parent; }
    const std::string& Name(Id id) const { return nodes_[id].name; }
    size_t Length(Id id) const { return nodes_[id].length; }
    // The whole text of a folder, with room for room more bytes.
    std::string Text(Id id, size_t room = 0) const;
    // Makes *text, the text of the folder from, the text of the folder to:
    // between folders near each other it costs the names between them.
    void Move(Id from, Id to, std::string* text) const;
    // The bytes of text the table holds.
    size_t Bytes() const { return bytes_; }

private:
    Id Child(Id parent, const std::string& name);
    struct Node {
        Id parent;
        size_t length;
        // The folders above it.
        size_t depth;
        std::string name;
    };
    std::vector<Node> nodes_;
    // The folder above (its bytes) and the name, to the folder.
    std::unordered_map<std::string, Id> children_;
    Id last_ = kTop;
    std::string lastText_;
    size_t bytes_ = 0;
};

// A run's steps, their paths held in a folder table: what the run noted,
// in order.
template <class Step>
class YInstallStepList {
public:
    // The folder of a step held by its whole path.
    static constexpr YInstallFolderTable::Id kWhole = UINT32_MAX;

    size_t size() const { return steps_.size(); }
    bool empty() const { return steps_.empty(); }
    void clear() {
        steps_.clear();
        folders_.Clear();
        walked_ = YInstallFolderTable::kTop;
        walkedText_.clear();
    }
    void push_back(const Step& step) {
        const size_t slash = step.path.find_last_of('/');
        if (step.path.empty() || step.path[0] != '/' || slash == std::string::npos) {
            steps_.push_back(Noted{step.kind, kWhole, step.path, step.extra});
            return;
        }
        const YInstallFolderTable::Id folder =
            slash == 0 ? YInstallFolderTable::kTop : folders_.Find(std::string_view(step.path.data(), slash));
        steps_.push_back(Noted{step.kind, folder, step.path.substr(slash + 1), step.extra});
    }
    void pop_back() { steps_.pop_back(); }
    void resize(size_t count) { steps_.resize(count); }
    void erase(size_t index) { steps_.erase(steps_.begin() + long(index)); }
    char KindAt(size_t index) const { return steps_[index].kind; }
    const std::string& ExtraAt(size_t index) const { return steps_[index].extra; }
    // The folder the step's path lies in, in Folders(), and its name; or
    // kWhole, and the whole path.
    YInstallFolderTable::Id FolderAt(size_t index) const { return steps_[index].folder; }
    const std::string& NameAt(size_t index) const { return steps_[index].name; }
    const YInstallFolderTable& Folders() const { return folders_; }
    // The step with its whole path.
    Step operator[](size_t index) const {
        const Noted& noted = steps_[index];
        Step step;
        step.kind = noted.kind;
        step.extra = noted.extra;
        if (noted.folder == kWhole) {
            step.path = noted.name;
        } else {
            step.path = folders_.Text(noted.folder, 1 + noted.name.size());
            step.path += '/';
            step.path += noted.name;
        }
        return step;
    }
    // The step with its whole path into *step, its path made from the one
    // made by the call before: a walk along the steps costs each only the
    // names its path does not share with the one before.
    void Walk(size_t index, Step* step) {
        const Noted& noted = steps_[index];
        step->kind = noted.kind;
        step->extra = noted.extra;
        if (noted.folder == kWhole) {
            step->path = noted.name;
            return;
        }
        folders_.Move(walked_, noted.folder, &walkedText_);
        walked_ = noted.folder;
        step->path.assign(walkedText_);
        step->path += '/';
        step->path += noted.name;
    }
    // The bytes of path text held.
    size_t PathBytes() const {
        size_t bytes = folders_.Bytes();
        for (const Noted& noted : steps_) bytes += noted.name.size();
        return bytes;
    }

private:
    struct Noted {
        char kind;
        // kWhole: name is the whole path.
        YInstallFolderTable::Id folder;
        std::string name;
        std::string extra;
    };
    std::vector<Noted> steps_;
    YInstallFolderTable folders_;
    // The folder Walk reached last, and its text.
    YInstallFolderTable::Id walked_ = YInstallFolderTable::kTop;
    std::string walkedText_;
};

// Paths held as digests of their texts: a deep tree's take a few bytes
// each. Two paths that shared a digest would both count as held, so it
// serves only where that costs no more than a refusal.
class YInstallPathDigests {
public:
    void insert(const std::string& path) { digests_.insert(Of(path)); }
    size_t count(const std::string& path) const { return digests_.count(Of(path)); }
    void clear() { digests_.clear(); }
    static size_t Of(const std::string& path) { return std::hash<std::string>()(path); }

private:
    std::unordered_set<size_t> digests_;
};
