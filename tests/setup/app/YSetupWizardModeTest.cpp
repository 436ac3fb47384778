/*
 * Drives the two modes end to end and checks their return value, exit status, current directory
 * and the files they leave. The wizard tests script button presses through Play while
 * YRunSetupWizard runs, and read its result as whether an update search should follow. The
 * update-information tests press no buttons: they pass a lambda as the install step, which records
 * what it was given and when. Product() is the folder both halves expect, and the current
 * directory is used throughout as evidence of whether the mode entered it. File faults are set
 * just before a run and cleared right after it.
 */
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "io/YFile.h"
#include "platform/YFileFaults.h"
#include "setup/app/YInfoSetupPage.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWizardMode.h"
#include "gui/widgets/YCheckBox.h"
#include "tests/setup/app/YWizardFixture.h"

// The wizard mode and the update-information mode.

using namespace wizardtest;

namespace {

std::string Product() { return ytest::RootDir() + "/Applications/Product"; }

// The tags onsuccess and onabort are also the page names the scripts wait for. One test cuts the
// updateaddress attribute out by its exact text, so a change to the address has to be made there
// too.
const char* const kWithUpdates = R"(<setup name="Product" updateaddress="127.0.0.1/updates">
  <files name="Program" required="1" destination="{main}"><file name="a.txt" op="create" data="alpha"/></files>
  <directory id="main" name="Main" default="{programfiles}/Product"/>
  <onsuccess><info type="success"/></onsuccess><onabort><info type="abort"/></onabort></setup>)";

class ModeTest : public WizardTest {
protected:
    // Runs the wizard mode to its success page, ticking the update box when
    // asked, and ends it with Exit.
    bool RunWizard(const std::string& xml, bool tick) {
        library = BuildLibrary(xml);
        bool search = false;
        Play({WaitFor("components"),
              Press(&YSetupWindow::nextButton),
              WaitFor("onsuccess"),
              [this, tick] {
                  // The cast is unchecked and relies on the WaitFor("onsuccess") step before it:
                  // on another page the boxes read below would not be an info page's.
                  auto* success = static_cast<YInfoSetupPage*>(window->currentPage);
                  if (tick) {
                      // Ticking takes two parts: the box's state is set, then the page's click
                      // handler is called directly with that box in the notification.
                      success->boxes.items[0]->SetStateLink(YStateLink(int8(1)));
                      YOnNotifyParams params = {nullptr, success->boxes.items[0]};
                      success->OnCheckBoxClick(&params);
                  }
                  return true;
              },
              Press(&YSetupWindow::exitButton)},
             [&] {
                 // If the mode throws, the assignment never happens and search stays false, so
                 // false alone does not tell a refusal from an error; failure does.
                 failure = enginetest::MessageOf(
                     [&] { search = YRunSetupWizard(*library, feedback, Text(T("bundle")), 1, &status); });
                 window = nullptr;  // gone with the mode
                 return 0;
             });
        return search;
    }
    int32 status = -1;
    std::string failure;  // what the mode threw, "(none)"
};

}  // namespace

TEST_F(ModeTest, TheUpdateSearchFollowsOnlyWithTheBoxTicked) {
    EXPECT_TRUE(RunWizard(kWithUpdates, true));
    EXPECT_EQ(kSetupDone, status);
    // Success leaves the process inside the product's folder, so the search starts from there.
    EXPECT_EQ(Product(), Utf8(YFile::GetCurrentDirectory()));
    EXPECT_TRUE(YFile::Exists(Text(Product() + "/setup.app")));
}

// The installed product's folder that cannot be entered: the mode throws
// its error (the run's error box) instead of searching from the folder it
// is in.
TEST_F(ModeTest, AProductFolderThatCannotBeEnteredIsNoPlaceToSearchFrom) {
    // Only entering the folder fails, not writing into it, so the wizard can still reach its
    // success page and the error comes afterwards.
    YPlatform::FailFileOperation(Product(), EACCES, YPlatform::FileOp::Enter);
    EXPECT_FALSE(RunWizard(kWithUpdates, true));
    YPlatform::ClearFileFaults();
    EXPECT_EQ("Could not enter the folder \"" + Product() + "\": Permission denied.", failure);
    EXPECT_EQ(ytest::TempDir(), Utf8(YFile::GetCurrentDirectory()));
}

