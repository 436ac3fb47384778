/*
 * Checks how folder indexes and short texts become full paths. A text starting with a slash is
 * placed beneath the root folder taken from YLIB_ROOT, one starting with a tilde beneath the home
 * folder taken from HOME, and other text stays as it is. The environment is changed between calls
 * and the next result must follow it, so a remembered root or home would fail here. The last test
 * goes the other way, from a program's path to the bundle around it.
 */
#include "platform/YSystemFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/YFileSystem.h"
#include "tests/support/YTestSupport.h"

namespace {

using namespace YPlatform;

// Restores an environment variable when the test ends.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    // Unset and empty are kept apart, so the destructor removes a variable that was not there
    // rather than leaving it empty.
    had_ = value != nullptr;
    // Copied, because a later setenv or unsetenv may invalidate the pointer getenv returned.
    if (had_) value_ = value;
  }
  ~EnvironmentGuard() {
    if (had_) setenv(name_, value_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; the string literals used below
  // do.
  const char* name_;
  bool had_;
  std::string value_;
};

TEST(SystemFolders, EveryIndexResolvesBeneathTheRootOrHome) {
  const std::string root = ytest::RootDir(), home = ytest::HomeDir();
  const std::string data = "/Library/Application Support/Sorvanta";
  // The position in this list is the folder's index, so the order matters. Several indexes share
  // one path.
  const std::string expected[kSystemFolderCount] = {
      root + data,
      home + data,
      root + "/Users/Shared/Documents",
      home + "/Documents",
      root + "/Applications",
      root + "/System/Library",
      root + data + "/Menu",
      home + data + "/Menu",
      root + data + "/Menu",
      home + data + "/Menu",
      home + "/Desktop",
      home + "/Desktop",
      root + "/System",
      "/usr/share/fonts",  // the root has no fonts folder
      root + data + "/tmp",
  };
  for (int index = 0; index < kSystemFolderCount; ++index) {
    std::string path;
    bool creatable = false;
    ASSERT_TRUE(SystemFolder(index, &path, &creatable));
    EXPECT_EQ(path, expected[index]) << index;
    EXPECT_EQ(creatable, index != kFontsFolder) << index;
  }
  // Resolving creates nothing.
  std::vector<DirEntry> entries;
  ASSERT_EQ(ListFolder(root, &entries), 0);
  EXPECT_TRUE(entries.empty());

  std::string path;
  bool creatable;
  EXPECT_FALSE(SystemFolder(-1, &path, &creatable));
  EXPECT_FALSE(SystemFolder(kSystemFolderCount, &path, &creatable));
  EXPECT_EQ(SystemFolderText(kSystemFolderCount), nullptr);
  // The text is the unresolved form: index 4 gives "/Applications" here, while SystemFolder puts
  // the root in front.
  EXPECT_STREQ(SystemFolderText(4), "/Applications");
}

TEST(SystemFolders, FontsFolderOfTheRootWinsWhenItExists) {
  // Making this folder is what turns the answer from "/usr/share/fonts" to the root's own; it is
  // still reported as not creatable.
  ASSERT_EQ(CreateFolders(ytest::RootDir() + "/System/Library/Fonts", 0755), 0);
  std::string path;
  bool creatable = true;
  ASSERT_TRUE(SystemFolder(kFontsFolder, &path, &creatable));
  EXPECT_EQ(path, ytest::RootDir() + "/System/Library/Fonts");
  EXPECT_FALSE(creatable);
}

TEST(SystemFolders, RootAndHomeFromTheEnvironment) {
  // Both guards come before the first change, so the variables are restored however the test ends.
  EnvironmentGuard rootGuard("YLIB_ROOT"), homeGuard("HOME");
  struct Case {
    const char* root;  // nullptr: unset
    const char* text;
    std::string expected;
  } cases[] = {
      {nullptr, "/Applications", "/Applications"},
      {"", "/System", "/System"},
      {"/", "/System", "/System"},
      {"/r/", "/System", "/r/System"},
      {"/r//", "/Applications", "/r/Applications"},
      {"rel", "/System", ytest::TempDir() + "/rel/System"},  // taken from the current folder
      {"/r", "~", "/h"},
      {"/r", "~/Desktop", "/h/Desktop"},
      {"/r", "~x", "/hx"},
      {"/r", "relative/text", "relative/text"},
      // Every folder made from the root's or home's text names it alike.
      {"/a//r/./", "/System", "/a/r/System"},
      {"/a/gone/../r", "/System", "/a/r/System"},
  };
  // Fixed for all cases: only the tilde itself is replaced, so "~x" becomes "/hx" and not a folder
  // below "/h".
  setenv("HOME", "/h", 1);
  for (const Case& c : cases) {
    if (c.root) setenv("YLIB_ROOT", c.root, 1);
    else unsetenv("YLIB_ROOT");
    EXPECT_EQ(ResolveSystemPath(c.text), c.expected) << (c.root ? c.root : "(unset)") << " " << c.text;
  }
  unsetenv("YLIB_ROOT");
  EXPECT_EQ(RootFolder(), "/");
  setenv("HOME", "/h//x/./", 1);
  EXPECT_EQ(HomeFolder(), "/h/x");
  EXPECT_EQ(ResolveSystemPath("~/Desktop"), "/h/x/Desktop");
  // A home of "/" gives no "//".
  setenv("HOME", "/", 1);
  EXPECT_EQ(ResolveSystemPath("~/Desktop"), "/Desktop");

  // Without HOME the user database names the home folder.
  unsetenv("HOME");
  EXPECT_FALSE(HomeFolder().empty());
  EXPECT_EQ(HomeFolder()[0], '/');
}

TEST(SystemFolders, ProgramAndBundleLocation) {
  std::string program = ExecutablePath();
  ASSERT_FALSE(program.empty());
  EXPECT_TRUE(Exists(program));
  // The name with its slash is 15 characters long, so it must be the end of the path, and its
  // first occurrence there.
  EXPECT_EQ(program.find("/platform_tests"), program.size() - 15);
  // The test program lies in no bundle: its folder stands in.
  EXPECT_EQ(MainBundlePath(), program.substr(0, program.size() - 15));

  // The bundle is what stands before "/Contents/MacOS/", whatever the case of the letters. If
  // nothing stands before it, the answer is "/". "MacOSX" is no match, since whole components
  // count, and the program's own folder is given instead.
  struct Case {
    const char* program;
    const char* bundle;
  } cases[] = {
      {"/Applications/Inst.app/Contents/MacOS/setup.bin", "/Applications/Inst.app"},
      {"/x/inst.app/contents/macos/setup.bin", "/x/inst.app"},
      {"/a/B.app/Contents/MacOS/sub/Contents/MacOS/p", "/a/B.app"},  // the first one counts
      {"/Contents/MacOS/p", "/"},
      {"/opt/tool/mymodule", "/opt/tool"},
      {"/p", "/"},
      {"/x/Contents/MacOSX/p", "/x/Contents/MacOSX"},
  };
  for (const Case& c : cases) EXPECT_EQ(BundlePathOf(c.program), c.bundle) << c.program;
}

}  // namespace
