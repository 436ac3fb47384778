// A run with administrator rights that pkexec started for a person: the test
// hooks are not read, and a file the environment names is read with the
// person's rights.
#include "platform/YPersonsRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/YTestSupport.h"

namespace {

constexpr uid_t kPerson = 65534;

class YPersonsRunTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("PKEXEC_UID");
    unsetenv("YLIB_TEST_FREE_BYTES");
  }
};

TEST_F(YPersonsRunTest, ATestHookIsReadOnlyOutsideARunStartedForAPerson) {
  if (geteuid() != 0) GTEST_SKIP() << "such a run has administrator rights";
  setenv("YLIB_TEST_FREE_BYTES", "7", 1);
  const struct {
    const char* pkexec;  // PKEXEC_UID, or null
    bool read;
  } cases[] = {{nullptr, true}, {"65534", false}, {"0", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pkexec != nullptr ? c.pkexec : "unset");
    if (c.pkexec != nullptr) setenv("PKEXEC_UID", c.pkexec, 1);
    else unsetenv("PKEXEC_UID");
    EXPECT_EQ(c.pkexec != nullptr, YPlatform::StartedForPerson());
    const char* value = YPlatform::TestHook("YLIB_TEST_FREE_BYTES");
    EXPECT_EQ(c.read ? std::string("7") : std::string("none"), value != nullptr ? value : "none");
  }
}

// Root's 0600 file in root's 0700 folder, the person's 0600 file in their
// folder, and the person's link there to root's file, read with and without
// PKEXEC_UID naming the person: only what the person may read is read in a
// run for them; through the person's link, not even in root's own run.
TEST_F(YPersonsRunTest, AFileIsReadWithTheRightsOfThePersonTheRunIsFor) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  const std::string base = ytest::TempDir();
  ASSERT_EQ(0, chmod(base.c_str(), 0755));
  ASSERT_EQ(0, mkdir((base + "/closed").c_str(), 0700));
  ytest::WriteFile(base + "/closed/secret", "root's line\n");
  ASSERT_EQ(0, chmod((base + "/closed/secret").c_str(), 0600));
  ASSERT_EQ(0, mkdir((base + "/persons").c_str(), 0755));
  ASSERT_EQ(0, chown((base + "/persons").c_str(), kPerson, kPerson));
  ytest::WriteFile(base + "/persons/own", "person's line\n");
  ASSERT_EQ(0, chmod((base + "/persons/own").c_str(), 0600));
  ASSERT_EQ(0, chown((base + "/persons/own").c_str(), kPerson, kPerson));
  const std::string secret = base + "/closed/secret", link = base + "/persons/link";
  ASSERT_EQ("", ytest::RunAsUser(kPerson, kPerson, [&] {
    return symlink(secret.c_str(), link.c_str()) == 0 ? std::string() : std::string("no link");
  }));
  const struct {
    const char* name;
    std::string path;
    bool forPerson;
    int error;
    const char* bytes;
  } cases[] = {
      {"root's file for the person", secret, true, EACCES, ""},
      {"root's file in root's run", secret, false, 0, "root's line\n"},
      {"the person's file for them", base + "/persons/own", true, 0, "person's line\n"},
      {"the person's link for them", link, true, EACCES, ""},
      {"the person's link in root's run", link, false, EACCES, ""},
      {"nothing there", base + "/persons/none", true, ENOENT, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.forPerson) setenv("PKEXEC_UID", std::to_string(kPerson).c_str(), 1);
    else unsetenv("PKEXEC_UID");
    std::string bytes = "left over";
    EXPECT_EQ(c.error, YPlatform::ReadAsInvokingPerson(c.path, 1 << 20, &bytes));
    EXPECT_EQ(c.bytes, bytes);
  }
  unsetenv("PKEXEC_UID");
  std::string bytes;
  EXPECT_EQ(EFBIG, YPlatform::ReadAsInvokingPerson(secret, 4, &bytes));
  EXPECT_EQ("", bytes);
}

}  // namespace
