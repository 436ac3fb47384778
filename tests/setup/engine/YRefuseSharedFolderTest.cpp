#include "setup/engine/YAdminEnvironment.h"

#include "setup/engine/YInstallState.h"
#include "setup/engine/YInstallThread.h"
#include "setup/engine/YUninstallThread.h"
#include "tests/setup/engine/YInstallationFixture.h"

using namespace enginetest;

namespace {

const char* const kDefinition = R"(<setup name="Product">
  <files enabled="1" destination="{programfiles}/Product">
    <file name="a.txt" op="create" data="alpha"/>
  </files>
</setup>)";

// A group the real second user (65534) is in.
constexpr gid_t kPersonsGroup = 65534;

std::string Applications() { return ytest::RootDir() + "/Applications"; }

// The sandbox's folder of programs, root's, made one that a group may write
// to without the sticky bit (a team's shared folder).
void ShareApplications(mode_t mode = 0775) {
    YFile::CreatePath(Text(Applications()));
    ASSERT_EQ(0, chown(Applications().c_str(), 0, kPersonsGroup));
    ASSERT_EQ(0, chmod(Applications().c_str(), mode));
}

std::string Refusal(const std::string& folder) {
    return "Others than the administrator may write to the folder \"" + folder +
           "\", so an installer with administrator rights does not work in it. Make the folder writable by the "
           "administrator alone, or choose another folder.";
}

class YRefuseSharedFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "the refusal is an administrator's run's";
        EmptySandboxFolder(ytest::RootDir());
        EmptySandboxFolder(ytest::HomeDir());
    }
};

// The administrator's installation into a product folder below the shared
// folder, or into the shared folder itself, ends at its start, writes
// nothing and names the folder.
TEST_F(YRefuseSharedFolderTest, AnInstallationBelowASharedFolderEndsAtItsStart) {
    for (const std::string& main : {Applications() + "/Product", Applications()}) {
        SCOPED_TRACE(main);
        ShareApplications();
        const Snapshot before = Sandbox();
        Installation run(kDefinition);
        run.thread.mainFolder = Text(main);
        run.window.Run();
        EXPECT_EQ(Refusal(Applications()), run.errorSeen);
        EXPECT_EQ(before, Sandbox());
    }
}

// Made shared after the installation, the folder stops the uninstallation
// at its start: the product stays whole.
TEST_F(YRefuseSharedFolderTest, AnUninstallationBelowASharedFolderEndsAtItsStart) {
    {
        Installation install(kDefinition);
        install.window.Run();
        ASSERT_EQ("", install.errorSeen);
    }
    YXmlItem state;
    YLoadInstallationState(state, Text(Applications() + "/Product/setup.state"));
    ShareApplications();
    const Snapshot before = Sandbox();
    ReportingUninstall thread;
    ThreadEndListener<YUninstallThread> window{thread};
    thread.state = &state;
    thread.mainFolder = state.GetRequiredAttribute(YString("mainpath"));
    thread.stateFolder = Text(Applications() + "/Product");
    window.Run();
    EXPECT_EQ(Refusal(Applications()), thread.error);
    EXPECT_EQ(before, Sandbox());
}

// A sticky folder that others may write to, and a folder of the
// administrator's alone, hold the administrator's installation as before.
TEST_F(YRefuseSharedFolderTest, StickyAndAdministratorsFoldersHoldTheInstallation) {
    for (const mode_t mode : {mode_t(01777), mode_t(0755)}) {
        SCOPED_TRACE(mode);
        EmptySandboxFolder(ytest::RootDir());
        ShareApplications(mode);
        Installation run(kDefinition);
        run.window.Run();
        EXPECT_EQ("", run.errorSeen);
        EXPECT_EQ("alpha", ytest::ReadFile(Applications() + "/Product/a.txt"));
    }
}

}  // namespace
