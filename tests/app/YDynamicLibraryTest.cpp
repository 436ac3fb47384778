#include "app/YDynamicLibrary.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app/YModule.h"
#include "app/YSynchronization.h"
#include "core/YException.h"
#include "platform/YElevation.h"
#include "platform/YLibraryNeeds.h"
#include "tests/app/YChildProcess.h"
#include "tests/support/YTestSupport.h"

namespace {

std::string Narrow(const YString& s) {
    std::string out;
    for (int32 i = 0; i < s.Length(); ++i)
        out += char(s[i]);
    return out;
}

YString Text(const char* text) { return YString::FromText(text); }

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const YException& e) {
        EXPECT_EQ(e.Code(), 0);
        EXPECT_EQ(e.Context().Length(), 0);
        return Narrow(e.Message());
    }
    return "(no exception)";
}

intptr_t Call(YDynamicLibrary& library, const char* name, intptr_t v0 = 0, intptr_t v1 = 0) {
    YServiceParams params(v0, v1);
    return library.CallService(name, params);
}

bool Mapped(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

// Makes a module the host module for one test.
class YDynamicLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedHost_ = YHostModule;
        YHostModule = &host_;
    }
    void TearDown() override {
        YHostModule = savedHost_;
        YGlobalWindows = nullptr;
    }
    YWindowsModule host_;
    YModule* savedHost_ = nullptr;
};

TEST_F(YDynamicLibraryTest, FrameworkLibraryGetsTheHostsRecordAndAnswersServices) {
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    ASSERT_TRUE(library.IsLoaded());
    ASSERT_NE(library.Module(), nullptr);
    EXPECT_EQ(Narrow(library.Path()), YFIXTURE_FRAMEWORK);

    EXPECT_EQ(Call(library, "FixtureSum", 2, 40), 42);
    EXPECT_EQ(Call(library, "fixturesum", -7, 3), -4);
    EXPECT_EQ(Call(library, "NoSuchService"), -1);

    // The record: the host's memory table and lock and a copy of the path.
    EXPECT_EQ(Call(library, "FixtureRecord", 0), reinterpret_cast<intptr_t>(&YHostMemoryFunctions()));
    EXPECT_EQ(Call(library, "FixtureRecord", 1), reinterpret_cast<intptr_t>(YGlobalLockPointer));
    EXPECT_EQ(Call(library, "FixtureRecord", 2), intptr_t(std::string(YFIXTURE_FRAMEWORK).size()));

    // The library allocates through the host; the host's refusal reaches
    // the caller through the library.
    EXPECT_EQ(Call(library, "FixtureUseMemory", 0), 7);
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureUseMemory", 1); }), "NULL cannot be released.");

    EXPECT_NE(library.GetSymbol(Text("YFixturePluginMain")), nullptr);
    EXPECT_EQ(library.GetSymbol(Text("NoSuchSymbol")), nullptr);
}

TEST_F(YDynamicLibraryTest, StyleAndPluginRegistrationReachTheLibrarysModule) {
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    const intptr_t calls = Call(library, "FixtureState", 0);
    library.RegisterStyle(true);
    EXPECT_EQ(Call(library, "FixtureState", 1), 1);
    library.RegisterStyle(false);
    EXPECT_EQ(Call(library, "FixtureState", 1), 0);
    EXPECT_EQ(Call(library, "FixtureState", 0), calls + 2);

    library.RegisterAllPlugins();
    EXPECT_EQ(Call(library, "FixtureState", 3), intptr_t(std::string(YFIXTURE_FRAMEWORK).size()));
}

TEST_F(YDynamicLibraryTest, WindowedHostHandsOnlyAnExistingWindowManager) {
    YDynamicLibrary keep;
    keep.Load(Text(YFIXTURE_FRAMEWORK));
    YDynamicLibrary::LibraryHold hold = keep.Hold();

    int windows = 0;
    YGlobalWindows = reinterpret_cast<YWindows*>(&windows);
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    EXPECT_EQ(Call(library, "FixtureState", 2), reinterpret_cast<intptr_t>(&windows));

    // Without a window manager nothing is sent: the library keeps its own.
    YGlobalWindows = nullptr;
    library.Load(Text(YFIXTURE_FRAMEWORK));
    EXPECT_EQ(Call(library, "FixtureState", 2), reinterpret_cast<intptr_t>(&windows));

    // A plain host module sends no configuration at all.
    YModule plain;
    YHostModule = &plain;
    YGlobalWindows = reinterpret_cast<YWindows*>(&hold);
    library.Load(Text(YFIXTURE_FRAMEWORK));
    EXPECT_EQ(Call(library, "FixtureState", 2), reinterpret_cast<intptr_t>(&windows));
}

