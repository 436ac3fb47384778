#include "setup/engine/YInstallFolders.h"

#include <algorithm>
#include <string_view>

#include "setup/engine/YInstallPaths.h"

using YPlatform::SafeFolder;
using YRun::Holds;

namespace {

size_t DepthOf(const std::string& path) {
    return path == "/" ? 0 : static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
}

}  // namespace

void YInstallFolders::Clear() {
    entries_.clear();
    marks_.clear();
    stride_ = kStride;
}

void YInstallFolders::Thin() {
    stride_ *= 2;
    for (auto it = marks_.begin(); it != marks_.end();)
        it = DepthOf(it->first) % stride_ != 0 ? marks_.erase(it) : std::next(it);
}

void YInstallFolders::Forget(const std::string& path) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& entry) { return Holds(path, entry.path); }),
                   entries_.end());
    for (auto it = marks_.lower_bound(path); it != marks_.end() && it->first.compare(0, path.size(), path) == 0;)
        it = Holds(path, it->first) ? marks_.erase(it) : std::next(it);
}

int YInstallFolders::Reach(const std::string& path, bool create, const SafeFolder** folder,
                           std::vector<std::string>* made, std::string* blocked,
                           const SafeFolder::BeforeMaking* before, const SafeFolder::Naming* naming) {
    for (size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].path != path) continue;
        std::rotate(entries_.begin() + long(i), entries_.begin() + long(i) + 1, entries_.end());
        *folder = entries_.back().folder.get();
        return 0;
    }
    const size_t depth = DepthOf(path);
    // Where the folder level levels down path ends in it: found from the
    // one found before, the first from the end of path. The marks looked at
    // lie near path, not near the top of a deep tree.
    size_t endLevel = depth;
    size_t end = path.size();
    const auto endOf = [&](size_t level) {
        for (; endLevel > level; --endLevel) end = path.rfind('/', end - 1);
        for (; endLevel < level; ++endLevel) {
            const size_t next = path.find('/', end + 1);
            end = next == std::string::npos ? path.size() : next;
        }
        return end;
    };
    // The deepest open folder above path, at or below the trusted anchor.
    const std::string anchor = YRun::AnchorOf(path);
    const SafeFolder* from = nullptr;
    size_t fromDepth = 0;
    for (;;) {
        // The longest first: each looked at whole only when its text could
        // end where a name of path ends.
        from = nullptr;
        std::vector<const Entry*> above;
        for (const Entry& entry : entries_)
            if (entry.path.size() >= anchor.size() && entry.path.size() < path.size() &&
                (path[entry.path.size()] == '/' || entry.path == "/"))
                above.push_back(&entry);
        std::sort(above.begin(), above.end(),
                  [](const Entry* a, const Entry* b) { return a->path.size() > b->path.size(); });
        for (const Entry* entry : above)
            if (Holds(entry->path, path)) {
                from = entry->folder.get();
                break;
            }
        fromDepth = DepthOf(from != nullptr ? from->Path() : anchor);
        const size_t stride = stride_;
        for (size_t at = depth == 0 ? 0 : (depth - 1) / stride * stride; at > fromDepth; at -= stride) {
            const auto mark = marks_.find(std::string_view(path.data(), endOf(at)));
            if (mark == marks_.end()) continue;
            from = mark->second.get();
            fromDepth = at;
            break;
        }
        // The marks this walk leaves on its way must fit.
        const size_t first = (fromDepth / stride + 1) * stride;
        const size_t adding = first < depth ? (depth - 1 - first) / stride + 1 : 0;
        if (marks_.size() + adding <= kMarks) break;
        Thin();
    }
    int error = 0;
    // Marks on the way down, then the folder itself.
    for (size_t at = (fromDepth / stride_ + 1) * stride_; at < depth; at += stride_) {
        const std::string stop = path.substr(0, endOf(at));
        std::unique_ptr<SafeFolder> mark(new SafeFolder);
        error = from != nullptr ? mark->OpenFrom(*from, stop, create, 0755, made, blocked, before, naming)
                                : mark->Open(anchor, stop, create, 0755, made, blocked, before, naming);
        if (error != 0) break;
        from = mark.get();
        marks_[stop] = std::move(mark);
    }
    // Without making anything, a level at a time from there, each level
    // kept: a walk up the tree (an uninstallation, an undo) then finds the
    // next folders open.
    if (error == 0 && !create && from != nullptr)
        for (size_t at = from->Path() == "/" ? 0 : from->Path().size();;) {
            const size_t next = path.find('/', at + 1);
            if (next == std::string::npos) break;
            const std::string level = path.substr(0, next);
            std::unique_ptr<SafeFolder> one(new SafeFolder);
            error = one->OpenFrom(*from, level, false, 0755, nullptr, blocked);
            if (error != 0) break;
            from = one.get();
            Keep(level, std::move(one));
            at = next;
        }
    std::unique_ptr<SafeFolder> open(new SafeFolder);
    if (error == 0)
        error = from != nullptr ? open->OpenFrom(*from, path, create, 0755, made, blocked, before, naming)
                                : open->Open(anchor, path, create, 0755, made, blocked, before, naming);
    if (error != 0) return error;
    *folder = open.get();
    Keep(path, std::move(open));
    return 0;
}

void YInstallFolders::Keep(const std::string& path, std::unique_ptr<SafeFolder> folder) {
    if (entries_.size() >= std::min(std::max(kSize, stride_ + 1), kMostKept)) entries_.erase(entries_.begin());
    entries_.push_back(Entry{path, std::move(folder)});
}
