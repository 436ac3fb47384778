/*
 * Checks that the shortcut entries of a setup description become links in a menu folder or on the
 * desktop, and that removal takes them away again. Each test builds a Shortcuts fixture from XML,
 * calls Create, Remove or both, and then looks at the disk through LinkTarget and Exists. Where a
 * call must be refused, MessageOf supplies the error text to compare.
 */
#include "setup/engine/YShortcuts.h"

#include <unistd.h>

#include <filesystem>

#include "setup/engine/YInstallRun.h"
#include "setup/engine/YSetupPathMacros.h"
#include "tests/setup/engine/YEngineFixture.h"

using namespace enginetest;

namespace {

struct Shortcuts {
    YSetupPathMacros macros;
    YXmlItem root;
    std::string menu = T("menu");

    explicit Shortcuts(const std::string& xml) {
        Parse(root, xml);
        // CreatePathMacros is not called, so {app} is the one macro that destinations can use
        // here.
        macros.AddPathMacro(YString("app"), Text(T("app")));
        ytest::WriteFile(T("app/Product.bin"), "program");
        // Writing this file also makes the main/setup.app folder, which the uninstall and update
        // presets link to.
        ytest::WriteFile(T("main/setup.app/Contents/MacOS/setup.bin"), "installer");
        YFile::CreatePath(Text(menu));
    }
    void Create(int32 admin = 1) { YCreateShortcuts(macros, Text(T("main")), admin, Text(menu), root); }
    void Remove(int32 admin = 1) { YRemoveShortcuts(admin, Text(menu), root); }
};

// Each entry stands for one case. {APP} checks that macro names match in any case, and "Uninstall"
// beside "update" does the same for presets. The destination next to the uninstall preset must be
// ignored, and the empty directory entry must still make a folder.
const char* const kShortcuts = R"(<setup>
  <shortcut name="Product" destination="{APP}/Product.bin" arguments="-x">Runs the product</shortcut>
  <shortcut name="Missing" destination="{app}/nothing.bin"/>
  <shortcut name="Web" destination="http://example.invalid/manual"/>
  <shortcut name="Uninstall" preset="Uninstall" destination="{app}/ignored"/>
  <shortcut name="Update" preset="update"/>
  <shortcut name="Odd" preset="repair" destination="{app}/Product.bin"/>
  <shortcut name="OnDesktop" desktop="1" destination="{app}/Product.bin"/>
  <shortcutdirectory name="Tools">
    <shortcut name="Inner" destination="{app}/Product.bin"/>
    <shortcutdirectory name="Empty"/>
  </shortcutdirectory>
</setup>)";

TEST(YShortcutsTest, CreatesLinksForExistingTargetsAndUrls) {
    Shortcuts s(kShortcuts);
    s.Create();
    EXPECT_EQ(T("app/Product.bin"), LinkTarget(T("menu/Product")));
    // Both checks are needed: the first rules out a link, the second a plain file or folder left
    // under that name.
    EXPECT_EQ("(no link)", LinkTarget(T("menu/Missing")));
    EXPECT_FALSE(Exists("menu/Missing"));
    EXPECT_EQ("http://example.invalid/manual", LinkTarget(T("menu/Web")));
    EXPECT_EQ(T("main/setup.app"), LinkTarget(T("menu/Uninstall")));
    EXPECT_EQ(T("main/setup.app"), LinkTarget(T("menu/Update")));
    EXPECT_FALSE(Exists("menu/Odd"));  // an unknown preset names no target
    // A desktop entry goes to the home desktop even with administrator rights, and not into the
    // menu as well.
    EXPECT_EQ(T("app/Product.bin"), LinkTarget(ytest::HomeDir() + "/Desktop/OnDesktop"));
    EXPECT_FALSE(Exists("menu/OnDesktop"));
    EXPECT_EQ(T("app/Product.bin"), LinkTarget(T("menu/Tools/Inner")));
    EXPECT_TRUE(Exists("menu/Tools/Empty"));
}

TEST(YShortcutsTest, CreatingAgainLeavesTheExistingLinks) {
    Shortcuts s(kShortcuts);
    s.Create();
    ytest::WriteFile(T("app/Other.bin"), "other");
    // FindSubItem yields the first shortcut, "Product". Its new destination exists, so a link that
    // was replaced would show Other.bin.
    s.root.FindSubItem(YString("shortcut"))->SetAttribute(YString("destination"), YString("{app}/Other.bin"));
    s.Create();
    EXPECT_EQ(T("app/Product.bin"), LinkTarget(T("menu/Product")));
}