TEST_F(YDynamicLibraryTest, LibraryWithoutEntryPointLoadsWithoutModule) {
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_BARE));
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ(library.Module(), nullptr);
    auto answer = reinterpret_cast<int (*)()>(library.GetSymbol(Text("YFixtureBareAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureSum"); }), "The library does not support Sorvanta service access.");
    EXPECT_EQ(MessageOf([&] { library.RegisterStyle(true); }),
              "The library does not support Sorvanta service access.");
}

TEST_F(YDynamicLibraryTest, MissingLibraryIsReportedAndTheObjectStaysUsable) {
    const std::string missing = ytest::TempDir() + "/missing/library.so";
    YDynamicLibrary library;
    EXPECT_EQ(MessageOf([&] { library.Load(Text(missing.c_str())); }),
              "Error loading dynamic link library \"" + missing + "\".");
    EXPECT_FALSE(library.IsLoaded());
    EXPECT_EQ(Narrow(library.Path()), missing);

    library.Load(Text(YFIXTURE_BARE));
    EXPECT_TRUE(library.IsLoaded());
    // A failed load closes what was open before.
    EXPECT_ANY_THROW(library.Load(Text(missing.c_str())));
    EXPECT_FALSE(library.IsLoaded());
}

// With administrator rights a library is loaded only where nobody else may
// change it or a folder on its way; the refusal names it and maps nothing.
// Without them the same copy loads.
TEST_F(YDynamicLibraryTest, AProcessWithAdministratorRightsLoadsNoLibraryAnotherPersonMayChange) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    const std::string roots = ytest::TempDir() + "/roots", open = ytest::TempDir() + "/open";
    const std::string persons = ytest::TempDir() + "/persons";
    for (const std::string& folder : {roots, open, persons}) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(YFIXTURE_BARE, folder + "/bare.so");
    }
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    ASSERT_EQ(0, chmod(open.c_str(), 0777));
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    ASSERT_EQ(0, chown((persons + "/bare.so").c_str(), kPerson, kPerson));
    const std::string refusal = "\" is not loaded: someone other than the administrator may change it, and this "
                                "process has administrator rights.";
    // A library missing from a folder someone else may add it to is theirs
    // to put there, as it is to take away while it is judged.
    for (const std::string& refused : {open + "/bare.so", persons + "/bare.so", open + "/gone.so", persons + "/gone.so"}) {
        SCOPED_TRACE(refused);
        YDynamicLibrary library;
        EXPECT_FALSE(YDynamicLibrary::MayLoad(Text(refused.c_str())));
        EXPECT_EQ(MessageOf([&] { library.Load(Text(refused.c_str())); }), "The library \"" + refused + refusal);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(Mapped(refused.c_str()));
    }
    YDynamicLibrary library;
    EXPECT_TRUE(YDynamicLibrary::MayLoad(Text((roots + "/bare.so").c_str())));
    library.Load(Text((roots + "/bare.so").c_str()));
    EXPECT_TRUE(library.IsLoaded());
    library.Close();
    // A process without administrator rights runs nothing with them.
    YPlatform::SetRunsAsRootForTesting(0);
    EXPECT_TRUE(YDynamicLibrary::MayLoad(Text((persons + "/bare.so").c_str())));
    library.Load(Text((persons + "/bare.so").c_str()));
    YPlatform::SetRunsAsRootForTesting(-1);
    EXPECT_TRUE(library.IsLoaded());
}

