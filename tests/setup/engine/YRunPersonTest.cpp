#include "setup/engine/YRunPerson.h"

#include "platform/YSystemFolders.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/YActingUser.h"
#include "platform/YFileLock.h"
#include "platform/YSystemFolders.h"
#include "setup/engine/YInstallLock.h"
#include "setup/engine/YProductPerson.h"
#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

namespace fs = std::filesystem;

// Homes of their own for a person (65534) and another (1) below homes/, a
// system account's home that root owns, folders of each outside any home
// below the root folder, and the database that names them.
class YRunPersonTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "gives folders to real second users";
        base = ytest::TempDir();
        ASSERT_EQ(0, chmod(base.c_str(), 0755));
        for (const char* folder : {"/homes/person", "/homes/other", "/games"}) fs::create_directories(base + folder);
        for (const char* folder : {"/opt/mine", "/opt/theirs", "/opt/admin"})
            fs::create_directories(ytest::RootDir() + folder);
        ASSERT_EQ(0, chown((base + "/homes/person").c_str(), 65534, 65534));
        ASSERT_EQ(0, chown((base + "/homes/other").c_str(), 1, 1));
        ASSERT_EQ(0, chown((ytest::RootDir() + "/opt/mine").c_str(), 65534, 65534));
        ASSERT_EQ(0, chown((ytest::RootDir() + "/opt/theirs").c_str(), 1, 1));
        ytest::WriteFile("accounts", "person:x:65534:65534::" + base + "/homes/person:/bin/sh\n"
                                     "other:x:1:1::" + base + "/homes/other:/bin/sh\n"
                                     "games:x:5:60::" + base + "/games:/usr/sbin/nologin\n"
                                     "everyone:x:2:2::" + base + "/homes:/usr/sbin/nologin\n");
        setenv("YLIB_TEST_ACCOUNTS", (base + "/accounts").c_str(), 1);
        YPlatform::FindUserAccount(65534, &person);
    }
    void TearDown() override {
        unsetenv("YLIB_TEST_ACCOUNTS");
        YRunPerson::ForgetForTesting();
    }
    std::string base;
    YPlatform::UserAccount person;
};