TEST_F(ModeTest, AnUntickedBoxMeansNoUpdateSearch) {
    EXPECT_FALSE(RunWizard(kWithUpdates, false));
    EXPECT_EQ(kSetupDone, status);
    EXPECT_EQ(ytest::TempDir(), Utf8(YFile::GetCurrentDirectory()));
}

TEST_F(ModeTest, WithoutAnUpdateAddressThereIsNoSearch) {
    std::string xml = kWithUpdates;
    // 34 is the length of the attribute text with its leading space. If the text were not found,
    // find would give npos and replace would throw std::out_of_range.
    xml.replace(xml.find(R"( updateaddress="127.0.0.1/updates")"), 34, "");
    library = BuildLibrary(xml);
    EXPECT_FALSE(RunWizard(xml, false));
}

TEST_F(ModeTest, AWizardEndedBeforeTheInstallationSearchesNothing) {
    library = BuildLibrary(kWithUpdates);
    // Set by hand before the run, so that the false result comes from the early end and not from a
    // search nobody asked for.
    Root().GetOrAddSubItem(YString("executeupdate"))->SetAttribute(YString("enabled"), YString("1"));
    feedback.answers = {true};
    // Starts as true, so only the mode's own answer can make the check below pass.
    bool search = true;
    // The first Exit leaves the components page for the abort page, the second closes that one.
    Play({WaitFor("components"), Press(&YSetupWindow::exitButton), WaitFor("onabort"),
          Press(&YSetupWindow::exitButton)},
         [&] {
             search = YRunSetupWizard(*library, feedback, Text(T("bundle")), 1, &status);
             window = nullptr;
             return 0;
         });
    EXPECT_FALSE(search);
    EXPECT_EQ(kSetupLeft, status);
    EXPECT_FALSE(YFile::Exists(Text(Product())));
}

TEST_F(ModeTest, TheProductFolderExpandsSystemFolderMacrosInAnyCase) {
    YXmlItem root;
    // The two attributes differ, so the result shows that defaultmac is read and default is not.
    enginetest::Parse(root, R"(<setup><directory defaultmac="{PROGRAMFILES}/Sample Product" default="x"/></setup>)");
    EXPECT_EQ(ytest::RootDir() + "/Applications/Sample Product", Utf8(YUpdateProductFolder(root)));
    // An empty defaultmac gives an empty folder; it does not fall back to default.
    enginetest::Parse(root, R"(<setup><directory defaultmac="" default="x"/></setup>)");
    EXPECT_EQ("", Utf8(YUpdateProductFolder(root)));
    enginetest::Parse(root, R"(<setup/>)");
    EXPECT_EQ("Could not find required subitem (directory).",
              enginetest::MessageOf([&] { YUpdateProductFolder(root); }));
}

namespace {

class UpdateInformationTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        library = BuildLibrary(R"(<setup name="Product"><updateinformation name="Fix" time="2020"/>
            <directory defaultmac="{programfiles}/Product"/></setup>)");
    }
    // The mode's status; the install answers done or, not installing, the
    // status given.
    int32 Run(bool installs, int32 otherwise = kSetupLeft) {
        // Stands in for the real installation and ignores the stream. The folder is read inside
        // the call, which shows where the mode stood at that moment, not where it ended.
        const auto install = [&](YXmlItem& update, YStream*) {
            seen = Utf8(update.GetAttribute(YString("name"), YString()));
            folderSeen = Utf8(YFile::GetCurrentDirectory());
            return installs ? int32(kSetupDone) : otherwise;
        };
        return YRunUpdateInformation(*library, YUpdateProductFolder(*library), nullptr, Text(T("bundle")), feedback,
                                     install);
    }
    // A marker rather than an empty string, since an update without a name would also be recorded
    // as empty.
    std::string seen = "(not called)";
    std::string folderSeen;
};