// With administrator rights a library is loaded only where nobody else may
// change what the loader would take for it: every folder its run-path names
// ($ORIGIN its own folder) and every library it needs, as the loader finds
// them. The refusal names the library and the folder or library, and maps
// nothing.
TEST_F(YDynamicLibraryTest, AProcessWithAdministratorRightsLoadsNoLibraryWhoseNeedsAnotherPersonMayChange) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    namespace fs = std::filesystem;
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string needed = "libyfixture_needed.so";
    // A copy of a fixture in a folder of its own, and the needed library in
    // neededFolder; the chain's needing library beside it.
    const auto place = [&](const std::string& folder, const char* fixture, const std::string& neededFolder) {
        fs::create_directories(folder);
        fs::copy_file(fixture, folder + "/module.so");
        if (fixture == std::string(YFIXTURE_CHAIN))
            fs::copy_file(YFIXTURE_RUNPATH, folder + "/libyfixture_runpath.so");
        fs::create_directories(neededFolder);
        fs::copy_file(YFIXTURE_NEEDED, neededFolder + "/" + needed);
    };
    const std::string base = ytest::TempDir() + "/modules";
    const std::string tail = ", which someone other than the administrator may change, and this process has "
                             "administrator rights.";
    const struct Case {
        const char* name;
        const char* fixture;
        std::string folder;        // the module's
        std::string neededFolder;  // where the needed library lies
        std::string personsEntry;  // made the person's, or anyone's where it ends in "*"
        std::string said;          // what the refusal says after the library's name; empty: loads
    } cases[] = {
        {"a run-path folder a person owns", YFIXTURE_RUNPATH, base + "/a", base + "/a/needs", base + "/a/needs",
         "\" is not loaded: it looks for the libraries it needs in \"" + base + "/a/needs\"" + tail},
        {"a run-path folder anyone may write to", YFIXTURE_RUNPATH, base + "/b", base + "/b/needs",
         base + "/b/needs*", "\" is not loaded: it looks for the libraries it needs in \"" + base + "/b/needs\"" + tail},
        {"a person's library beside an $ORIGIN library", YFIXTURE_RPATH, base + "/c", base + "/c",
         base + "/c/" + needed, "\" is not loaded: it needs \"" + base + "/c/" + needed + "\"" + tail},
        {"a person's library in a run-path folder of the administrator's", YFIXTURE_RUNPATH, base + "/d",
         base + "/d/needs", base + "/d/needs/" + needed,
         "\" is not loaded: it needs \"" + base + "/d/needs/" + needed + "\"" + tail},
        {"a run-path folder a person owns, of a library needed", YFIXTURE_CHAIN, base + "/g", base + "/g/needs",
         base + "/g/needs", "\" is not loaded: the library \"" + base + "/g/libyfixture_runpath.so\" it needs looks "
         "for its own in \"" + base + "/g/needs\"" + tail},
        {"a person's library needed by a library needed", YFIXTURE_CHAIN, base + "/h", base + "/h/needs",
         base + "/h/needs/" + needed, "\" is not loaded: the library \"" + base + "/h/libyfixture_runpath.so\" it "
         "needs in turn needs \"" + base + "/h/needs/" + needed + "\"" + tail},
        {"the administrator's run-path folder and library", YFIXTURE_RUNPATH, base + "/e", base + "/e/needs", "", ""},
        {"the administrator's library beside an $ORIGIN library", YFIXTURE_RPATH, base + "/f", base + "/f", "", ""},
        {"the administrator's libraries needed in turn", YFIXTURE_CHAIN, base + "/i", base + "/i/needs", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.folder, c.fixture, c.neededFolder);
        if (!c.personsEntry.empty() && c.personsEntry.back() == '*') {
            ASSERT_EQ(0, chmod(c.personsEntry.substr(0, c.personsEntry.size() - 1).c_str(), 0777));
        } else if (!c.personsEntry.empty()) {
            ASSERT_EQ(0, chown(c.personsEntry.c_str(), kPerson, kPerson));
        }
        const std::string module = c.folder + "/module.so";
        YDynamicLibrary library;
        if (!c.said.empty()) {
            EXPECT_FALSE(YDynamicLibrary::MayLoad(Text(module.c_str())));
            EXPECT_EQ(MessageOf([&] { library.Load(Text(module.c_str())); }), "The library \"" + module + c.said);
            EXPECT_FALSE(library.IsLoaded());
            EXPECT_FALSE(Mapped(module.c_str()));
            EXPECT_FALSE(Mapped((c.neededFolder + "/" + needed).c_str()));
            continue;
        }
        EXPECT_TRUE(YDynamicLibrary::MayLoad(Text(module.c_str())));
        library.Load(Text(module.c_str()));
        ASSERT_TRUE(library.IsLoaded());
        const char* answer = c.fixture == std::string(YFIXTURE_CHAIN) ? "YFixtureChainAnswer" : "YFixtureNeedingAnswer";
        EXPECT_EQ(42, reinterpret_cast<int (*)()>(library.GetSymbol(Text(answer)))());
        EXPECT_TRUE(Mapped((c.neededFolder + "/" + needed).c_str()));
    }
}