// Whose a product is, for the administrator's own run (nobody) and for a
// run for the person: the account that owns the home holding it; a home
// its account does not own (a system account's, a parent folder of homes)
// holds nothing and the folder's owner decides; root's folders are the
// administrator's. Another person's product in a run for the person is
// refused, saying whose it is.
TEST_F(YRunPersonTest, TheProductsPersonComesFromOwnedHomesThenFolderOwners) {
    const std::string refusedHome = "is in the home folder of other (user 1), but this run works for person (user "
                                    "65534). Setup made no change.";
    const std::string refusedFolder = "belongs to other (user 1), but this run works for person (user 65534).";
    const struct {
        const char* name;
        std::string main;
        bool forPerson;
        int64_t uid;          // -1: the administrator's
        std::string refusal;  // part of the message where refused
    } cases[] = {
        {"the person's home", base + "/homes/person/P", false, 65534, ""},
        {"the person's home, for them", base + "/homes/person/P", true, 65534, ""},
        {"another's home", base + "/homes/other/P", false, 1, ""},
        {"another's home, for the person", base + "/homes/other/P", true, -1, refusedHome},
        {"a system account's root-owned home", base + "/games/P", false, -1, ""},
        {"a system account's root-owned home, for the person", base + "/games/P", true, -1, ""},
        {"below a parent folder named as a home", base + "/homes/nobody/P", true, -1, ""},
        {"the person's folder", ytest::RootDir() + "/opt/mine/P", true, 65534, ""},
        {"another's folder", ytest::RootDir() + "/opt/theirs/P/Q", false, 1, ""},
        {"another's folder, for the person", ytest::RootDir() + "/opt/theirs/P", true, -1, refusedFolder},
        {"the administrator's folder, for the person", ytest::RootDir() + "/opt/admin/P", true, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YPlatform::UserAccount found;
        bool persons = false;
        const std::string message = MessageOf(
            [&] { persons = YProductPerson(Text(c.main), c.forPerson ? person : YPlatform::UserAccount(), &found); });
        if (!c.refusal.empty()) {
            EXPECT_NE(std::string::npos, message.find("The product's folder \"" + c.main + "\" " + c.refusal))
                << message;
            continue;
        }
        EXPECT_EQ("(none)", message);
        EXPECT_EQ(c.uid >= 0, persons);
        if (persons) {
            EXPECT_EQ(uid_t(c.uid), found.uid);
        }
    }
}

// Each status line of /proc/self/status that names users and groups.
std::string Ids() {
    std::ifstream in("/proc/self/status");
    std::string line, ids;
    while (std::getline(in, line))
        if (line.rfind("Uid:", 0) == 0 || line.rfind("Gid:", 0) == 0 || line.rfind("Groups:", 0) == 0)
            ids += line + "\n";
    return ids;
}

// In the installer's process, bound to the person through a HOME link of
// theirs: "~" becomes their home itself while the process's own HOME
// stays, and a product folder's person is
// decided once; a link re-pointed afterwards to another person's home moves
// neither, while the new text is refused. Giving the rights up leaves no
// user, group or group list of root's, for good.
TEST_F(YRunPersonTest, TheBoundPersonStaysWhateverTheLinksDoAndTheRightsGoForGood) {
    const std::string home = base + "/homes/person";
    const std::string link = base + "/persons-link";
    ASSERT_EQ(0, symlink(home.c_str(), link.c_str()));
    ASSERT_EQ(0, lchown(link.c_str(), 65534, 65534));
    const std::string result = ytest::RunWithMemoryLimit([&]() -> std::string {
        std::ostringstream out;
        YPlatform::UserAccount linked = person;
        linked.home = link;
        YRunPerson::ThisIsTheInstaller();
        const std::string own = std::getenv("HOME");
        YRunPerson::WorkFor(linked);
        out << "~ " << (YPlatform::HomeFolder() == home ? "bound" : YPlatform::HomeFolder()) << ", HOME "
            << (std::getenv("HOME") == own && YPlatform::OwnHomeFolder() == own ? "own" : std::getenv("HOME")) << "\n";
        YPlatform::UserAccount found;
        const YString product = Text(link + "/P");
        out << "first " << (YRunPerson::ProductPerson(product, &found) ? found.uid : 0) << "\n";
        unlink(link.c_str());
        // Re-pointed by the person: the new link is theirs.
        if (symlink((base + "/homes/other").c_str(), link.c_str()) != 0 || lchown(link.c_str(), 65534, 65534) != 0)
            return "no link";
        found = YPlatform::UserAccount();
        out << "again " << (YRunPerson::ProductPerson(product, &found) ? found.uid : 0) << "\n";
        const std::string refused = MessageOf([&] { YRunPerson::ProductPerson(Text(link + "/Q"), &found); });
        out << "new text refused "
            << (refused.find("leads through the symbolic link \"" + link + "\" into the home folder of other (user 1)") !=
                std::string::npos)
            << "\n";
        out << "may give up " << YRunPerson::MayGiveUpRights() << "\n";
        YRunPerson::GiveUpRightsFor(person);
        out << Ids();
        out << "back to root " << (setuid(0) == 0 || setgid(0) == 0) << "\n";
        out << "may give up " << YRunPerson::MayGiveUpRights() << "\n";
        return out.str();
    });
    EXPECT_EQ("~ bound, HOME own\nfirst 65534\nagain 65534\nnew text refused 1\n", result.substr(0, result.find("may give up")))
        << result;
    EXPECT_NE(std::string::npos, result.find("may give up 1\nUid:\t65534\t65534\t65534\t65534\nGid:\t65534\t65534\t"
                                             "65534\t65534\nGroups:\t65534 \nback to root 0\nmay give up 0\n"))
        << result;
}

// Where no keeper can start (pidfd_open refused: before Linux 5.3, or out
// of descriptors), the rights are not given up and the run ends, the words
// naming the cause, and the kernel the keeper needs where that is it.
TEST_F(YRunPersonTest, WhereNoKeeperStartsTheWordsNameWhy) {
    const struct {
        const char* name;
        int error;
        std::string words;
    } cases[] = {
        {"a kernel before 5.3", ENOSYS,
         "no process could keep the locks of its run past that (error 38: Function not implemented). The lock's "
         "keeper follows the run through a descriptor of its process (pidfd_open), which needs Linux 5.3 or "
         "later. Setup ends here."},
        {"out of descriptors", EMFILE,
         "no process could keep the locks of its run past that (error 24: Too many open files). Setup ends here."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string result = ytest::RunWithMemoryLimit([&]() -> std::string {
            YRunPerson::ThisIsTheInstaller();
            YRunPerson::WorkFor(person);
            const YInstallLock lock(Text(ytest::RootDir() + "/opt/admin/P"));
            YPlatform::FileLock::FailProcessDescriptorForTesting(c.error);
            const std::string said = MessageOf([&] { YRunPerson::GiveUpRightsFor(person); });
            return said + "\nuid " + std::to_string(geteuid()) + " held " + std::to_string(lock.Held());
        });
        EXPECT_NE(std::string::npos, result.find(c.words)) << result;
        EXPECT_NE(std::string::npos, result.find("\nuid 0 held 1")) << result;
    }
}

// A whole run's scope on the person's product never changes the process's
// own rights. In the installer's process that still holds the
// administrator's (its start named no such product) the scope is refused,
// naming the folder and whose it is, and takes nothing (no lock in the
// person's home); where the engine runs on its own, the calling thread acts
// as the person for the scope's life. After either, every id of the
// process is what it was.
TEST_F(YRunPersonTest, AWholeRunsScopeOnAPersonsProductLeavesTheProcesssRightsAsTheyWere) {
    const std::string home = base + "/homes/person";
    const std::string product = home + "/P";
    for (const bool installer : {true, false}) {
        SCOPED_TRACE(installer ? "the installer's process" : "the engine on its own");
        const std::string result = ytest::RunWithMemoryLimit([&]() -> std::string {
            std::ostringstream out;
            if (installer) YRunPerson::ThisIsTheInstaller();
            YRunPerson::WorkFor(person);
            const std::string before = Ids();
            try {
                const YActAsProductPerson scope(Text(product), YActAsProductPerson::kWholeRun);
                out << "acting as " << YPlatform::ThreadFileUser() << "\n";
            } catch (const YException& e) {
                out << Utf8(e.Message()) << "\n";
            }
            out << "thread " << YPlatform::ThreadFileUser() << ", process "
                << (Ids() == before ? "as before" : Ids()) << "\n";
            return out.str();
        });
        const std::string after = "thread 0, process as before\n";
        if (installer)
            EXPECT_EQ("The product's folder \"" + product + "\" belongs to person (user 65534), and this run kept "
                      "the administrator's rights from its start, which did not name that folder: it works on a "
                      "person's product only after giving those rights up, before its windows start. Setup "
                      "made no change. Start the installer again; where it ends here again, let that person run "
                      "it with their own rights.\n" + after,
                      result);
        else
            EXPECT_EQ("acting as 65534\n" + after, result);
        EXPECT_TRUE(fs::is_empty(home));
    }
}

// A process that is not the installer's never binds: HOME stays, and it
// may not give its rights up.
TEST_F(YRunPersonTest, OnlyTheInstallersProcessBinds) {
    const std::string was = std::getenv("HOME");
    YRunPerson::WorkFor(person);
    EXPECT_EQ(was, std::getenv("HOME"));
    EXPECT_EQ(was, YPlatform::HomeFolder());
    YPlatform::UserAccount found;
    EXPECT_FALSE(YRunPerson::WorksFor(&found));
    EXPECT_FALSE(YRunPerson::MayGiveUpRights());
}

}  // namespace
