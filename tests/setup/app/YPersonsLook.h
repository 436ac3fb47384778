#pragma once

#include <filesystem>
#include <string>

#include "core/YString.h"
#include "io/YFile.h"
#include "tests/support/YTestSupport.h"

// A look of a person's own (or the shared one) that a run loads as its
// windows start: the tests' road for a person's code into a run.
namespace personslook {

inline std::string ToText(const YString& text) {
    const YSharedBuffer utf8 = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(utf8.Data()), size_t(utf8.Size()));
}

// The style repository folder of a person whose home is home, as the file
// layer names it below a home; empty where that cannot be told.
inline std::string RepositoryBelow(const std::string& home) {
    const std::string own = ytest::HomeDir(), repository = ToText(YFile::GetStyleRepositoryFolder(true));
    return own == repository.substr(0, own.size()) ? home + repository.substr(own.size()) : std::string();
}

// Plants in the style repository folder one whose default look, name, is
// made by the library source, copied to module, as its style "<name>Trap":
// a process that reads that repository when its windows start loads it.
// The look's data is a copy of the pack data where given (a module that
// makes that style then makes the look whole), else a few bytes.
inline void PlantLook(const std::string& folder, const std::string& source, const std::string& module,
                      const std::string& name, const std::string& data = "") {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(source, module, std::filesystem::copy_options::overwrite_existing);
    if (data.empty())
        ytest::WriteFile(folder + "/look.yrf", "look");
    else
        std::filesystem::copy_file(data, folder + "/look.yrf", std::filesystem::copy_options::overwrite_existing);
    ytest::WriteFile(folder + "/ystylerepository.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<stylerepository defaultinstance=\"" + name +
                         "\"><implementation module=\"" + module + "\" name=\"" + name +
                         "Trap\" description=\"d\" copyright=\"c\"/><instance name=\"" + name + "\" style=\"" +
                         name + "Trap\" datapath=\"look.yrf\"/></stylerepository>\n");
}

}  // namespace personslook
