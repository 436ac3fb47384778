// A program with administrator rights started with LD_LIBRARY_PATH: the
// loader searches the folders it names first, so a library is refused where
// one of them is no fixed folder or someone else may change it, and the
// words name that folder as LD_LIBRARY_PATH's (not a library's) with the road
// that works: the program started without it, or with root's folders alone.
// The person's folder is a real second user's (uid 65534).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/YTestSupport.h"

namespace {

namespace fs = std::filesystem;

// What the probe said of the library, started with the environment entry
// added ("" for none) from the folder.
std::string ProbeLoads(const std::string& folder, const std::string& entry, const std::string& library) {
    const std::string command = "cd '" + folder + "' && exec env -u LD_LIBRARY_PATH " +
                                (entry.empty() ? std::string() : "'" + entry + "' ") + "'" + YMODULE_PROBE +
                                "' load-library '" + library + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "(not started)";
    std::string output;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    pclose(pipe);
    const size_t at = output.find("library=");
    return at == std::string::npos ? "(no answer) " + output
                                   : output.substr(at + 8, output.find('\n', at) - at - 8);
}

TEST(YLibraryEnvironmentTest, AFolderLdLibraryPathNamesIsNamedAsItsWithTheRoadThatWorks) {
    if (geteuid() != 0) GTEST_SKIP() << "the judgement belongs to a process with administrator rights";
    constexpr uid_t kPerson = 65534;
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    // The administrator's library, which needs one of its own beside it.
    const std::string roots = ytest::TempDir() + "/modules", library = roots + "/libyfixture_runpath.so";
    fs::create_directories(roots);
    ytest::WriteFile(library, ytest::ReadFile(YFIXTURE_RUNPATH));
    ytest::WriteFile(roots + "/libyfixture_needed.so", ytest::ReadFile(YFIXTURE_NEEDED));
    const std::string persons = ytest::TempDir() + "/persons";
    fs::create_directories(persons);
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    const std::string refused = "The library \"" + library + "\" is not loaded: the loader looks for what it needs "
                                "first in \"";
    const struct {
        const char* name;
        std::string entry;
        std::string said;
    } cases[] = {
        {"a folder of the person's", "LD_LIBRARY_PATH=" + persons,
         refused + persons + "\", which LD_LIBRARY_PATH names and someone other than the administrator may change, "
         "and this process has administrator rights. Start the program without LD_LIBRARY_PATH, or with only folders "
         "that nobody but the administrator may change."},
        {"a relative folder", "LD_LIBRARY_PATH=persons",
         refused + "persons\", which LD_LIBRARY_PATH names and which names no fixed folder, and this process has "
         "administrator rights. Start the program without LD_LIBRARY_PATH, or with only absolute folders that nobody "
         "but the administrator may change."},
        // The roads the words name.
        {"without LD_LIBRARY_PATH", "", "loaded"},
        {"with a folder only the administrator may change", "LD_LIBRARY_PATH=" + roots, "loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.said, ProbeLoads(ytest::TempDir(), c.entry, library));
    }
}

}  // namespace
