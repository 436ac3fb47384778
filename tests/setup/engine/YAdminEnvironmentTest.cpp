// What a run with administrator rights started for a person takes from the
// environment: YLIB_ROOT only where the administrator alone may change it.
#include "setup/engine/YAdminEnvironment.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/engine/YAdminRelaunch.h"
#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

constexpr uid_t kPerson = 65534;

class YAdminEnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("PKEXEC_UID");
        setenv("YLIB_ROOT", ytest::RootDir().c_str(), 1);
        setenv("HOME", ytest::HomeDir().c_str(), 1);
    }
};

// Folders of the administrator's alone, below a sticky folder too and
// through a link of theirs, are taken; a folder of the person's, a folder
// its group or others may write to (the last one even when sticky), a
// person's link on the way, a file, a missing folder and a relative path
// are refused, saying which item and why. A run not started for a person
// takes any.
TEST_F(YAdminEnvironmentTest, YlibRootIsTakenOnlyWhereTheAdministratorAloneMayChangeIt) {
    if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
    const std::string base = ytest::TempDir();
    ASSERT_EQ(0, chmod(base.c_str(), 0755));
    for (const char* folder : {"sys", "sticky", "sticky/sys", "team", "team/sys", "persons", "persons/root"})
        ASSERT_EQ(0, mkdir(T(folder).c_str(), 0755)) << folder;
    ASSERT_EQ(0, chmod(T("sticky").c_str(), 01777));
    ASSERT_EQ(0, chmod(T("team").c_str(), 0775));
    ASSERT_EQ(0, chown(T("persons").c_str(), kPerson, kPerson));
    ASSERT_EQ(0, chown(T("persons/root").c_str(), kPerson, kPerson));
    ASSERT_EQ(0, symlink(T("sys").c_str(), T("rootslink").c_str()));
    ASSERT_EQ(0, symlink(T("sys").c_str(), T("personslink").c_str()));
    ASSERT_EQ(0, lchown(T("personslink").c_str(), kPerson, kPerson));
    ytest::WriteFile(T("file"), "");
    const std::string others = "may be written to by its group or by others";
    const struct {
        const char* name;
        std::string root;
        std::string at;   // empty: taken
        std::string why;
    } cases[] = {
        {"the administrator's alone", T("sys"), "", ""},
        {"below a sticky folder", T("sticky/sys"), "", ""},
        {"through the administrator's link", T("rootslink"), "", ""},
        {"through the administrator's link and back up", T("rootslink/.."), "", ""},
        {"the file system's root", "/", "", ""},
        {"a sticky folder itself", T("sticky"), T("sticky"), others},
        {"back up to a sticky folder", T("sticky/sys/.."), T("sticky"), others},
        {"below a folder of its group's", T("team/sys"), T("team"), others},
        {"in the person's home", T("persons/root"), T("persons"), "belongs to user 65534, not the administrator"},
        {"through the person's link", T("personslink"), T("personslink"),
         "is a link of user 65534, not the administrator's"},
        {"a file", T("file"), T("file"), "is not a folder"},
        {"missing", T("none"), T("none"), "cannot be looked at: No such file or directory"},
    };
    setenv("PKEXEC_UID", std::to_string(kPerson).c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("YLIB_ROOT", c.root.c_str(), 1);
        const std::string refusal = Utf8(YAdminEnvironmentRefusal());
        if (c.at.empty()) {
            EXPECT_EQ("", refusal);
        } else {
            EXPECT_EQ("The installer runs with administrator rights for the person who started it and does not "
                      "take YLIB_ROOT \"" + c.root + "\": \"" + c.at + "\" " + c.why +
                          ". Setup made no change. Start the installer without YLIB_ROOT, or with a YLIB_ROOT "
                          "that only the administrator may change, with every folder above it.",
                      refusal);
        }
    }
    setenv("YLIB_ROOT", "sys", 1);
    EXPECT_NE(std::string::npos, Utf8(YAdminEnvironmentRefusal()).find("\"sys\": it is not an absolute path."));
    for (const char* unset : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
        if (unset != nullptr) setenv("YLIB_ROOT", unset, 1);
        else unsetenv("YLIB_ROOT");
        EXPECT_EQ("", Utf8(YAdminEnvironmentRefusal()));
    }
    unsetenv("PKEXEC_UID");
    setenv("YLIB_ROOT", T("persons/root").c_str(), 1);
    EXPECT_EQ("", Utf8(YAdminEnvironmentRefusal()));
}

// PKEXEC_UID naming an account whose home is HOME, through a link too, as
// the system's user database has it: the run goes on.
TEST_F(YAdminEnvironmentTest, APersonWhoseHomeIsHomeAgreesThroughALinkToo) {
    if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
    constexpr uid_t kDaemon = 1;
    const passwd* person = getpwuid(kDaemon);
    struct stat st;
    if (person == nullptr || person->pw_dir == nullptr || person->pw_dir[0] != '/' || stat(person->pw_dir, &st) != 0)
        GTEST_SKIP() << "no account with a home for user 1";
    const std::string home = person->pw_dir;
    ASSERT_EQ(0, symlink(home.c_str(), T("linked-home").c_str()));
    setenv("PKEXEC_UID", std::to_string(kDaemon).c_str(), 1);
    for (const std::string& given : {home, T("linked-home")}) {
        SCOPED_TRACE(given);
        setenv("HOME", given.c_str(), 1);
        EXPECT_EQ("", Utf8(YInvokingPersonDisagreement()));
    }
}

}  // namespace