// A copy of a fixture's bytes with the name `from` in its string table
// read as `to` (no longer than it), as if it had been linked so.
std::string Renamed(const std::string& bytes, const std::string& from, const std::string& to) {
    const std::string whole = std::string(1, '\0') + from + '\0';
    const size_t at = bytes.find(whole);
    EXPECT_NE(std::string::npos, at) << from;
    EXPECT_LE(to.size(), from.size());
    std::string renamed = bytes;
    if (at != std::string::npos && to.size() <= from.size())
        renamed.replace(at + 1, from.size(), to + std::string(from.size() - to.size(), '\0'));
    return renamed;
}

// With administrator rights the judge follows the loader wherever it goes:
// needed libraries however deep, the processor's subfolders it searches
// first, its tokens as it reads them, a missing folder anyone may make,
// and its configuration; a refusal comes before anything is mapped, and a
// folder another person makes after the judgement leads nowhere.
TEST_F(YDynamicLibraryTest, AProcessWithAdministratorRightsFollowsTheLoaderWhereverItSearches) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    namespace fs = std::filesystem;
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    const std::string base = ytest::TempDir() + "/modules", needed = "libyfixture_needed.so";
    const std::string tail = ", which someone other than the administrator may change, and this process has "
                             "administrator rights.";
    const std::string runpath = ytest::ReadFile(YFIXTURE_RUNPATH);
    const auto root = [&](const std::string& folder) {
        fs::create_directories(folder);
        ytest::WriteFile(folder + "/" + needed, ytest::ReadFile(YFIXTURE_NEEDED));
        ytest::WriteFile(folder + "/libyfixture_runpath.so", runpath);
    };
    // 17 libraries, each needing the next, before the one whose run-path
    // names the person's folder.
    const std::string chain = base + "/chain";
    root(chain);
    for (int link = 1; link <= 17; ++link) {
        char name[32], next[32];
        std::snprintf(name, sizeof name, "libyc%02d.so", link);
        std::snprintf(next, sizeof next, "libyc%02d.so", link + 1);
        ytest::WriteFile(chain + "/" + name, link == 17 ? ytest::ReadFile(YFIXTURE_CHAIN)
                                                      : Renamed(ytest::ReadFile(YFIXTURE_CHAIN),
                                                                "libyfixture_runpath.so", next));
    }
    fs::create_directories(chain + "/needs");
    ASSERT_EQ(0, chown((chain + "/needs").c_str(), kPerson, kPerson));
    // The person's subfolder for this processor in the administrator's.
    const std::string hwcaps = base + "/hwcaps";
    root(hwcaps);
    root(hwcaps + "/needs");
    fs::create_directories(hwcaps + "/needs/glibc-hwcaps/x86-64-v2");
    ASSERT_EQ(0, chown((hwcaps + "/needs/glibc-hwcaps/x86-64-v2").c_str(), kPerson, kPerson));
    // No token of the loader's, so a folder relative to the working one.
    const std::string original = base + "/original";
    root(original);
    ytest::WriteFile(original + "/libyfixture_runpath.so",
                     Renamed(runpath, "$ORIGIN/needs:$ORIGIN", "$ORIGINAL/lib"));
    // A missing run-path folder in a sticky folder anyone may add it to.
    const std::string sticky = base + "/sticky";
    root(sticky);
    ASSERT_EQ(0, chmod(sticky.c_str(), 01777));
    const struct Case {
        const char* name;
        std::string module;
        std::string said;
    } cases[] = {
        {"a run-path folder of the person's past 17 libraries needed in turn", chain + "/libyc01.so",
         "the library \"" + chain + "/libyfixture_runpath.so\" it needs looks for its own in \"" + chain + "/needs\"" +
             tail},
        {"the person's subfolder for this processor", hwcaps + "/libyfixture_runpath.so",
         "it looks for the libraries it needs in \"" + hwcaps + "/needs/glibc-hwcaps/x86-64-v2\"" + tail},
        {"a run-path entry of no token the loader reads", original + "/libyfixture_runpath.so",
         "it looks for the libraries it needs in \"$ORIGINAL/lib\", which names no fixed folder, and this process "
         "has administrator rights."},
        {"a missing run-path folder in a sticky folder", sticky + "/libyfixture_runpath.so",
         "it looks for the libraries it needs in \"" + sticky + "/needs\"" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YDynamicLibrary library;
        EXPECT_FALSE(YDynamicLibrary::MayLoad(Text(c.module.c_str())));
        EXPECT_EQ(MessageOf([&] { library.Load(Text(c.module.c_str())); }),
                  "The library \"" + c.module + "\" is not loaded: " + c.said);
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(Mapped(c.module.c_str()));
    }
    // The person makes the missing folder, with a library in it, and takes
    // it away again, over and over, while the administrator's process loads:
    // their change lands before, during or after a judgement; in every
    // other load the test waits, between the judgement and the load, until
    // the person has changed the folder once more. Whichever, the load is
    // refused with the same words, also where the change cut a look of the
    // judgement short, and nothing of the person's is mapped. The person's
    // last change leaves the folder and the library there.
    const std::string folder = sticky + "/needs", made = folder + "/" + needed, module = sticky + "/libyfixture_runpath.so";
    const std::string bytes = ytest::ReadFile(YFIXTURE_NEEDED);
    const std::string refusal = "The library \"" + module + "\" is not loaded: it looks for the libraries it needs in \"" +
                                folder + "\"" + tail;
    // The person's changes so far: made, filled, emptied, taken away.
    auto* changes = static_cast<std::atomic<unsigned>*>(
        mmap(nullptr, sizeof(std::atomic<unsigned>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(MAP_FAILED, static_cast<void*>(changes));
    ASSERT_TRUE(changes->is_lock_free());
    new (changes) std::atomic<unsigned>(0);
    int stop[2];
    ASSERT_EQ(0, pipe2(stop, O_CLOEXEC | O_NONBLOCK));
    fflush(nullptr);
    const pid_t person = fork();
    ASSERT_LE(0, person);
    if (person == 0) {
        // Only system calls here: the test's process has threads.
        close(stop[1]);
        const gid_t group = kPerson;
        if (setgroups(1, &group) != 0 || setresgid(kPerson, kPerson, kPerson) != 0 ||
            setresuid(kPerson, kPerson, kPerson) != 0)
            _exit(2);
        for (char byte;;) {
            if (mkdir(folder.c_str(), 0755) != 0) _exit(3);
            changes->fetch_add(1);
            const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
            if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) || close(fd) != 0) _exit(4);
            changes->fetch_add(1);
            if (read(stop[0], &byte, 1) == 0) _exit(0);
            if (unlink(made.c_str()) != 0) _exit(5);
            changes->fetch_add(1);
            if (rmdir(folder.c_str()) != 0) _exit(5);
            changes->fetch_add(1);
        }
    }
    close(stop[0]);
    struct Waiting {
        std::atomic<unsigned>* changes;
        pid_t person;
        bool wait = false;
        unsigned judged = 0;
    } waiting{changes, person};
    YDynamicLibrary::SetJudgedHookForTesting(
        [](void* data) {
            auto* w = static_cast<Waiting*>(data);
            w->judged = w->changes->load();
            siginfo_t ended{};
            while (w->wait && w->changes->load() == w->judged &&
                   waitid(P_PID, id_t(w->person), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == 0)
                sched_yield();
        },
        &waiting);
    for (int load = 0; load < 200; ++load) {
        waiting.wait = load % 2 == 1;
        YDynamicLibrary library;
        EXPECT_EQ(refusal, MessageOf([&] { library.Load(Text(module.c_str())); })) << "load " << load;
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(Mapped(made.c_str()));
    }
    YDynamicLibrary::SetJudgedHookForTesting(nullptr, nullptr);
    close(stop[1]);
    int status = 0;
    ASSERT_EQ(person, waitpid(person, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    munmap(changes, sizeof(std::atomic<unsigned>));
    YDynamicLibrary library;
    EXPECT_EQ(refusal, MessageOf([&] { library.Load(Text(module.c_str())); }));
    EXPECT_FALSE(Mapped(made.c_str()));
}

// The loader's configuration read with administrator rights: files that
// include each other are a refusal that says so, at once.
TEST_F(YDynamicLibraryTest, ALoaderConfigurationThatIncludesItselfIsARefusal) {
    if (geteuid() != 0)
        GTEST_SKIP() << "the configuration is read in a process with administrator rights";
    const std::string first = ytest::TempDir() + "/conf/first.conf", module = ytest::TempDir() + "/lib/module.so";
    ytest::WriteFile(first, "/usr/local/lib\ninclude *.conf\n");
    ytest::WriteFile(ytest::TempDir() + "/conf/second.conf", "include " + first + "\n");
    // A library that needs one found neither beside it nor loaded already,
    // in every build: the loader looks in the folders its configuration
    // names.
    ytest::WriteFile(module, Renamed(ytest::ReadFile(YFIXTURE_RUNPATH), "libyfixture_needed.so", "libyfixture_absent.so"));
    YPlatform::SetLoaderConfigurationForTesting(first);
    YDynamicLibrary library;
    const bool may = YDynamicLibrary::MayLoad(Text(module.c_str()));
    const std::string said = MessageOf([&] { library.Load(Text(module.c_str())); });
    YPlatform::SetLoaderConfigurationForTesting(std::string());
    EXPECT_FALSE(may);
    EXPECT_EQ("The library \"" + module + "\" is not loaded: the loader's configuration \"" + first +
                  "\" includes itself in turn, and this process has administrator rights.",
              said);
    EXPECT_FALSE(Mapped(module.c_str()));
}

// A program with administrator rights that hosts plug-ins loads one that
// needs a library it has mapped already, as the loader does: the loader
// takes the mapped object (found through the program's own DT_RUNPATH, or
// opened by its path) and searches no folder for it. That object is judged
// by its file; a name nothing mapped is searched for as before.
TEST_F(YDynamicLibraryTest, APluginNeedingALibraryItsHostMappedIsJudgedByThatLibrarysFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    namespace fs = std::filesystem;
    const std::string base = ytest::TempDir();
    ASSERT_EQ(0, chmod(base.c_str(), 0755));
    // The host and the library of its run-path, the libraries it maps by
    // path, and the plug-ins, each in a folder of its own: the plug-ins'
    // folder holds none of what they need.
    const std::string host = base + "/host/host", needed = "libyfixture_needed.so";
    fs::create_directories(base + "/host/hostlibs");
    fs::copy_file(YFIXTURE_HOST, host);
    fs::copy_file(YFIXTURE_HOSTED, base + "/host/hostlibs/libyfixture_hosted.so");
    for (const char* folder : {"/roots", "/persons", "/plugins"})
        fs::create_directories(base + folder);
    fs::copy_file(YFIXTURE_NEEDED, base + "/roots/" + needed);
    fs::copy_file(YFIXTURE_NEEDED, base + "/persons/" + needed);
    ASSERT_EQ(0, chown((base + "/persons").c_str(), kPerson, kPerson));
    ASSERT_EQ(0, chown((base + "/persons/" + needed).c_str(), kPerson, kPerson));
    const std::string guest = base + "/plugins/guest.so", needing = base + "/plugins/needing.so";
    fs::copy_file(YFIXTURE_GUEST, guest);
    fs::copy_file(YFIXTURE_RPATH, needing);
    const struct {
        const char* name;
        std::vector<std::string> arguments;  // mapped by the loader first, then the plug-in
        int status;
        std::string said;
    } cases[] = {
        {"a library the host found through its own run-path", {guest}, 0, "answer 35"},
        {"a library the host mapped by its path", {base + "/roots/" + needed, needing}, 0, "answer 42"},
        {"a library the host mapped that a person may change", {base + "/persons/" + needed, needing}, 1,
         "The library \"" + needing + "\" is not loaded: it needs \"" + base + "/persons/" + needed +
             "\", which someone other than the administrator may change, and this process has administrator "
             "rights."},
        {"a library nobody mapped", {needing}, 1,
         "The library \"" + needing + "\" is not loaded: it needs \"" + needed +
             "\", which the loader finds nowhere."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ytest::ChildResult run = ytest::RunChild(host, host, c.arguments, base);
        EXPECT_EQ(c.status, run.exitCode) << run.output;
        EXPECT_EQ("host 5\n" + c.said + "\n", run.output);
    }
}

// A bare name is searched as the loader searches it, and a relative path
// read from the working folder, with administrator rights as without (the
// test's library is the administrator's only in a run with them).
TEST_F(YDynamicLibraryTest, ABareNameOrARelativePathLoadsAsTheLoaderFindsIt) {
    std::filesystem::create_directories(ytest::TempDir() + "/here");
    std::filesystem::copy_file(YFIXTURE_BARE, ytest::TempDir() + "/here/bare.so");
    for (const int asRoot : geteuid() == 0 ? std::vector<int>{1, 0} : std::vector<int>{0}) {
        YPlatform::SetRunsAsRootForTesting(asRoot);
        for (const char* name : {"libz.so.1", "./here/bare.so", "here/bare.so"}) {
            SCOPED_TRACE(std::string(name) + (asRoot ? " with administrator rights" : " without"));
            YDynamicLibrary library;
            EXPECT_TRUE(YDynamicLibrary::MayLoad(Text(name)));
            EXPECT_EQ("(no exception)", MessageOf([&] { library.Load(Text(name)); }));
            EXPECT_TRUE(library.IsLoaded());
            EXPECT_EQ(Narrow(library.Path()), name);
        }
    }
    YPlatform::SetRunsAsRootForTesting(-1);
    YDynamicLibrary library;
    EXPECT_EQ(MessageOf([&] { library.Load(Text("libyno_such_library.so.1")); }),
              YPlatform::RunsAsRoot() ? "The library \"libyno_such_library.so.1\" is not loaded: the loader finds it "
                                        "nowhere."
                                      : "Error loading dynamic link library \"libyno_such_library.so.1\".");
}

// A file that claims to be a library but is damaged or hostile is refused
// with an error that names it and says what is wrong, in bounded memory;
// the loader never sees it.
TEST_F(YDynamicLibraryTest, ADamagedOrHostileLibraryFileIsRefusedWithAClearError) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a library is read before it is loaded in a process with administrator rights";
    const std::string whole = ytest::ReadFile(YFIXTURE_RUNPATH);
    ASSERT_GT(whole.size(), sizeof(Elf64_Ehdr));
    Elf64_Ehdr header;
    std::memcpy(&header, whole.data(), sizeof header);
    // The dynamic section's program header and entries, as the file has them.
    size_t dynamicHeader = 0, dynamicAt = 0, dynamicCount = 0;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program;
        const size_t at = header.e_phoff + i * sizeof program;
        std::memcpy(&program, whole.data() + at, sizeof program);
        if (program.p_type == PT_DYNAMIC) {
            dynamicHeader = at;
            dynamicAt = program.p_offset;
            dynamicCount = program.p_filesz / sizeof(Elf64_Dyn);
        }
    }
    ASSERT_NE(0u, dynamicAt);
    // The file with the first dynamic entry of the tag changed by change.
    const auto withEntry = [&](Elf64_Sxword tag, const std::function<void(Elf64_Dyn&)>& change) {
        std::string bytes = whole;
        for (size_t i = 0; i < dynamicCount; ++i) {
            Elf64_Dyn entry;
            std::memcpy(&entry, bytes.data() + dynamicAt + i * sizeof entry, sizeof entry);
            if (entry.d_tag != tag)
                continue;
            change(entry);
            std::memcpy(&bytes[dynamicAt + i * sizeof entry], &entry, sizeof entry);
            break;
        }
        return bytes;
    };
    // The file with the header's bytes at offset replaced by value's.
    const auto withField = [&](size_t offset, const void* value, size_t size) {
        std::string bytes = whole;
        bytes.replace(offset, size, static_cast<const char*>(value), size);
        return bytes;
    };
    const uint16_t manyHeaders = 0xFFFF;
    const uint64_t farAway = 0x7FFFFFFFFFFF0000ull;
    const uint32_t noType = PT_NULL;
    const char bits32 = ELFCLASS32;
    const struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"an empty file", "", "it is not an ELF file"},
        {"a text", "#!/bin/sh\necho hello\n", "it is not an ELF file"},
        {"a header cut short", whole.substr(0, 40), "its ELF header is cut short"},
        {"a 32-bit file", withField(EI_CLASS, &bits32, 1), "it is not a 64-bit library of this machine"},
        {"program headers past the end", withField(offsetof(Elf64_Ehdr, e_phnum), &manyHeaders, 2),
         "its program headers lie outside the file"},
        {"program headers far away", withField(offsetof(Elf64_Ehdr, e_phoff), &farAway, 8),
         "its program headers lie outside the file"},
        {"no dynamic section", withField(dynamicHeader + offsetof(Elf64_Phdr, p_type), &noType, 4),
         "it has no dynamic section"},
        {"a dynamic section past the end", withField(dynamicHeader + offsetof(Elf64_Phdr, p_offset), &farAway, 8),
         "its dynamic section lies outside the file"},
        {"a file cut inside its dynamic section", whole.substr(0, dynamicAt + 8),
         "its dynamic section lies outside the file"},
        {"a string table far away", withEntry(DT_STRTAB, [&](Elf64_Dyn& e) { e.d_un.d_ptr = farAway; }),
         "its string table lies outside the file"},
        {"a string table larger than the file", withEntry(DT_STRSZ, [&](Elf64_Dyn& e) { e.d_un.d_val = farAway; }),
         "its string table lies outside the file"},
        {"a needed name past its string table",
         withEntry(DT_NEEDED, [&](Elf64_Dyn& e) { e.d_un.d_val = 0x7FFFFFFF; }),
         "a name in its dynamic section lies outside its string table"},
        {"a string table that ends inside a name", withEntry(DT_STRSZ, [&](Elf64_Dyn& e) { e.d_un.d_val = 2; }),
         "a name in its dynamic section lies outside its string table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = ytest::TempDir() + "/hostile.so";
        ytest::WriteFile(file, c.bytes);
        const std::string said = ytest::RunWithMemoryLimit([&] {
            YDynamicLibrary library;
            const std::string message = MessageOf([&] { library.Load(Text(file.c_str())); });
            return message + (library.IsLoaded() || Mapped(file.c_str()) ? " (loaded)" : "");
        });
        EXPECT_EQ("The library \"" + file + "\" is not loaded: it cannot be read as a library of this system: " +
                      c.why + ".",
                  said);
    }
}

TEST_F(YDynamicLibraryTest, ClosedLibraryRefusesEveryUse) {
    YDynamicLibrary library;
    const char* closed = "Dynamic link library has not been loaded.";
    EXPECT_EQ(MessageOf([&] { library.CheckLoaded(); }), closed);
    EXPECT_EQ(MessageOf([&] { library.GetSymbol(Text("YFixtureBareAnswer")); }), closed);
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureSum"); }), closed);
    EXPECT_EQ(MessageOf([&] { library.RegisterAllPlugins(); }), closed);
    EXPECT_EQ(MessageOf([&] { library.Hold(); }), closed);

    library.Load(Text(YFIXTURE_FRAMEWORK));
    library.Close();
    EXPECT_EQ(library.Module(), nullptr);
    library.Close();
    EXPECT_EQ(MessageOf([&] { Call(library, "FixtureSum"); }), closed);
}

TEST_F(YDynamicLibraryTest, HoldKeepsTheLibraryMappedAfterClose) {
    ASSERT_FALSE(Mapped(YFIXTURE_BARE));
    YDynamicLibrary library;
    library.Load(Text(YFIXTURE_BARE));
    auto answer = reinterpret_cast<int (*)()>(library.GetSymbol(Text("YFixtureBareAnswer")));
    {
        YDynamicLibrary::LibraryHold hold = library.Hold();
        library.Close();
        ASSERT_TRUE(Mapped(YFIXTURE_BARE));
        EXPECT_EQ(answer(), 42);
        YDynamicLibrary::LibraryHold moved(std::move(hold));
        EXPECT_FALSE(hold.Holds());
        EXPECT_TRUE(moved.Holds());
    }
    EXPECT_FALSE(Mapped(YFIXTURE_BARE));

    // Without a hold, closing unloads it.
    library.Load(Text(YFIXTURE_BARE));
    library.Close();
    EXPECT_FALSE(Mapped(YFIXTURE_BARE));
}

TEST(YHostMemoryFunctions, AllocateReallocateAndFree) {
    const YMemoryFunctions& memory = YHostMemoryFunctions();
    char* block = static_cast<char*>(memory.Reallocate(nullptr, 16));
    ASSERT_NE(block, nullptr);
    block[15] = 'x';
    block = static_cast<char*>(memory.Reallocate(block, 4096));
    EXPECT_EQ(block[15], 'x');
    EXPECT_EQ(memory.Reallocate(block, 0), nullptr);
    EXPECT_EQ(memory.Reallocate(nullptr, 0), nullptr);
    memory.Free(memory.Allocate(1));
    EXPECT_EQ(MessageOf([&] { memory.Free(nullptr); }), "NULL cannot be released.");
    memory.Hook4();
    memory.Hook5();
}

}  // namespace