TEST(YShortcutsTest, ALinkAtTheShortcutFolderIsNeverWrittenThrough) {
    // Every call, with or without an installation run of the caller's.
    for (bool withRun : {false, true}) {
        SCOPED_TRACE(withRun);
        Shortcuts s(kShortcuts);
        // The fixture has already made the menu folder; it must go before a symbolic link can take
        // its name.
        YFile::DeleteTree(Text(s.menu));
        YFile::CreatePath(Text(T("elsewhere")));
        ASSERT_EQ(0, symlink(T("elsewhere").c_str(), s.menu.c_str()));
        const std::string refused = "The path \"" + s.menu + "\" holds a symbolic link.";
        if (withRun) {
            YInstallRun run;
            EXPECT_EQ(refused, MessageOf([&] { YCreateShortcuts(s.macros, Text(T("main")), 1, Text(s.menu), s.root, &run); }));
            // Rolling back before the checks below makes them cover the undo too: it must leave
            // both the link and the folder behind it alone.
            run.Rollback();
        } else {
            EXPECT_EQ(refused, MessageOf([&] { s.Create(); }));
        }
        EXPECT_TRUE(std::filesystem::is_empty(T("elsewhere")));
        EXPECT_EQ(T("elsewhere"), LinkTarget(s.menu));
        YFile::DeleteTree(Text(T("elsewhere")));
        // This removes the link itself, not what it points to. Without it, symlink would fail in
        // the second pass because the name is taken.
        std::remove(s.menu.c_str());
    }
}

TEST(YShortcutsTest, RemovesLinksAndEmptySubFolders) {
    Shortcuts s(kShortcuts);
    s.Create();
    ytest::WriteFile(T("menu/Other"), "not ours");
    // Targets may be gone already: the links go all the same.
    std::remove(T("app/Product.bin").c_str());
    s.Remove();
    // Tools can go only once its Inner link and its Empty folder are gone, so this also checks
    // that folders are cleared from the inside out.
    for (const char* name : {"menu/Product", "menu/Web", "menu/Uninstall", "menu/Update", "menu/Tools"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_FALSE(Exists("home/Desktop/OnDesktop"));
    EXPECT_TRUE(Exists("menu/Other"));
}

TEST(YShortcutsTest, RemovalPrefersTheUrlFileAndIgnoresFailures) {
    // Removal needs no destination, and neither the shortcut without a name nor the one with no
    // file may raise an error.
    Shortcuts s(R"(<setup><shortcut name="Site"/><shortcut destination="x"/><shortcut name="Absent"/>
      <shortcutdirectory name="Busy"/></setup>)");
    ytest::WriteFile(T("menu/Site.url"), "[InternetShortcut]");
    // With both files present only Site.url is removed, so an unrelated file with the plain name
    // survives.
    ytest::WriteFile(T("menu/Site"), "kept");
    // The folder holds a file that no entry names, so it is not empty and has to stay.
    ytest::WriteFile(T("menu/Busy/file"), "x");
    s.Remove();
    EXPECT_FALSE(Exists("menu/Site.url"));
    EXPECT_TRUE(Exists("menu/Site"));
    EXPECT_TRUE(Exists("menu/Busy/file"));
}

TEST(YShortcutsTest, UserDesktopWithoutAdministratorRights) {
    Shortcuts s(R"(<setup><shortcut name="D" desktop="1" destination="{app}/Product.bin"/></setup>)");
    // Without administrator rights the link lands on the same home desktop, and removal has to
    // look there too.
    s.Create(0);
    EXPECT_EQ(T("app/Product.bin"), LinkTarget(ytest::HomeDir() + "/Desktop/D"));
    s.Remove(0);
    EXPECT_EQ("(no link)", LinkTarget(ytest::HomeDir() + "/Desktop/D"));
}

TEST(YShortcutsTest, MissingAttributesAndBadNames) {
    // Each pair is a description and the error it must raise. The unnamed shortcut points at a
    // file that exists, because the name is asked for only once a target has been found.
    const char* creating[][2] = {
        {R"(<setup><shortcut destination="{app}/Product.bin"/></setup>)", "Could not find required attribute (name)."},
        {R"(<setup><shortcut name="x"/></setup>)", "Could not find required attribute (destination)."},
        {R"(<setup><shortcutdirectory/></setup>)", "Could not find required attribute (name)."},
        {R"(<setup><shortcut name="../out" destination="{app}/Product.bin"/></setup>)",
         "Invalid file name \"../out\" in the installation log."},
        {R"(<setup><shortcutdirectory name=".."/></setup>)", "Invalid file name \"..\" in the installation log."},
    };
    for (const auto& c : creating) {
        Shortcuts s(c[0]);
        EXPECT_EQ(c[1], MessageOf([&] { s.Create(); })) << c[0];
    }
    // Seen from the menu folder, "../out" would have landed here.
    EXPECT_FALSE(Exists("out"));
    // A missing target needs no name: nothing is linked.
    Shortcuts quiet(R"(<setup><shortcut destination="{app}/none"/></setup>)");
    // There is no check to make afterwards: an exception would fail the test.
    quiet.Create();

    // "../menu" leads from the menu folder back to itself. That entry is passed over without an
    // error, the message comes from the unnamed directory after it, and the menu must still be
    // there.
    Shortcuts removing(R"(<setup><shortcut name="../menu"/><shortcutdirectory/></setup>)");
    EXPECT_EQ("Could not find required attribute (name).", MessageOf([&] { removing.Remove(); }));
    EXPECT_TRUE(Exists("menu"));
}

}  // namespace
