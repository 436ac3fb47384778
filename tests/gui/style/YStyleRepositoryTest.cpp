/*
 * Checks the style repository from its XML files to a running window manager. A test plants a
 * shared and a user's repository file with their data files, loads both into one sorted list of
 * implementations (modules) and one of instances (looks), and then selects, adds, removes or
 * saves. Selecting goes from the instance's name to its implementation, loads that module into the
 * caller's library object and gives the new style the instance's data file. Files must be in place
 * before Load, because an instance without its data file is left out.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/YDynamicLibrary.h"
#include "app/YModule.h"
#include "gui/style/YDefaultStyle.h"
#include "gui/style/YStyleRepository.h"
#include "gui/window/YWindows.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "platform/YFileFaults.h"
#include "tests/gui/style/YStyleFixture.h"
#include "tests/support/YMadeSwap.h"

using namespace ystyletest;

namespace {

// The machine's and the person's repository folders, made as a writer
// makes them (asking where they lie makes nothing), so the tests can plant
// files there.
std::string MadeFolder(bool user) {
    // Without the explicit creation a test could not write here, since asking for the folder's
    // path leaves the disk as it was.
    const std::string folder = ToStd(YFile::GetStyleRepositoryFolder(user));
    std::filesystem::create_directories(folder);
    return folder;
}
std::string SharedFolder() { return MadeFolder(false); }
std::string UserFolder() { return MadeFolder(true); }

// Replaces the folder's repository file as a whole. The body is written in the order given, which
// matters where a broken element ends the reading; the root attributes carry the default instance,
// if the test sets one.
void WriteRepository(const std::string& folder, const std::string& body, const std::string& rootAttributes = "") {
    ytest::WriteFile(folder + "/ystylerepository.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<stylerepository " +
                                                           rootAttributes + ">" + body + "</stylerepository>\n");
}

// Gives one implementation element with the four attributes the tests rely on. Further attributes,
// such as version or textured, come in as ready-made text; a relative module path is resolved
// against the folder of the file it stands in.
std::string Implementation(const std::string& name, const std::string& module, const std::string& more = "") {
    return "<implementation module=\"" + module + "\" name=\"" + name + "\" description=\"d " + name +
           "\" copyright=\"c\" " + more + "/>";
}

// Gives one instance element. Its style attribute names an implementation, which need not be
// listed for the instance to load; a missing one shows only when the look is selected.
std::string Instance(const std::string& name, const std::string& style, const std::string& datapath) {
    return "<instance name=\"" + name + "\" style=\"" + style + "\" datapath=\"" + datapath + "\"/>";
}

// A data file that exists (its content only matters to CreateStyle).
std::string DataFile(const std::string& folder, const std::string& name) {
    // The folder is made first, so a test may put its data in a subfolder that does not exist yet.
    std::filesystem::create_directories(folder);
    ytest::WriteFile(folder + "/" + name, "data");
    return folder + "/" + name;
}

// Names come in list order, so comparing the result with a vector checks the sorting as well as
// the content.
std::vector<std::string> InstanceNames(YStyleRepository& repository) {
    std::vector<std::string> names;
    for (YStyleInstance* instance : repository.Instances())
        names.push_back(ToStd(instance->name));
    return names;
}

// Also keeps the list's order, for the same kind of comparison as with the instances.
std::vector<std::string> ImplementationNames(YStyleRepository& repository) {
    std::vector<std::string> names;
    for (YStyleImplementation* implementation : repository.Implementations())
        names.push_back(ToStd(implementation->name));
    return names;
}

// Keeps a module mapped for the rest of the test program: the framework
// inside a module keeps objects for the life of the process, which the leak
// checker reports once the module is unmapped.
void PinModule(const char* path) { ASSERT_NE(nullptr, dlopen(path, RTLD_NOW)); }

// The style a module would make, described by name only.
class DescribedStyle : public TestBaseStyle {
public:
    // Only the pointer is kept, so the text must outlive the style; the tests pass string
    // literals.
    explicit DescribedStyle(const char* name) : name_(name) {}
    YStyleDescriptor GetDescription() override {
        YStyleDescriptor d;
        // The version and the texture flag differ from zero, so a test can tell that they were
        // taken from the description.
        d.version = 7;
        d.textured = 1;
        d.name = YString(name_);
        d.description = YString("about");
        d.copyright = YString("who");
        return d;
    }

private:
    const char* name_;
};

class RepositoryTest : public StyleTest {
protected:
    // The global host module is replaced by one that belongs to this fixture. The earlier pointer
    // is kept, because it has to be back in place once the test ends.
    void SetUp() override {
        StyleTest::SetUp();
        savedHost_ = YHostModule;
        YHostModule = &host_;
    }
    // The global pointer is put back before the fixture, and the host module inside it, is
    // destroyed; otherwise it would be left pointing at a dead object.
    void TearDown() override {
        YHostModule = savedHost_;
        StyleTest::TearDown();
    }
    // Lists the look "Dark" of the test module (and the more instances) in
    // the user's file, loads the repository and makes the look.
    std::unique_ptr<YStyle> MakeDark(YStyleRepository& repository, YDynamicLibrary& library,
                                     const std::string& more = "") {
        // The pack is written before Load, since the instance would be dropped without its data
        // file. The library object stays with the caller, who declares it before the returned
        // style so that the style is destroyed first.
        const std::string user = UserFolder();
        WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/dark.yrf");
        WriteRepository(user, Implementation("Plain", YSTYLE_TEST_MODULE) + Instance("Dark", "Plain", "dark.yrf") + more);
        repository.Load();
        return std::unique_ptr<YStyle>(repository.SelectStyle(library, YString("Dark")));
    }

    YWindowsModule host_;
    YModule* savedHost_ = nullptr;
};

}  // namespace

// Missing files are no error for Load; they leave empty lists and an empty default name. The error
// comes only on selecting, and is the same for a named look and for an empty name, because neither
// has a default to fall back on.
TEST_F(RepositoryTest, BothFilesMissingLeaveEverythingEmpty) {
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ(0, repository.Implementations().count);
    EXPECT_EQ(0, repository.Instances().count);
    EXPECT_EQ(0, repository.DefaultInstance().Length());
    YDynamicLibrary library;
    EXPECT_YEXCEPTION(repository.SelectStyle(library, YString("Dark")),
                      "Default style instance has not been found. The global style repository is not propertly "
                      "installed.",
                      0);
    EXPECT_YEXCEPTION(repository.SelectStyle(library, YString()),
                      "Default style instance has not been found. The global style repository is not propertly "
                      "installed.",
                      0);
}

TEST_F(RepositoryTest, FilesMergeSortedWithPathsMadeAbsolute) {
    const std::string shared = SharedFolder();
    const std::string user = UserFolder();
    DataFile(shared, "zeta.yrf");
    DataFile(user + "/looks", "alpha.yrf");
    // The shared file mixes a relative module path with an absolute one, and lists an instance
    // whose data file was not made. That instance must be left out, while an implementation is
    // kept even though its module does not exist.
    WriteRepository(shared,
                    Implementation("Vector", "styles/vector", "version=\"4\" textured=\"0\"") +
                        Implementation("bitmap", "/opt/bitmap.so", "textured=\"2\"") +
                        Instance("Zeta", "Vector", "zeta.yrf") + Instance("gone", "Vector", "missing.yrf"));
    WriteRepository(user, Implementation("Mine", "mine") + Instance("alpha", "Mine", "looks/alpha.yrf"),
                    "defaultinstance=\"Zeta\"");
    YStyleRepository repository;
    repository.Load();
    // The order ignores case: by character codes alone, "Mine" and "Vector" would come before
    // "bitmap".
    EXPECT_EQ((std::vector<std::string>{"bitmap", "Mine", "Vector"}), ImplementationNames(repository));
    EXPECT_EQ((std::vector<std::string>{"alpha", "Zeta"}), InstanceNames(repository));
    YStyleImplementation& vector = repository.FindImplementation(YString("vector"));
    // The lookup ignores case too, and the relative path now starts at the shared folder, where
    // its file was read.
    EXPECT_EQ(shared + "/styles/vector", ToStd(vector.module));
    EXPECT_EQ(4, vector.version);
    EXPECT_EQ(0, vector.textured);
    EXPECT_EQ(0, vector.scope);
    EXPECT_EQ("d Vector", ToStd(vector.description));
    YStyleImplementation& bitmap = repository.FindImplementation(YString("BITMAP"));
    EXPECT_EQ("/opt/bitmap.so", ToStd(bitmap.module));
    // The file said 2; the value is brought down to a plain yes of 1.
    EXPECT_EQ(1, bitmap.textured);
    YStyleImplementation& mine = repository.FindImplementation(YString("mine"));
    // Entries of the user's file resolve against the user's folder and carry scope 1, whereas
    // those of the shared file have scope 0. Saving later uses the scope to part the merged lists
    // again.
    EXPECT_EQ(user + "/mine", ToStd(mine.module));
    EXPECT_EQ(1, mine.scope);
    YStyleInstance& alpha = YStyleRepository::FindInstance(repository.Instances(), YString("ALPHA"));
    EXPECT_EQ(user + "/looks/alpha.yrf", ToStd(alpha.datapath));
    EXPECT_EQ(1, alpha.scope);
    // The default is set in the user's file but names a look of the shared one, so it has to be
    // looked up in the merged list.
    EXPECT_EQ("Zeta", ToStd(repository.DefaultInstance()));
    EXPECT_EQ("Zeta", ToStd(repository.GetDefaultInstance().name));
    EXPECT_YEXCEPTION(YStyleRepository::FindInstance(repository.Instances(), YString("gone")),
                      "Appropriate style instance has not been found.", 0);
    // A part of a name is no match: "Vect" does not find "Vector".
    EXPECT_YEXCEPTION(repository.FindImplementation(YString("Vect")),
                      "Appropriate style implementation has not been found.", 0);
}

TEST_F(RepositoryTest, AStaleDefaultFallsToTheFirstInstance) {
    const std::string user = UserFolder();
    DataFile(user, "b.yrf");
    DataFile(user, "a.yrf");
    // The file lists "beta" before "Alpha", so the expected result shows that the fallback is the
    // first instance of the sorted list, not the first in the file. Neither look's implementation
    // is listed, which does not keep them from loading.
    WriteRepository(user, Instance("beta", "X", "b.yrf") + Instance("Alpha", "X", "a.yrf"),
                    "defaultinstance=\"removed\"");
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ("Alpha", ToStd(repository.DefaultInstance()));
}

// Each file is read by itself: a break in one ends that file's reading but neither undoes what it
// gave so far nor keeps the other file from being read.
TEST_F(RepositoryTest, ABrokenFileKeepsWhatWasReadBeforeTheBreak) {
    const std::string shared = SharedFolder();
    const std::string user = UserFolder();
    DataFile(user, "u.yrf");
    // The second implementation lacks its copyright: the rest of the file
    // (its instances too) is passed over.
    WriteRepository(shared, Implementation("First", "f") + "<implementation module=\"m\" name=\"Second\" "
                                                           "description=\"d\"/>" +
                                Implementation("Third", "t") + Instance("Lost", "First", "u.yrf"));
    // The user's look is kept although the shared file broke off, and its data file is the same
    // one that the lost shared instance named.
    WriteRepository(user, Instance("Kept", "First", "u.yrf"));
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ((std::vector<std::string>{"First"}), ImplementationNames(repository));
    EXPECT_EQ((std::vector<std::string>{"Kept"}), InstanceNames(repository));
    // A malformed user file: the shared one is still read.
    ytest::WriteFile(user + "/ystylerepository.xml", "<stylerepository><instance");
    WriteRepository(shared, Implementation("Only", "o"));
    // The same object loads a second time. "First" and "Kept" must be gone afterwards, so Load
    // starts from empty lists and does not add to the old ones.
    repository.Load();
    EXPECT_EQ((std::vector<std::string>{"Only"}), ImplementationNames(repository));
    EXPECT_EQ(0, repository.Instances().count);
}

// Goes from files to memory, back to files, and into a second repository, which must then hold the
// same names and the same default.
TEST_F(RepositoryTest, SavedFilesReadBackAlike) {
    const std::string shared = SharedFolder();
    const std::string user = UserFolder();
    DataFile(shared, "s.yrf");
    DataFile(user, "u.yrf");
    WriteRepository(shared, Implementation("Shared", "shared", "version=\"2\" textured=\"1\"") +
                                Instance("SharedLook", "Shared", "s.yrf"));
    WriteRepository(user, Implementation("Own", "own") + Instance("OwnLook", "Own", "u.yrf"),
                    "defaultinstance=\"OwnLook\"");
    YStyleRepository repository;
    repository.Load();
    // Both originals are deleted before saving, so whatever is read below can only have been
    // written by Save.
    std::filesystem::remove(shared + "/ystylerepository.xml");
    std::filesystem::remove(user + "/ystylerepository.xml");
    repository.Save();

    YXmlItem sharedFile;
    sharedFile.LoadFile(Text(shared + "/ystylerepository.xml"));
    EXPECT_EQ("stylerepository", ToStd(sharedFile.Name()));
    // The default belongs to the user's file alone; the shared one must not carry it.
    EXPECT_FALSE(sharedFile.HasAttribute(YString("defaultinstance")));
    ASSERT_EQ(2, sharedFile.ChildCount());
    // The implementation is written before the instance, and its module path in the absolute form
    // that Load made of "shared".
    EXPECT_EQ(shared + "/shared", ToStd(sharedFile.Child(0)->GetAttribute(YString("module"), YString())));
    EXPECT_EQ("2", ToStd(sharedFile.Child(0)->GetAttribute(YString("version"), YString())));
    EXPECT_EQ("1", ToStd(sharedFile.Child(0)->GetAttribute(YString("textured"), YString())));
    EXPECT_EQ(shared + "/s.yrf", ToStd(sharedFile.Child(1)->GetAttribute(YString("datapath"), YString())));
    YXmlItem userFile;
    userFile.LoadFile(Text(user + "/ystylerepository.xml"));
    EXPECT_EQ("OwnLook", ToStd(userFile.GetAttribute(YString("defaultinstance"), YString())));
    EXPECT_EQ(2, userFile.ChildCount());

    YStyleRepository again;
    again.Load();
    // Only the names and the default are compared here; the attributes were checked in the file
    // above.
    EXPECT_EQ(ImplementationNames(repository), ImplementationNames(again));
    EXPECT_EQ(InstanceNames(repository), InstanceNames(again));
    EXPECT_EQ("OwnLook", ToStd(again.DefaultInstance()));
}

TEST_F(RepositoryTest, AnUnwritableSharedFileStillWritesTheUsersFile) {
    const std::string shared = SharedFolder();
    YStyleRepository repository;
    // The name is not that of a listed instance, yet it is stored and written as given; only
    // loading replaces a default that no longer exists.
    repository.SetDefaultInstance(YString("Some"));
    // A folder where the shared file would go.
    std::filesystem::create_directories(shared + "/ystylerepository.xml");
    // The shared file cannot be written over a folder, as is usual for a person without rights to
    // it. Save must go on to the user's file without throwing.
    repository.Save();
    YXmlItem userFile;
    userFile.LoadFile(Text(UserFolder() + "/ystylerepository.xml"));
    EXPECT_EQ("Some", ToStd(userFile.GetAttribute(YString("defaultinstance"), YString())));
    // The user's file failing is the caller's to know.
    std::filesystem::remove(UserFolder() + "/ystylerepository.xml");
    // The file written by the first Save has to be removed before a folder can take its place.
    // With the user's path blocked too, the error now reaches the caller.
    std::filesystem::create_directories(UserFolder() + "/ystylerepository.xml");
    EXPECT_THROW(repository.Save(), YException);
}

TEST_F(RepositoryTest, RemovingOutsideTheListChangesAndWritesNothing) {
    WriteRepository(SharedFolder(), Implementation("A", "a") + Implementation("B", "b"));
    YStyleRepository repository;
    repository.Load();
    // With the file gone, a write by either of the two removals below would show as a new file.
    std::filesystem::remove(SharedFolder() + "/ystylerepository.xml");
    // The list has two entries, so -1 and 2 lie just outside its range at either end.
    repository.RemoveImplementation(-1);
    repository.RemoveImplementation(2);
    EXPECT_EQ(2, repository.Implementations().count);
    EXPECT_FALSE(std::filesystem::exists(SharedFolder() + "/ystylerepository.xml"));
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/ystylerepository.xml"));
    // A valid index removes the entry and saves at once, without a call to Save: the second
    // repository reads only "B" from the file that had been deleted.
    repository.RemoveImplementation(0);
    EXPECT_EQ((std::vector<std::string>{"B"}), ImplementationNames(repository));
    YStyleRepository again;
    again.Load();
    EXPECT_EQ((std::vector<std::string>{"B"}), ImplementationNames(again));
}

TEST_F(RepositoryTest, AddingAnImplementationKeepsTheListSortedAndUnique) {
    YStyleRepository repository;
    // Two styles share a name but for its case, to show that names are unique regardless of case.
    DescribedStyle alpha("Alpha"), cyan("Cyan"), bright("Bright"), dark("Dark"), darkAgain("dark");
    // They are added out of order, so the sorted result must come from the insertion and not from
    // the order of the calls.
    repository.AddImplementation(YString("/m/cyan"), cyan, 0);
    repository.AddImplementation(YString("/m/alpha"), alpha, 0);
    repository.AddImplementation(YString("/m/bright"), bright, 1);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bright", "Cyan"}), ImplementationNames(repository));
    repository.AddImplementation(YString("/m/dark"), darkAgain, 0);
    // The second of the pair changes nothing: the list keeps "dark", the spelling that was added
    // first.
    repository.AddImplementation(YString("/m/Dark"), dark, 0);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Bright", "Cyan", "dark"}), ImplementationNames(repository));
    YStyleImplementation& added = repository.FindImplementation(YString("bright"));
    // The module path and the scope come from the call, the other fields from the style's own
    // description.
    EXPECT_EQ("/m/bright", ToStd(added.module));
    EXPECT_EQ(7, added.version);
    EXPECT_EQ(1, added.textured);
    EXPECT_EQ(1, added.scope);
    EXPECT_EQ("about", ToStd(added.description));
    EXPECT_EQ("who", ToStd(added.copyright));
    // Adding changes the list in memory only, unlike removing, which writes the files as well.
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/ystylerepository.xml"));
}

TEST_F(RepositoryTest, SelectingMakesTheStyleWithItsDataFromTheModule) {
    const std::string user = UserFolder();
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/dark.yrf");
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/light.yrf");
    // The listing holds one case for each way to fail: "Odd" names an implementation the module
    // does not make, "Lost" a module that does not exist, and "Orphan" an implementation that is
    // not listed.
    WriteRepository(user,
                    Implementation("Plain", YSTYLE_TEST_MODULE) + Implementation("Other", YSTYLE_TEST_MODULE) +
                        Implementation("Nowhere", "/no/such/module.so") + Instance("Dark", "Plain", "dark.yrf") +
                        Instance("Light", "Plain", "light.yrf") + Instance("Odd", "Other", "dark.yrf") +
                        Instance("Lost", "Nowhere", "dark.yrf") + Instance("Orphan", "Missing", "dark.yrf"),
                    "defaultinstance=\"Light\"");
    YStyleRepository repository;
    repository.Load();
    YDynamicLibrary library;
    // The style is declared after the library object, so it is destroyed before it at the end of
    // the test.
    std::unique_ptr<YStyle> style(repository.SelectStyle(library, YString("dark")));
    ASSERT_NE(nullptr, style);
    EXPECT_TRUE(library.IsLoaded());
    EXPECT_EQ("Plain", ToStd(style->GetDescription().name));
    // The data file became the style's pack.
    YMemoryStream saved;
    style->SaveResources(saved);
    // Only the length is compared: the style gives back as many bytes as the data file holds.
    EXPECT_EQ(int64(std::filesystem::file_size(user + "/dark.yrf")), int64(saved.GetLength()));
    style.reset();

    // An unknown or empty name takes the default instance.
    style.reset(repository.SelectStyle(library, YString("nothing")));
    ASSERT_NE(nullptr, style);
    // Here the new style is made before the old one is deleted, so two styles of one module live
    // for a moment.
    style.reset(repository.SelectStyle(library, YString()));
    ASSERT_NE(nullptr, style);
    style.reset();

    // The module itself loads in this case but makes no style for the name "Other", which gives a
    // different error from an implementation that is missing in the list.
    EXPECT_YEXCEPTION(repository.SelectStyle(library, YString("Odd")), "Requested style could not be created.", 0);
    EXPECT_YEXCEPTION(repository.SelectStyle(library, YString("Orphan")),
                      "Appropriate style implementation has not been found.", 0);
    EXPECT_THROW(repository.SelectStyle(library, YString("Lost")), YException);
}

TEST_F(RepositoryTest, AModuleWithoutTheServiceMakesNoStyle) {
    const std::string user = UserFolder();
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/d.yrf");
    // The module answers for this name as a module without the service.
    WriteRepository(user, Implementation("Unanswered", YSTYLE_TEST_MODULE) + Instance("Look", "Unanswered", "d.yrf"));
    YStyleRepository repository;
    repository.Load();
    YDynamicLibrary library;
    // The module is found and loaded, so this is not a loading error; the selection reports it in
    // the same words as a style the module refuses to make.
    EXPECT_YEXCEPTION(repository.SelectStyle(library, YString("Look")), "Requested style could not be created.", 0);
}

TEST_F(RepositoryTest, ADataFileThatIsNoPackGivesNoStyle) {
    const std::string user = UserFolder();
    // The file holds only the word "data". That is enough for Load, which asks just whether the
    // file exists; its content is first read when the look is selected.
    DataFile(user, "d.yrf");
    WriteRepository(user, Implementation("Plain", YSTYLE_TEST_MODULE) + Instance("Look", "Plain", "d.yrf"));
    YStyleRepository repository;
    repository.Load();
    YDynamicLibrary library;
    EXPECT_THROW(repository.SelectStyle(library, YString("Look")), YException);
}

// A window manager made without a style takes the repository's default look
// when one is installed, and the built-in style otherwise.
TEST_F(RepositoryTest, AWindowManagerWithoutAStyleTakesTheRepositorysDefaultLook) {
    // The default is written as "dark" while the look is listed as "Dark". The window manager must
    // find it and take the listed spelling as its style name.
    const std::string user = UserFolder();
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/dark.yrf");
    WriteRepository(user, Implementation("Plain", YSTYLE_TEST_MODULE) + Instance("Dark", "Plain", "dark.yrf"),
                    "defaultinstance=\"dark\"");
    {
        // The inner scope ends the first window manager before the file is rewritten for the
        // second one.
        YWindows windows(nullptr, nullptr, new ykit::TestWindowSystem());
        EXPECT_EQ("Dark", ToStd(windows.styleName));
        EXPECT_EQ("Plain", ToStd(windows.defaultStyle->GetDescription().name));
        EXPECT_TRUE(windows.styleLibrary.IsLoaded());
    }
    // A repository without an installed look leaves the built-in style.
    WriteRepository(user, Implementation("Plain", YSTYLE_TEST_MODULE) + Instance("Dark", "Plain", "gone.yrf"),
                    "defaultinstance=\"Dark\"");
    YWindows windows(nullptr, nullptr, new ykit::TestWindowSystem());
    // The data file "gone.yrf" was never made, so the look is not listed and the default has
    // nothing to name. An empty style name marks the built-in style.
    EXPECT_EQ("", ToStd(windows.styleName));
    EXPECT_NE(nullptr, dynamic_cast<YBuiltinStyle*>(windows.defaultStyle));
}

// A process with administrator rights makes the default look only with a
// module nobody else may change, from a repository nobody else may change:
// a person's module, one below a folder anyone may write to, or a person's
// repository file naming root's module leaves the built-in style, the
// module unmapped; asked for by name, the module is refused by its path.
TEST_F(RepositoryTest, AnAdministratorsWindowStartTakesNoModuleOrRepositoryAPersonMayChange) {
    // Changing the owner of files needs root, and the rule under test applies only to a process
    // with administrator rights, so other users skip the test.
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    constexpr uid_t kPerson = 65534;
    const std::string user = UserFolder();
    const std::string persons = ytest::TempDir() + "/persons", open = ytest::TempDir() + "/open";
    for (const std::string& folder : {persons, open})
        std::filesystem::create_directories(folder);
    ASSERT_EQ(0, chown(persons.c_str(), kPerson, kPerson));
    // The folder stays root's but anyone may write to it, and the module copied into it stays
    // root's as well. The folder's mode is therefore the only thing that can lead to the refusal.
    ASSERT_EQ(0, chmod(open.c_str(), 0777));
    for (const std::string& folder : {persons, open})
        std::filesystem::copy_file(YSTYLE_TEST_MODULE, folder + "/module.so");
    ASSERT_EQ(0, chown((persons + "/module.so").c_str(), kPerson, kPerson));
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/dark.yrf");
    // Each case breaks one condition only. In the first two the repository file is root's and the
    // module is at fault; in the third the module is the usual test module and just the file
    // belongs to someone else.
    const struct {
        const char* name;
        std::string module;
        uid_t fileOwner;  // of the user's repository file
    } cases[] = {
        {"the person's module", persons + "/module.so", 0},
        {"a module below a folder anyone may write to", open + "/module.so", 0},
        {"the person's repository file", YSTYLE_TEST_MODULE, kPerson},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRepository(user, Implementation("Plain", c.module) + Instance("Dark", "Plain", "dark.yrf"),
                        "defaultinstance=\"Dark\"");
        // The owner is set in every round, also to root, because the file is written again for
        // each case.
        ASSERT_EQ(0, chown((user + "/ystylerepository.xml").c_str(), c.fileOwner, c.fileOwner));
        {
            // The window manager must start all the same: a refused default look is no error here,
            // it only leaves the built-in style.
            YWindows windows(nullptr, nullptr, new ykit::TestWindowSystem());
            EXPECT_EQ("", ToStd(windows.styleName));
            EXPECT_NE(nullptr, dynamic_cast<YBuiltinStyle*>(windows.defaultStyle));
            EXPECT_FALSE(windows.styleLibrary.IsLoaded());
        }
        // The third case ends here, since its module is not one to be refused by its path; the
        // check below is about the module alone.
        if (c.fileOwner != 0)
            continue;
        YStyleRepository repository;
        repository.Load();
        YDynamicLibrary library;
        std::string message;
        try {
            // If a style is made after all, it is deleted at once; the message then stays empty
            // and the comparison below fails.
            YStyle::Delete(repository.SelectStyle(library, YString("Dark")));
        } catch (const YException& e) {
            message = ToStd(e.Message());
        }
        EXPECT_EQ("The library \"" + c.module +
                      "\" is not loaded: someone other than the administrator may change it, and this process has "
                      "administrator rights.",
                  message);
        // With RTLD_NOLOAD, dlopen gives a handle only for a module that is already mapped. A null
        // result shows that the refusal came before the mapping, so none of the module's code
        // could run.
        EXPECT_EQ(nullptr, dlopen(c.module.c_str(), RTLD_NOW | RTLD_NOLOAD));
    }
}

// The start of a window program only looks for the style repository: it
// makes nothing below the home. Saving the repository makes its folders
// there; an administrator's save for a person, who swaps each new folder or
// its parent for a link as it is made, changes nothing of root's.
TEST_F(RepositoryTest, AWindowStartMakesNothingAndASaveForAPersonChangesNothingOfRootsThroughSwappedFolders) {
    // Swapping folders on behalf of another user needs root as well.
    if (geteuid() != 0)
        GTEST_SKIP() << "a second user needs root";
    const auto start = [](const std::string&) { YWindows windows(nullptr, nullptr, new ykit::TestWindowSystem()); };
    // The expected result of 0 means that nothing was made during the start, so there was nothing
    // to swap, neither an item nor its parent.
    EXPECT_EQ(0, ytest::ExpectMadeSwapsChangeNothing("start", ytest::MadeSwap::Item, 65534, start));
    EXPECT_EQ(0, ytest::ExpectMadeSwapsChangeNothing("start", ytest::MadeSwap::Parent, 65534, start));
    // Loads nothing and saves an empty repository: making the folders and the files is what
    // matters here. The error is caught inside, so a failed write does not end the run before
    // root's files are compared.
    const auto save = [](const std::string&) {
        YStyleRepository repository;
        try {
            repository.Save();
        } catch (const YException&) {
            // A swapped folder fails the write; what counts is root's.
        }
    };
    // Library, Application Support, Sorvanta, ystylerepository and the file
    // written beside the repository's file; each made item's parent.
    EXPECT_EQ(5, ytest::ExpectMadeSwapsChangeNothing("save", ytest::MadeSwap::Item, 65534, save));
    EXPECT_EQ(4, ytest::ExpectMadeSwapsChangeNothing("save", ytest::MadeSwap::Parent, 65534, save));
}

// A module loaded in place of another into the same library object leaves
// the other one mapped while a style it made lives.
TEST_F(RepositoryTest, ASecondModuleLoadsWhileTheFirstModulesStyleLives) {
    const std::string user = UserFolder();
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/look.yrf");
    WriteRepository(user, Implementation("Plain", YSTYLE_TEST_MODULE) +
                              Implementation("Grain", YSTYLE_TEST_MODULE_GRAIN) + Instance("First", "Plain", "look.yrf") +
                              Instance("Second", "Grain", "look.yrf"));
    YStyleRepository repository;
    repository.Load();
    YDynamicLibrary library;
    // Both styles are held as bare pointers, since they are ended by YStyle::Delete at the bottom
    // and not by a plain delete.
    YStyle* first = repository.SelectStyle(library, YString("First"));
    // The same library object now takes the second module, and its path moves on to that one while
    // the first style is still alive.
    YStyle* second = repository.SelectStyle(library, YString("Second"));
    EXPECT_EQ(YSTYLE_TEST_MODULE_GRAIN, ToStd(library.Path()));
    // Still mapped; the handle keeps it so from here on.
    EXPECT_NE(nullptr, dlopen(YSTYLE_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD));
    // The second module is pinned as well, so both remain mapped after the styles and the library
    // object are gone.
    PinModule(YSTYLE_TEST_MODULE_GRAIN);
    // Both styles still run their module's code.
    EXPECT_EQ("Plain", ToStd(first->GetDescription().name));
    EXPECT_EQ("Grain", ToStd(second->GetDescription().name));
    // The styles are deleted while the library object still exists, the older one first, although
    // its module is no longer the one the object names.
    YStyle::Delete(first);
    YStyle::Delete(second);
}

TEST_F(RepositoryTest, AddingAnInstanceWritesItsDataInTheScopesFolder) {
    const std::string shared = SharedFolder();
    const std::string user = UserFolder();
    YStyleRepository repository;
    YDynamicLibrary library;
    // "Moon" shares the data file of "Dark", which is allowed among listed instances. It also
    // gives the sorted list a name that must stay behind the two added ones.
    std::unique_ptr<YStyle> style = MakeDark(repository, library, Instance("Moon", "Plain", "dark.yrf"));
    // The last argument picks the scope: false writes to the shared folder and gives scope 0, true
    // writes to the user's folder.
    EXPECT_TRUE(repository.AddInstance(YString("Light"), *style, false));
    EXPECT_TRUE(repository.AddInstance(YString("Cloud"), *style, true));
    EXPECT_EQ((std::vector<std::string>{"Cloud", "Dark", "Light", "Moon"}), InstanceNames(repository));
    YStyleInstance& light = YStyleRepository::FindInstance(repository.Instances(), YString("Light"));
    // The data file is named after the instance, "Light" becoming "Light.yrf", and the look's
    // implementation is taken from the name in the style's description.
    EXPECT_EQ(shared + "/Light.yrf", ToStd(light.datapath));
    EXPECT_EQ("Plain", ToStd(light.style));
    EXPECT_EQ(0, light.scope);
    EXPECT_EQ(user + "/Cloud.yrf", ToStd(YStyleRepository::FindInstance(repository.Instances(), YString("cloud")).datapath));
    // The style's own data, as it writes it.
    YMemoryStream written;
    style->SaveResources(written);
    // Writing the style into memory gives the length to expect, so the check does not depend on
    // the pack's fixed size.
    EXPECT_EQ(int64(written.GetLength()), int64(std::filesystem::file_size(shared + "/Light.yrf")));
    // Nothing is saved yet.
    YStyleRepository reread;
    // A second repository reads the files afresh and finds only the two planted looks. The data
    // files of the new ones exist already, but their entries wait for Save.
    reread.Load();
    EXPECT_EQ((std::vector<std::string>{"Dark", "Moon"}), InstanceNames(reread));
}

// A taken name is refused before anything is written: the existing
// instance's data stays as it was.
TEST_F(RepositoryTest, ATakenNameLeavesTheExistingDataUntouched) {
    const std::string user = UserFolder();
    // "Other.yrf" is the data of the instance named "Kept". Adding a look called "Other" would
    // write to this same file, although no instance has that name.
    ytest::WriteFile(user + "/Other.yrf", "theirs");
    YStyleRepository repository;
    YDynamicLibrary library;
    std::unique_ptr<YStyle> style = MakeDark(repository, library, Instance("Kept", "Plain", "Other.yrf"));
    // This file belongs to no instance, but it is where a look named "kept" would be written, so
    // it shows whether the refusal comes before the writing.
    ytest::WriteFile(user + "/kept.yrf", "mine");
    struct Case {
        const char* name;
        const char* file;
    };
    // The same name in another case; another name whose data file is an
    // instance's.
    for (const Case& c : {Case{"kept", "kept.yrf"}, Case{"Other", "Other.yrf"}}) {
        SCOPED_TRACE(c.name);
        // A taken name answers false and does not throw, in contrast to a name that cannot be a
        // file name.
        EXPECT_FALSE(repository.AddInstance(YString(c.name), *style, true));
    }
    EXPECT_EQ("mine", ytest::ReadFile(user + "/kept.yrf"));
    EXPECT_EQ("theirs", ytest::ReadFile(user + "/Other.yrf"));
    EXPECT_EQ((std::vector<std::string>{"Dark", "Kept"}), InstanceNames(repository));
}

// The name becomes a file name: nothing may land outside the folder.
TEST_F(RepositoryTest, ANameThatIsNoFileNameIsRefused) {
    YStyleRepository repository;
    YDynamicLibrary library;
    std::unique_ptr<YStyle> style = MakeDark(repository, library);
    // The names cover an empty one, a way up out of the folder, a subfolder, and the two special
    // folder names.
    for (const char* name : {"", "../escape", "sub/look", ".", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_YEXCEPTION(repository.AddInstance(YString(name), *style, true), "Invalid style instance name.", 0);
    }
    EXPECT_FALSE(std::filesystem::exists(UserFolder() + "/../escape.yrf"));
    // Only "Dark" is left, so a refused name has added nothing to the list either.
    EXPECT_EQ(1, repository.Instances().count);
}

TEST_F(RepositoryTest, DeletingAnInstanceRemovesItsDataAndKeepsTheLastOne) {
    const std::string user = UserFolder();
    DataFile(user, "a.yrf");
    DataFile(user, "b.yrf");
    WriteRepository(user, Instance("A", "X", "a.yrf") + Instance("B", "X", "b.yrf"));
    YStyleRepository repository;
    repository.Load();
    // Indexes outside the list are passed over without an error, as they are when removing an
    // implementation.
    repository.DeleteInstance(-1);
    repository.DeleteInstance(2);
    EXPECT_EQ(2, repository.Instances().count);
    // A data file that cannot be deleted keeps its instance.
    YPlatform::FailFileOperation(user + "/a.yrf", EACCES, YPlatform::FileOp::Remove);
    // The data file is deleted before the entry is taken off the list. In the other order, a
    // failure would leave a file on disk that no instance names.
    EXPECT_THROW(repository.DeleteInstance(0), YException);
    EXPECT_EQ((std::vector<std::string>{"A", "B"}), InstanceNames(repository));
    // The planned failure was used up by the first attempt, so the same call now succeeds.
    repository.DeleteInstance(0);
    EXPECT_FALSE(std::filesystem::exists(user + "/a.yrf"));
    EXPECT_EQ((std::vector<std::string>{"B"}), InstanceNames(repository));
    YStyleRepository saved;
    // Deleting saves by itself: a new repository already reads the shorter list.
    saved.Load();
    EXPECT_EQ((std::vector<std::string>{"B"}), InstanceNames(saved));
    // One look must remain, so deleting the last one throws, and its data file has to be untouched
    // afterwards.
    EXPECT_YEXCEPTION(repository.DeleteInstance(0), "Requested style instance cannot be deleted.", 0);
    EXPECT_TRUE(std::filesystem::exists(user + "/b.yrf"));
}

TEST_F(RepositoryTest, TheWindowManagerAppliesALookByNameAndIsMadeWithOne) {
    const std::string user = UserFolder();
    WritePack(PackSpec(), ytest::TempDir() + "/packfiles", user + "/look.yrf");
    // "Odd" has a listed implementation and a valid data file, but its module makes no style for
    // it. It therefore fails late, after the lookup and the loading, which is the hard case for
    // leaving things as they were.
    WriteRepository(user, Implementation("Plain", YSTYLE_TEST_MODULE) +
                              Implementation("Grain", YSTYLE_TEST_MODULE_GRAIN) +
                              Implementation("Unanswered", YSTYLE_TEST_MODULE) + Instance("Dark", "Plain", "look.yrf") +
                              Instance("Fine", "Grain", "look.yrf") + Instance("Odd", "Unanswered", "look.yrf"),
                    "defaultinstance=\"Dark\"");
    PinModule(YSTYLE_TEST_MODULE);
    PinModule(YSTYLE_TEST_MODULE_GRAIN);
    {
        YWindows windows(nullptr, nullptr, new ykit::TestWindowSystem());
        EXPECT_EQ("Dark", ToStd(windows.styleName));
        windows.SelectStyle(YString("fine"));
        // The name is kept as it was asked for, "fine", and not as listed; the default look at the
        // start took the listed spelling instead.
        EXPECT_EQ("fine", ToStd(windows.styleName));
        EXPECT_EQ("Grain", ToStd(windows.defaultStyle->GetDescription().name));
        // An unlisted name takes the default look and leaves no name.
        windows.SelectStyle(YString("nothing"));
        EXPECT_EQ("", ToStd(windows.styleName));
        EXPECT_EQ("Plain", ToStd(windows.defaultStyle->GetDescription().name));
        // A look that cannot be made changes nothing.
        YStyle* before = windows.defaultStyle;
        // The new style must be made before the current one is given up. The pointer and the name
        // are compared to show that the failure came before any change.
        EXPECT_YEXCEPTION(windows.SelectStyle(YString("Odd")), "Requested style could not be created.", 0);
        EXPECT_EQ(before, windows.defaultStyle);
        EXPECT_EQ("", ToStd(windows.styleName));
    }

    // The calls below make the one global window manager, so none may be in place from elsewhere.
    ASSERT_EQ(nullptr, YGlobalWindows);
    struct Module : YWindowsModule {};

    // A look that cannot be made leaves no window manager and the window system the caller's.
    Module failed;
    ykit::TestWindowSystem* refused = new ykit::TestWindowSystem();
    EXPECT_YEXCEPTION(YWindows::CreateGlobalByName(&failed, YString("Odd"), refused),
                      "Requested style could not be created.", 0);
    EXPECT_EQ(nullptr, YGlobalWindows);
    EXPECT_FALSE(failed.OwnsWindows());
    // The window system has no owner after the failure, so it is still the test's to delete, as it
    // does next.
    EXPECT_EQ(nullptr, refused->owner);
    delete refused;

    Module owner;
    // On success the window system passes to the window manager, so it is not deleted here, unlike
    // the refused one above and the unused one below.
    YWindows* made = YWindows::CreateGlobalByName(&owner, YString("fine"), new ykit::TestWindowSystem());
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, YGlobalWindows);
    EXPECT_TRUE(owner.OwnsWindows());
    EXPECT_EQ("fine", ToStd(made->styleName));
    EXPECT_EQ("Grain", ToStd(made->defaultStyle->GetDescription().name));

    Module other;
    ykit::TestWindowSystem* unused = new ykit::TestWindowSystem();
    // With a window manager in place, the call returns that one and ignores the look and the
    // window system it was given. The second module does not become an owner, and the window
    // system stays with the caller.
    EXPECT_EQ(made, YWindows::CreateGlobalByName(&other, YString("Dark"), unused));
    EXPECT_FALSE(other.OwnsWindows());
    EXPECT_EQ("fine", ToStd(made->styleName)) << "the one in place keeps its look";
    delete unused;
    // The owning module ends the window manager, which clears the global pointer; tests that need
    // none in place can then run after this one.
    owner.ShutdownWindows();
    EXPECT_EQ(nullptr, YGlobalWindows);
}
