#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/YSafeFolder.h"

// The folders a run works in, open, the most recently used last; and open
// folders every stride levels down the paths walked, so that a walk starts
// at most that many levels above where it goes: a deep tree costs each
// step a few levels, not its whole depth. The marks are never more than
// kMarks: a tree deeper than they reach at one stride has them every other
// stride instead. Every walk starts at or below the trusted anchor of its
// path and follows no link (see YPlatform::SafeFolder).
class YInstallFolders {
public:
    static constexpr size_t kSize = 8;
    static constexpr size_t kStride = 16;
    static constexpr size_t kMarks = 512;
    // The folders kept open beyond kSize: those a walk up a deep tree passes
    // between two marks, so that each of them is opened once, not once for
    // every few levels above it (never more than kMostKept).
    static constexpr size_t kMostKept = 64;

    // The open folder at path, kept for the next calls; with create, missing
    // folders are made (before and naming as SafeFolder::Open takes them)
    // and listed in *made. Returns the errno; *blocked names where a walk
    // stopped.
    int Reach(const std::string& path, bool create, const YPlatform::SafeFolder** folder,
              std::vector<std::string>* made = nullptr, std::string* blocked = nullptr,
              const YPlatform::SafeFolder::BeforeMaking* before = nullptr,
              const YPlatform::SafeFolder::Naming* naming = nullptr);
    // Closes what is open at path and below (it was removed).
    void Forget(const std::string& path);
    void Clear();

private:
    // Doubles the stride, keeping the marks that fall on it.
    void Thin();
    // Keeps folder, open at path, as the most recently used.
    void Keep(const std::string& path, std::unique_ptr<YPlatform::SafeFolder> folder);
    struct Entry {
        std::string path;
        std::unique_ptr<YPlatform::SafeFolder> folder;
    };
    std::vector<Entry> entries_;
    std::map<std::string, std::unique_ptr<YPlatform::SafeFolder>, std::less<>> marks_;
    size_t stride_ = kStride;
};