// The nine permission bits, so a regular file's 0100755 gives 0755; -1 when stat fails, which no
// real mode equals.
int Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace

TEST_F(UpdateInformationTest, AnAbsentProductStopsWithAnErrorAndCopiesNothing) {
    // The folder exists but holds no setup.state: a bare folder does not count as an installed
    // product.
    YFile::CreatePath(Text(Product()));
    EXPECT_EQ(kSetupFailed, Run(true));
    EXPECT_EQ("(not called)", seen);
    EXPECT_EQ((std::vector<std::string>{"error|0|The product to update is not installed in \"" + Product() + "\"."}),
              feedback.Calls("error"));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app")));
}

TEST_F(UpdateInformationTest, AnInstalledUpdateLeavesThisInstallerAsTheProductsCopy) {
    ytest::WriteFile(Product() + "/setup.state", "<setup/>");
    ytest::WriteFile(Product() + "/setup.app/Contents/MacOS/setup.bin", "old");
    EXPECT_EQ(kSetupDone, Run(true));
    EXPECT_EQ("Fix", seen);
    EXPECT_EQ(Product(), folderSeen);
    EXPECT_EQ("installer", ytest::ReadFile(Product() + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_EQ(0755, Mode(Product() + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app/Contents/Resources/setup.dat")));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app.ysetup-old")));
    EXPECT_TRUE(feedback.Calls("error").empty());
}

TEST_F(UpdateInformationTest, AnUpdateNotInstalledLeavesTheOldCopy) {
    ytest::WriteFile(Product() + "/setup.state", "<setup/>");
    ytest::WriteFile(Product() + "/setup.app/Contents/MacOS/setup.bin", "old");
    // The install's own status is the mode's: left, or failed.
    for (int32 status : {int32(kSetupLeft), int32(kSetupFailed)}) {
        // The second pass reuses the folder of the first, which works because a run that does not
        // install changes nothing in it.
        EXPECT_EQ(status, Run(false, status));
        EXPECT_EQ("old", ytest::ReadFile(Product() + "/setup.app/Contents/MacOS/setup.bin"));
    }
}

// A product folder that cannot be entered: the mode throws its error (the
// run's error box) before the update is installed or the copy replaced.
TEST_F(UpdateInformationTest, AProductFolderThatCannotBeEnteredIsLeftAsItWas) {
    ytest::WriteFile(Product() + "/setup.state", "<setup/>");
    ytest::WriteFile(Product() + "/setup.app/Contents/MacOS/setup.bin", "old");
    YPlatform::FailFileOperation(Product(), EACCES, YPlatform::FileOp::Enter);
    // Run(true) would report an installed update if it got that far, so the untouched marker below
    // proves that entering comes before installing.
    EXPECT_EQ("Could not enter the folder \"" + Product() + "\": Permission denied.",
              enginetest::MessageOf([&] { Run(true); }));
    YPlatform::ClearFileFaults();
    EXPECT_EQ("(not called)", seen);
    EXPECT_EQ(ytest::TempDir(), Utf8(YFile::GetCurrentDirectory()));
    EXPECT_EQ("old", ytest::ReadFile(Product() + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app.ysetup-new")));
}

TEST_F(UpdateInformationTest, AFailedCopyIsShownAndKeepsTheOldCopy) {
    ytest::WriteFile(Product() + "/setup.state", "<setup/>");
    ytest::WriteFile(Product() + "/setup.app/Contents/MacOS/setup.bin", "old");
    // The fault hits the rename of the new copy, after the install has answered done: the mode
    // still ends as failed, the old copy is in place and neither temporary name remains.
    YPlatform::FailFileOperation(Product() + "/setup.app.ysetup-new", EACCES, YPlatform::FileOp::Rename);
    EXPECT_EQ(kSetupFailed, Run(true));
    YPlatform::ClearFileFaults();
    EXPECT_EQ(1u, feedback.Calls("error").size());
    EXPECT_EQ("old", ytest::ReadFile(Product() + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app.ysetup-new")));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app.ysetup-old")));
}
