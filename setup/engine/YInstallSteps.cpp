#include "setup/engine/YInstallSteps.h"

#include <algorithm>
#include <cstring>

void YInstallFolderTable::Clear() {
    nodes_.assign(1, Node{kTop, 0, 0, std::string()});
    children_.clear();
    last_ = kTop;
    lastText_.clear();
    bytes_ = 0;
}

YInstallFolderTable::Id YInstallFolderTable::Child(Id parent, const std::string& name) {
    std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
    key += name;
    const auto found = children_.find(key);
    if (found != children_.end()) return found->second;
    const Id id = Id(nodes_.size());
    nodes_.push_back(Node{parent, nodes_[parent].length + 1 + name.size(), nodes_[parent].depth + 1, name});
    children_.emplace(std::move(key), id);
    bytes_ += name.size();
    return id;
}

YInstallFolderTable::Id YInstallFolderTable::Find(std::string_view text) {
    // How far text is the text of the folder found last, and the deepest
    // folder of its way that text begins with.
    const size_t most = std::min(text.size(), lastText_.size());
    size_t common = 0;
    while (common + 64 <= most && std::memcmp(text.data() + common, lastText_.data() + common, 64) == 0) common += 64;
    while (common < most && text[common] == lastText_[common]) ++common;
    Id at = last_;
    while (at != kTop && !(Length(at) <= common && (Length(at) == text.size() || text[Length(at)] == '/')))
        at = Parent(at);
    for (size_t from = Length(at); from < text.size();) {
        // text[from] is the "/" before the next name.
        size_t end = text.find('/', from + 1);
        if (end == std::string_view::npos) end = text.size();
        at = Child(at, std::string(text.substr(from + 1, end - from - 1)));
        from = end;
    }
    last_ = at;
    lastText_.assign(text.data(), text.size());
    return at;
}

std::string YInstallFolderTable::Text(Id id, size_t room) const {
    std::string text;
    text.reserve(Length(id) + room);
    text.resize(Length(id), '/');
    for (Id at = id; at != kTop; at = Parent(at)) {
        const Node& node = nodes_[at];
        std::memcpy(&text[node.length - node.name.size()], node.name.data(), node.name.size());
    }
    return text;
}

void YInstallFolderTable::Move(Id from, Id to, std::string* text) const {
    // Up from both to where their ways meet, then down to, by its names.
    std::vector<Id> down;
    Id up = from;
    while (nodes_[up].depth > nodes_[to].depth) up = Parent(up);
    Id at = to;
    while (nodes_[at].depth > nodes_[up].depth) {
        down.push_back(at);
        at = Parent(at);
    }
    while (up != at) {
        up = Parent(up);
        down.push_back(at);
        at = Parent(at);
    }
    text->resize(Length(at));
    for (size_t k = down.size(); k-- > 0;) {
        *text += '/';
        *text += nodes_[down[k]].name;
    }
}
