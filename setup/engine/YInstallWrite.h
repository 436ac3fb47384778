#pragma once

#include <future>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>

#include "core/YString.h"
#include "core/YTypes.h"
#include "platform/YSafeFolder.h"
#include "setup/engine/YInstallRun.h"

// What writing a file shares with the rest of a run.
struct YInstallRun::Known {
    std::unordered_map<std::string, YInstallRecordItem> earlier;
    std::unordered_set<std::string> written;
};

// The file WriteFile is writing.
struct YInstallRun::NewFile {
    YString path;
    std::string target;
    // Its name in folder.
    std::string name;
    const YPlatform::SafeFolder* folder = nullptr;
    int64 size = 0;
    // New in a folder the run made: it gets its own name once whole.
    bool direct = false;
    bool replacing = false;
    // Made without a name.
    bool unnamed = false;
    uint16 mode = 0;
    // Its work name while it is written, and the name the file it replaces
    // is kept under (FreeWorkName).
    std::string fresh;
    std::string old;
    // The person's file found at path, kept beside it under this name.
    YString keptName;
    int fd = -1;
    // The file's name now, for the cleanup of a failure: none while unnamed.
    std::string current;
    // Digested from the library beside the writing: a large deferred file
    // from a stored entry.
    bool later = false;
    std::shared_future<std::pair<int, YString>> sourceDigest;
};
