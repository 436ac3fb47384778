// The file operations an administrator's run does for a person below their
// home, the person swapping each item (or its parent) for a link as it is
// made: nothing of root's elsewhere changes its mode or owner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/YException.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/support/YMadeSwap.h"
#include "tests/support/YTestSupport.h"

namespace {

constexpr uid_t kPerson = 65534;

// A folder of the person's below home, for what the operation writes.
std::string PersonsFolder(const std::string& home) {
    const std::string folder = home + "/kept";
    if (mkdir(folder.c_str(), 0755) != 0 || chown(folder.c_str(), kPerson, kPerson) != 0)
        ADD_FAILURE() << folder;
    return folder;
}

// A file of the person's with a mode of its own, which a replacement keeps.
std::string PersonsFile(const std::string& folder) {
    const std::string file = folder + "/store.xml";
    ytest::WriteFile(file, "<?xml version=\"1.0\"?><store/>");
    if (chmod(file.c_str(), 0640) != 0 || chown(file.c_str(), kPerson, kPerson) != 0)
        ADD_FAILURE() << file;
    return file;
}

const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> kMakers = {
    {"path", [](const std::string& home) {
         try {
             YFile::CreatePath(YString((home + "/p/q/r").c_str()));
         } catch (const YException&) {
         }
     }},
    {"xml", [](const std::string& home) {
         const std::string file = PersonsFile(PersonsFolder(home));
         YXmlItem root;
         root.SetName("store");
         try {
             root.SaveFile(YString(file.c_str()), false, YString("utf-8"));
         } catch (const YException&) {
         }
     }},
    {"gzip", [](const std::string& home) {
         YMemoryStream stream;
         stream.Write("packed", 6);
         YFile::WriteGzipFile(stream, YString((PersonsFolder(home) + "/out.gz").c_str()));
     }},
    {"copy", [](const std::string& home) {
         const std::string folder = PersonsFolder(home);
         ytest::WriteFile(ytest::TempDir() + "/program", "#!/bin/sh\n");
         chmod((ytest::TempDir() + "/program").c_str(), 0755);
         try {
             YFile::CopyFile(YString((ytest::TempDir() + "/program").c_str()), YString((folder + "/copy").c_str()));
         } catch (const YException&) {
         }
     }},
};

TEST(YMadeSwapTest, ALinkInPlaceOfAMadeItemOrItsParentChangesNothingOfRoots) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    for (const auto& maker : kMakers)
        for (ytest::MadeSwap swap : {ytest::MadeSwap::Item, ytest::MadeSwap::Parent}) {
            // A replacement's rename through a swapped parent is a rename, not
            // a change of mode or owner: not asked here.
            if (maker.first == "xml" && swap == ytest::MadeSwap::Parent)
                continue;
            EXPECT_GT(ytest::ExpectMadeSwapsChangeNothing(maker.first, swap, kPerson, maker.second), 0)
                << maker.first << " " << int(swap);
        }
}

}  // namespace
