#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "setup/engine/YInstallRun.h"

// What writing a file shares with the rest of a run.
struct YInstallRun::Known {
    std::unordered_map<std::string, YInstallRecordItem> earlier;
    std::unordered_set<std::string> written;
};
