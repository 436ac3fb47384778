/*
 * Drives the setup wizard's pages from small XML definitions written inside each test, then reads
 * back page controls, window fields and the definition tree. The window is built over the same
 * tree that Root() returns, and the pages write their decisions into it, so attributes such as
 * "enabled" and "path" show what a page committed. Steps are made by calling handlers such as
 * OnNext directly; the folder dialog runs inside its handler, so its clicks are queued beforehand
 * through Play or the UiDriver. Programs named in a definition are real shell scripts that leave a
 * trace in "marks". A test that builds twice has to delete the window first, because Build
 * replaces the library the old window was built over.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gui/dialogs/YDirectoryDialog.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/lists/YListBoxT.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "io/YFile.h"
#include "setup/app/YComponentSetupPage.h"
#include "setup/app/YConfigurationSetupPage.h"
#include "setup/app/YDirectorySetupPage.h"
#include "setup/app/YInfoSetupPage.h"
#include "setup/app/YLicenceSetupPage.h"
#include "setup/app/YProcessingSetupPage.h"
#include "setup/engine/YRunPerson.h"
#include "tests/support/YUiDriver.h"
#include "gui/window/YWindowAutomation.h"
#include "tests/setup/app/YWizardFixture.h"

// The wizard's pages over definitions made by the tests.

using namespace wizardtest;

namespace {

using Lines = std::vector<std::string>;

// A program that appends its name to "marks" in the temporary folder.
std::string Program(const std::string& name) {
    // Returns the full path, ready to be pasted into a "destination" attribute. The name goes into
    // the script unquoted, so it should be a plain word.
    const std::string path = T("bin/" + name);
    // Each run appends one line, so "marks" shows both which programs ran and in what order:
    // "one\ntwo\n" means one ran before two.
    ytest::WriteFile(path, "#!/bin/sh\necho " + name + " >> '" + T("marks") + "'\n");
    // Without the execute permission the script could not be started as a program, and a test
    // would see no mark.
    chmod(path.c_str(), 0755);
    return path;
}

// A missing file reads as the empty string, so a test can compare with "" to say that no program
// has run yet.
std::string Marks() { return enginetest::Exists("marks") ? enginetest::Read("marks") : ""; }


using PagesTest = WizardTest;

}  // namespace

// --- Information pages ---------------------------------------------------------

TEST_F(PagesTest, AnInformationPageRunsItsScriptTextByText) {
    // The page walks its children in order and stops at each text. Building the window already
    // runs the program before the first text; each Next then runs what stands before the following
    // text. Both programs have wait="1", as the marks are read right after the call returns.
    const std::string one = Program("one"), two = Program("two");
    Build(R"(<setup name="P"><onstart>
        <execute destination=")" + one + R"(" wait="1"/>
        <info title="First">first text</info>
        <execute destination=")" + two + R"(" wait="1">Second program</execute>
        <info title="Second">second text</info>
      </onstart></setup>)");
    EXPECT_EQ("onstart", Current());
    EXPECT_EQ("one\n", Marks());
    auto* page = static_cast<YInfoSetupPage*>(Page("onstart"));
    // Only the program with a label has a box; it starts ticked.
    ASSERT_EQ(1, page->boxes.count);
    EXPECT_EQ(1, page->boxes.items[0]->GetState());

    window->OnNext(nullptr);
    EXPECT_EQ("onstart", Current());
    EXPECT_EQ("one\ntwo\n", Marks());
    // No text is left after the second one, so this Next leaves the page instead of showing
    // another text on it.
    window->OnNext(nullptr);
    EXPECT_NE("onstart", Current());
}

TEST_F(PagesTest, AProgramBoxStartsAsItsElementSaysAndAnUnticksedProgramDoesNotRun) {
    const std::string one = Program("one");
    Build(R"(<setup name="P"><onstart>
        <execute destination=")" + one + R"(" wait="1" enabled="0">Optional</execute>
        <info title="First">first</info>
      </onstart></setup>)");
    auto* page = static_cast<YInfoSetupPage*>(Page("onstart"));
    ASSERT_EQ(1, page->boxes.count);
    EXPECT_EQ(0, page->boxes.items[0]->GetState());
    // The program stands before the first text, so building the window would already have run it
    // had it been enabled.
    EXPECT_EQ("", Marks());

    // Ticking it writes the attribute, so the next pass runs it.
    page->boxes.items[0]->SetStateLink(YStateLink(int8(1)));
    // The test calls the click handler itself and names the box in the params, then reads the
    // attribute of the element that box belongs to: the first child of "onstart".
    YOnNotifyParams params = {nullptr, page->boxes.items[0]};
    page->OnCheckBoxClick(&params);
    EXPECT_EQ("1", Attribute(Root().FindSubItem(YString("onstart"))->Child(0), "enabled"));
}

// The definition asks for enabled="1", yet building the window leaves the box unticked and writes
// "0" over it. The update runs on the user's tick, not on what the definition says, and the click
// handler is what turns the attribute back to "1".
TEST_F(PagesTest, TheUpdateOfferStartsUntickedAndWritesItsState) {
    Build(R"(<setup name="P" updateaddress="http://127.0.0.1/"><executeupdate enabled="1"/>
        <onstart><info>hello</info></onstart></setup>)");
    auto* success = static_cast<YInfoSetupPage*>(Page("onsuccess"));
    ASSERT_EQ(1, success->boxes.count);
    EXPECT_EQ(0, success->boxes.items[0]->GetState());
    EXPECT_EQ("0", Attribute(Root().FindSubItem(YString("executeupdate")), "enabled"));

    success->boxes.items[0]->SetStateLink(YStateLink(int8(1)));
    YOnNotifyParams params = {nullptr, success->boxes.items[0]};
    success->OnCheckBoxClick(&params);
    EXPECT_EQ("1", Attribute(Root().FindSubItem(YString("executeupdate")), "enabled"));
}

// The offer depends on "updateaddress" of the root element. Without it the success page has no
// box, and no "executeupdate" element is added to the tree either.
TEST_F(PagesTest, WithoutAnUpdateAddressTheSuccessPageOffersNothing) {
    Build(R"(<setup name="P"><onstart><info>hello</info></onstart></setup>)");
    EXPECT_EQ(0, static_cast<YInfoSetupPage*>(Page("onsuccess"))->boxes.count);
    EXPECT_EQ(nullptr, Root().FindSubItem(YString("executeupdate")));
}

// For the types success, error and abort the page supplies its own title and text, and whatever
// the element carries is dropped, as the two "ignored" values show. The type introduction keeps
// the element's own title and text. The product name in the success text comes from the root's
// "name".
TEST_F(PagesTest, TheBuiltInTextsFollowTheTypeWithoutRegardToCase) {
    Build(R"(<setup name="Prod"><onstart>
        <info type="SUCCESS" title="ignored">ignored</info>
        <info type="Error"/><info type="abort"/><info type="introduction" title="Hi">own</info>
      </onstart></setup>)");
    auto* page = static_cast<YInfoSetupPage*>(Page("onstart"));
    YXmlItem& onstart = *Root().FindSubItem(YString("onstart"));
    // One entry for each child of "onstart", in the same order, written as title, a bar and text.
    // The comparison is letter for letter, so a change to a built-in text has to be made here too.
    const Lines expected = {
        "Installation successfuly finished.|<p>Thank you for choosing Prod. For more information about Sorvanta "
        "products see <cred>www.sorvanta.example</cred>.",
        "Installation has not been completed.|An error occured during installation. It is usually caused by "
        "corrupt installation files or insufficient rights.",
        "Installation has been aborted.|You have aborted the installation. Launch the installation wizard again to "
        "install the software.",
        "Hi|own",
    };
    for (int32 i = 0; i < 4; ++i) {
        YString title, text;
        page->BuildTexts(*onstart.Child(i), title, text);
        EXPECT_EQ(expected[size_t(i)], Utf8(title) + "|" + Utf8(text));
    }
}

// Exit does not stop at the second text: it goes through the rest of the page's children and runs
// the enabled programs among them. The second program has enabled="0", so only "one" is marked.
TEST_F(PagesTest, ExitOnTheSuccessPageRunsTheRemainingPrograms) {
    const std::string one = Program("one"), two = Program("two");
    Build(R"(<setup name="P"><onstart><info>x</info></onstart><onsuccess>
        <info>done</info><execute destination=")" + one + R"(" wait="1"/>
        <info>more</info><execute destination=")" + two + R"(" wait="1" enabled="0"/>
      </onsuccess></setup>)");
    auto* success = static_cast<YInfoSetupPage*>(Page("onsuccess"));
    // Jumps straight to the success page, so no installation has to run first.
    success->Activate(false);
    EXPECT_EQ("onsuccess", Current());
    window->OnExit(nullptr);
    EXPECT_EQ(2, window->EndResult());
    EXPECT_EQ("one\n", Marks());
}

// --- Configuration page --------------------------------------------------------

TEST_F(PagesTest, TwoConfigurationsAreShownWithTheFirstSelected) {
    // With no "onstart" element the configuration page is the first one shown.
    Build(R"(<setup name="P"><configuration id="full" name="Full">All</configuration>
        <configuration id="min" name="Minimal" setup="0">Less</configuration></setup>)");
    EXPECT_EQ("configuration", Current());
    auto* page = static_cast<YConfigurationSetupPage*>(Page("configuration"));
    EXPECT_EQ(2, page->shownCount);
    ASSERT_NE(nullptr, page->group.selected);
    EXPECT_EQ("full", Utf8(page->group.selected->id));
    EXPECT_TRUE(Enabled(window->nextButton));

    // The configurations behave as one exclusive group: turning the second on moves the selection
    // to it and turns the first off.
    page->group.members.items[1]->SetStateLink(YStateLink(int8(1)));
    EXPECT_EQ("min", Utf8(page->group.selected->id));
    EXPECT_EQ(0, page->group.members.items[0]->GetState());
    // The choice reaches the window's fields on Next. "min" has setup="0", which clears the flag
    // for the components page.
    window->OnNext(nullptr);
    EXPECT_EQ("min", Utf8(window->configurationId));
    EXPECT_EQ(0, window->componentPageFlag);
}

// The second configuration has mac="0" and does not count here, which leaves one. With nothing to
// choose the page is not shown, but its id and flags must still reach the window, because the
// later pages depend on them.
TEST_F(PagesTest, ASingleConfigurationForThisPlatformIsCommittedWhilePassedOver) {
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <configuration id="one" name="One" setup="0" x64="1"/>
        <configuration id="two" name="Two" mac="0"/></setup>)");
    window->OnNext(nullptr);
    EXPECT_EQ("one", Utf8(window->configurationId));
    EXPECT_EQ(0, window->componentPageFlag);
    // This build is 64-bit: the configuration is accepted.
    EXPECT_EQ(1, window->x64Flag);
    EXPECT_TRUE(feedback.Calls("error").empty());
}

TEST_F(PagesTest, SetupAndSetupmacDecideOnTheComponentsPage) {
    struct Case {
        const char* attributes;
        int32 flag;
    };
    // Without either attribute the components page is wanted. "setupmac" beats "setup" whenever it
    // is present, even when empty: setup="0" setupmac="2" gives 1, as any other number than 0
    // would be expected to, while setupmac="" gives 0.
    const Case cases[] = {{"", 1}, {R"(setup="0")", 0}, {R"(setup="1" setupmac="0")", 0},
                          {R"(setup="0" setupmac="2")", 1}, {R"(setupmac="")", 0}};
    for (const Case& c : cases) {
        Build(std::string(R"(<setup name="P"><onstart><info>hi</info></onstart><configuration id="a" name="A" )") +
              c.attributes + "/></setup>");
        window->OnNext(nullptr);
        EXPECT_EQ(c.flag, window->componentPageFlag) << c.attributes;
        // The window goes before the next Build, which frees the library this window was built
        // over.
        delete window;
        window = nullptr;
    }
}

// A copy without a name takes that of the component around it. Here that one has no name either,
// and the product name "P" does not stand in, so building the window fails. The throw happens
// before the fixture's window pointer is assigned, so it stays null and TearDown has nothing to
// delete.
TEST_F(PagesTest, ACopyWithoutNameInAComponentWithoutNameStopsTheWindow) {
    EXPECT_EQ("Could not find required attribute (name).", enginetest::MessageOf([&] {
                  Build(R"(<setup name="P"><files destination="a"><copy destination="b"/></files></setup>)");
              }));
}

TEST_F(PagesTest, AConfigurationWithoutIdStopsTheWindow) {
    EXPECT_EQ("Could not find required attribute (id).", enginetest::MessageOf([&] {
                  Build(R"(<setup name="P"><configuration name="A"/></setup>)");
              }));
}

// --- Components page -----------------------------------------------------------

TEST_F(PagesTest, PreselectionFollowsTheConfigurationsList) {
    struct Case {
        const char* attributes;
        const char* configuration;
        const char* enabled;
    };
    // A missing "configurations" selects the component for every id, an empty one for none.
    // Entries are compared whole and without regard to case: "Full,Custom" matches "CUSTOM" but
    // not "Ful", and the empty entry in "Full,,Custom" does not match an empty id. "required"
    // overrides the list, "requiredmac" overrides "required", and mac="0" overrides them all.
    const Case cases[] = {
        {"", "full", "1"},
        {"", "", "1"},
        {R"(configurations="")", "full", "0"},
        {R"(configurations="Full,Custom")", "full", "1"},
        {R"(configurations="Full,Custom")", "CUSTOM", "1"},
        {R"(configurations="Full,Custom")", "Ful", "0"},
        {R"(configurations="Full,,Custom")", "", "0"},
        {R"(configurations="Full" required="1")", "Ful", "1"},
        {R"(configurations="Full" required="1" requiredmac="0")", "Ful", "0"},
        {R"(requiredmac="1")", "x", "1"},
        {R"(configurations="Full" mac="0")", "full", "0"},
        // "mac" 0 wins over "required".
        {R"(required="1" mac="0")", "full", "0"},
    };
    for (const Case& c : cases) {
        Build(std::string(R"(<setup name="P"><onstart><info>hi</info></onstart><files destination="x" )") +
              c.attributes + "/></setup>");
        auto* page = static_cast<YComponentSetupPage*>(Page("components"));
        // Sets the id directly instead of going through the configuration page. It has to be in
        // place before FillComponents, which works out the preselection from it; OnNext then
        // writes the result to "enabled".
        window->configurationId = YString(c.configuration);
        page->FillComponents();
        page->OnNext();
        EXPECT_EQ(c.enabled, Attribute(Root().FindSubItem(YString("files")), "enabled"))
            << c.attributes << " / " << c.configuration;
        delete window;
        window = nullptr;
    }
}

// Four elements could be components, but three are offered: "Comp", the copy inside it and the
// unnamed last one. The required "Named" leaves no choice to make and gets no box. An unnamed
// component shows the product name, with its own text as the description.
TEST_F(PagesTest, OfferedComponentsGetNumberedBoxesAndCopiesTheirParentsName) {
    Build(R"(<setup name="Prod"><onstart><info>hi</info></onstart>
        <files name="Comp" destination="a"><copy destination="b"/></files>
        <files name="Named" destination="c" required="1"/>
        <files destination="d">Text</files></setup>)");
    auto* page = static_cast<YComponentSetupPage*>(Page("components"));
    ASSERT_EQ(3, page->ComponentCount());
    EXPECT_EQ("Comp", Utf8(page->Component(0)->name));
    EXPECT_EQ("Comp", Utf8(page->Component(1)->name));
    EXPECT_EQ("Prod", Utf8(page->Component(2)->name));
    EXPECT_EQ("Text", Utf8(page->Component(2)->description));
    ASSERT_EQ(3, page->boxes.count);
    // Box ids count from zero, so the third box is "CheckBox2".
    EXPECT_EQ("CheckBox2", Utf8(page->boxes.items[2]->id));
    EXPECT_FALSE(Visible(page->list));
    EXPECT_EQ(YAlignment::LeftCenter, page->boxes.items[0]->content->data.alignment);
    ASSERT_NE(nullptr, page->boxes.items[0]->content->data.document);
}

// Checks both sides of the limit: up to eight components each have a box, and from nine on the
// page shows its list with check marks and makes no boxes.
TEST_F(PagesTest, EightComponentsAreBoxesAndNineAreRowsOfTheList) {
    for (int count : {8, 9}) {
        std::string xml = R"(<setup name="P"><onstart><info>hi</info></onstart>)";
        // Components with an odd number belong to the configuration "other". No configuration is
        // chosen in this test, so these start unticked and the even ones start ticked.
        for (int i = 0; i < count; ++i)
            xml += "<files name=\"C" + std::to_string(i) + "\" destination=\"x\"" +
                   (i % 2 == 1 ? R"( configurations="other")" : "") + "/>";
        Build(xml + "</setup>");
        auto* page = static_cast<YComponentSetupPage*>(Page("components"));
        ASSERT_EQ(count, page->ComponentCount());
        EXPECT_EQ(count == 9, Visible(page->list)) << count;
        EXPECT_EQ(count == 9 ? 0 : 8, page->boxes.count);
        if (count == 9) {
            EXPECT_TRUE(page->list->HasOption(YListBoxFlags::ItemChecks));
            window->OnNext(nullptr);
            EXPECT_EQ("components", Current());
            // Preselected: the rows without "configurations".
            EXPECT_EQ(1, page->GetComponentState(0));
            EXPECT_EQ(0, page->GetComponentState(1));
            // Reverses the first two rows and leaves the third alone, so the commit is seen for a
            // row turned off, a row turned on and an untouched row.
            page->list->ToggleCheck(0, true);
            page->list->ToggleCheck(1, true);
            window->OnNext(nullptr);
            EXPECT_EQ("processing", Current());
            // The processing page starts the installation, so it is left before the tree is read.
            window->currentPage->OnExit();
            // Child 0 of the root is "onstart", so component number i is child i + 1.
            EXPECT_EQ("0", Attribute(Root().Child(1), "enabled"));
            EXPECT_EQ("1", Attribute(Root().Child(2), "enabled"));
            EXPECT_EQ("1", Attribute(Root().Child(3), "enabled"));
        }
        delete window;
        window = nullptr;
    }
}

// "minimal" has setup="0", so Next goes from the configuration page directly to processing. The
// components page must still write its preselection, or both elements would go into the
// installation without the decision: "a" lists only "full" and gets "0", "b" lists "minimal" as
// well and gets "1".
TEST_F(PagesTest, TheComponentsPageIsPassedOverWithItsPreselectionCommitted) {
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <configuration id="full" name="Full"/><configuration id="minimal" name="Minimal" setup="0"/>
        <files destination="{documents}/a" configurations="full"/>
        <files destination="{documents}/b" configurations="full,minimal"/></setup>)");
    window->OnNext(nullptr);  // to the configuration page
    auto* config = static_cast<YConfigurationSetupPage*>(Page("configuration"));
    config->group.members.items[1]->SetStateLink(YStateLink(int8(1)));
    window->OnNext(nullptr);  // the components page is passed over
    EXPECT_EQ("processing", Current());
    window->currentPage->OnExit();
    YXmlItem& root = Root();
    EXPECT_EQ("0", Attribute(root.Child(3), "enabled"));
    EXPECT_EQ("1", Attribute(root.Child(4), "enabled"));
}

// Entering the components page works out the preselection afresh. The box unticked by hand is
// ticked again after going back and forward, even though the configuration has not changed.
TEST_F(PagesTest, GoingBackAndForwardResetsTheChoicesToThePreselection) {
    Build(R"(<setup name="P"><configuration id="full" name="Full"/><configuration id="min" name="Min"/>
        <files destination="a" configurations="full"/><directory id="d" name="D" default="$T/x"/></setup>)");
    window->OnNext(nullptr);
    EXPECT_EQ("components", Current());
    auto* page = static_cast<YComponentSetupPage*>(Page("components"));
    EXPECT_EQ(1, page->boxes.items[0]->GetState());
    page->boxes.items[0]->SetStateLink(YStateLink(int8(0)));
    window->OnPrev(nullptr);
    EXPECT_EQ("configuration", Current());
    window->OnNext(nullptr);
    EXPECT_EQ(1, page->boxes.items[0]->GetState());
}

// --- Directories page ----------------------------------------------------------

TEST_F(PagesTest, DirectoryResolution) {
    // The order under test: the first candidate that exists, with the primary before the
    // alternatives; failing that, the first whose parent exists; failing that, the primary. With
    // only "p" and "r" present no candidate exists, but the parent of "p/main" does, so the
    // primary wins over "r/alt". The "default" attribute points to "wrong" to show that
    // "defaultmac" replaces it.
    struct Case {
        const char* name;
        std::vector<std::string> folders;  // made before resolving
        const char* expected;
    };
    // Primary "$T/p/main", alternatives "$T/q/alt" and "$T/r/alt".
    const Case cases[] = {
        {"primary exists", {"p/main", "q/alt"}, "p/main"},
        {"an alternative exists", {"q/alt", "r/alt"}, "q/alt"},
        {"only the primary's parent exists", {"p", "r"}, "p/main"},
        {"only an alternative's parent exists", {"r"}, "r/alt"},
        {"nothing exists", {}, "p/main"},
    };
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <directory id="main" name="Main" defaultmac="$T/p/main" default="$T/wrong">
          <defaultmac>$T/q/alt</defaultmac><defaultmac>$T/r/alt</defaultmac></directory></setup>)");
    YXmlItem& directory = *Root().FindSubItem(YString("directory"));
    for (const Case& c : cases) {
        for (const std::string& folder : c.folders) YFile::CreatePath(Text(T(folder)));
        EXPECT_EQ(T(c.expected), Utf8(YDirectorySetupPage::ResolveDirectory(*window, directory))) << c.name;
        // Removes what the case made, parents included, since a leftover "p" or "q" would change
        // the answer of the next case.
        for (const char* top : {"p", "q", "r"})
            if (enginetest::Exists(top)) YFile::DeleteTree(Text(T(top)));
    }
}

// The directories page is not shown, yet it has built its fields and writes a resolved "path" into
// each directory element. "other" gets its path too, although no component uses it and its field
// and button are therefore disabled. The reference "{MAIN}" finds the id "main" without regard to
// case.
TEST_F(PagesTest, TheDirectoriesPageIsPassedOverAndWritesThePaths) {
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <files destination="{MAIN}/x"/>
        <directory id="main" name="Main" default="{programfiles}/New Product"/>
        <directory id="other" name="Other" default="$T/other"/></setup>)");
    auto* page = static_cast<YDirectorySetupPage*>(Page("directories"));
    window->OnNext(nullptr);
    EXPECT_EQ("components", Current());
    window->OnNext(nullptr);
    EXPECT_EQ("processing", Current());
    window->currentPage->OnExit();
    // The product folder does not exist yet, its parent does.
    EXPECT_EQ(ytest::RootDir() + "/Applications/New Product", Attribute(Root().Child(2), "path"));
    EXPECT_EQ(T("other"), Attribute(Root().Child(3), "path"));
    ASSERT_EQ(2, page->edits.count);
    EXPECT_EQ("main", Utf8(page->edits.items[0]->id));
    EXPECT_EQ("mainbrowse", Utf8(page->buttons.items[0]->id));
    // Used: "{MAIN}" stands in an enabled component's destination.
    EXPECT_TRUE(Enabled(page->edits.items[0]));
    EXPECT_TRUE(Enabled(page->buttons.items[0]));
    EXPECT_FALSE(Enabled(page->edits.items[1]));
    EXPECT_FALSE(Enabled(page->buttons.items[1]));
}

TEST_F(PagesTest, TheWizardMakesNoFolderBeforeItWritesIntoIt) {
    // The processing page names the data folder as its main folder until
    // a directory is chosen: naming it makes nothing.
    // The page also starts the installation, whose worker writes the
    // product folder while the test looks: only the system folders count.
    const auto systemFolders = [] {
        std::map<std::string, std::string> tree = enginetest::Sandbox();
        // Keeps only the paths below "root/Library"; erase returns the iterator after the removed
        // entry, so the loop goes on without touching an invalid one.
        for (auto it = tree.begin(); it != tree.end();)
            it = it->first.rfind("root/Library", 0) == 0 ? std::next(it) : tree.erase(it);
        return tree;
    };
    const std::map<std::string, std::string> before = systemFolders();
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <directory id="main" name="Main" default="{programfiles}/New Product"/></setup>)");
    window->OnNext(nullptr);
    // Deleting the window first brings whatever it does up to its end into the comparison.
    delete window;
    window = nullptr;
    EXPECT_EQ(before, systemFolders());
}

// The directory with mac="0" stands first and stops the walk. "b" is meant for this platform but
// comes after it, so it gets neither a field nor a "path", and its folder is not made.
TEST_F(PagesTest, DirectoriesOfAnotherPlatformEndTheWalk) {
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <directory id="a" name="A" default="$T/a" mac="0"/>
        <directory id="b" name="B" default="$T/b"/></setup>)");
    auto* page = static_cast<YDirectorySetupPage*>(Page("directories"));
    EXPECT_EQ(0, page->edits.count);
    window->OnNext(nullptr);
    window->currentPage->OnExit();
    EXPECT_EQ("(none)", Attribute(Root().Child(1), "path"));
    EXPECT_EQ("(none)", Attribute(Root().Child(2), "path"));
    EXPECT_FALSE(enginetest::Exists("b"));
}

TEST_F(PagesTest, BrowseKeepsTheProductFolderBelowTheChosenFolder) {
    // The last part of the field's path is the product folder, and it is appended to the chosen
    // folder: "apps/Product" with "data/Apps" gives "data/Apps/Product". "data/PRODUCT" already
    // ends in it and stays as chosen, "apps/" has no last part to append, and Cancel leaves the
    // field alone.
    struct Case {
        const char* field;   // below the temporary folder
        const char* pick;    // below the temporary folder
        const char* button;
        const char* result;  // below the temporary folder
    } cases[] = {
        {"apps/Product", "data/Apps", "okbutton", "data/Apps/Product"},
        // Already ending in the product folder, case ignored.
        {"apps/Product", "data/PRODUCT", "okbutton", "data/PRODUCT"},
        {"apps/", "data/Apps", "okbutton", "data/Apps"},
        {"apps/Product", "data/Apps", "cancelbutton", "apps/Product"},
    };
    // "apps/Product" itself is not made, so the dialog has to fall back to its parent "apps".
    for (const char* folder : {"apps", "data/Apps", "data/PRODUCT"}) YFile::CreatePath(Text(T(folder)));
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <directory id="main" name="Main" default="$T/apps/Product"/></setup>)");
    auto* page = static_cast<YDirectorySetupPage*>(Page("directories"));
    ASSERT_EQ(1, page->buttons.count);
    YEdit* field = page->edits.items[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.pick + " " + c.button);
        // The previous case may have changed the field, so each one sets its own starting path.
        field->SetText(Text(T(c.field)));
        std::string opened;
        auto pick = [&]() -> bool {
            YDirectoryDialog* dialog = nullptr;
            for (int32 i = 0; i < YGlobalWindows->windows.count && dialog == nullptr; ++i)
                dialog = dynamic_cast<YDirectoryDialog*>(YGlobalWindows->windows.items[i]);
            // The dialog may not be there yet on this tick; answering false keeps the step in the
            // queue for the next one.
            if (dialog == nullptr) return false;
            EXPECT_EQ("Select directory", Utf8(dialog->captionText));
            // Noted before the selection is changed, as it records where the dialog opened.
            opened = Utf8(dialog->tree->GetItemPath(dialog->tree->current));
            // The tree is given its folders relative to "/", so the full path is converted first.
            dialog->tree->SelectPath(YFile::GetRelativePath(Text(T(c.pick)), YString("/")), false);
            YButton* button = std::string(c.button) == "okbutton" ? dialog->buttons.ok : dialog->buttons.cancel;
            button->Click(1, 1);
            return true;
        };
        YOnClickParams click = {nullptr, page->buttons.items[0], 0, 0};
        // The handler does not return until the dialog is closed, so the step that closes it has
        // to be queued around the call. The wizard itself is not run modally here.
        Play({pick}, [&] {
            page->OnBrowseDirectory(&click);
            return 0;
        });
        // The dialog opened on the field's folder, or on its parent when the
        // product folder does not exist yet.
        EXPECT_EQ(T("apps"), opened);
        EXPECT_EQ(T(c.result), Utf8(field->GetText()));
    }
}

// The Browse dialog of the directories page changes the disk as the person
// the run works for: in a run with administrator rights for the person,
// what Create makes in the person's folder is theirs, and Rename and Delete
// of a folder only the administrator may change are refused and change
// nothing; the administrator's own run makes its folders as itself.
TEST_F(PagesTest, BrowseCreatesRenamesAndDeletesAsThePersonTheRunWorksFor) {
    // Changing a folder's owner and acting as another user both need root, so the test is skipped
    // elsewhere.
    if (geteuid() != 0) GTEST_SKIP() << "the run has administrator rights, the person is a real user";
    constexpr uid_t kPerson = 65534;
    // The person has to be able to pass through the temporary folder to reach "pick/mine".
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    for (const char* folder : {"pick/mine", "pick/roots/inner"}) YFile::CreatePath(Text(T(folder)));
    // Only this folder becomes the person's. "pick" and "pick/roots" keep their owner, so the
    // person can neither make folders in "roots" nor rename or remove it, which would need write
    // permission on "pick".
    ASSERT_EQ(0, chown(T("pick/mine").c_str(), kPerson, kPerson));
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <directory id="main" name="Main" default="$T/pick/Product"/></setup>)");
    auto* page = static_cast<YDirectorySetupPage*>(Page("directories"));
    ASSERT_EQ(1, page->buttons.count);
    page->edits.items[0]->SetText(Text(T("pick/Product")));

    ytest::UiDriver ui;
    // The Browse dialog, which has an id of its own making.
    const auto dialog = [] {
        // Looked up by type at the moment a step runs, so no step holds a pointer to a dialog that
        // has already closed. A missing dialog fails the step.
        YDirectoryDialog* found = nullptr;
        for (int32 i = 0; i < YGlobalWindows->windows.count && found == nullptr; ++i)
            found = dynamic_cast<YDirectoryDialog*>(YGlobalWindows->windows.items[i]);
        if (found == nullptr) throw YWindowAutomation::Failure("no Browse dialog");
        return found;
    };
    // Its folder at path is selected, then the tree's button pressed, as
    // its handler sees a click.
    const auto press = [&ui, dialog](const std::string& path, const char* button) {
        // The path and button are captured by value, because the step runs long after press has
        // returned.
        ui.Then([dialog, path, button] {
            dialog()->tree->SelectPath(YFile::GetRelativePath(Text(path), YString("/")), false);
            static_cast<YButton*>(dialog()->tree->FindControl(YString(button)))->Click(1, 1);
        });
    };
    // The button of a box pressed, as its handler sees a click.
    const auto click = [&ui](const std::string& button) {
        ui.Then([&ui, button] { static_cast<YButton&>(ui.Get(button)).Click(1, 1); });
    };
    const auto name = [&ui, click](const std::string& typed) {
        // Waits for the name box, since the tree's button opens it while the steps are still being
        // played; then fills in the name and confirms.
        ui.ThenWaitForWindow("edittext").Then([&ui, typed] {
            static_cast<YEdit&>(ui.Get("edittext_Editor")).SetText(Text(typed));
        });
        click("edittext_Ok");
    };
    std::vector<std::string> said;
    // The next box's text noted, then its first button (Yes, or OK) pressed.
    const auto answer = [&ui, &said, click] {
        // The text is read before the button is pressed, because pressing it closes the box.
        ui.ThenWaitForWindow("messagebox").Then([&ui, &said] { said.push_back(ui.Text("messagebox_Info")); });
        click("messagebox_Button1");
    };
    const auto cancel = [&ui, dialog] { ui.Then([dialog] { dialog()->buttons.cancel->Click(1, 1); }); };
    // Opens the dialog and, once it is shown, plays the steps queue queues.
    const auto browse = [&](const std::function<void()>& queue) {
        // This first step runs once the dialog exists, as its id is not known earlier. The steps
        // that queue adds must end by closing the dialog, or OnBrowseDirectory below would not
        // return.
        ui.Then([&ui, dialog, queue] {
            ui.ThenWaitForWindow(Utf8(dialog()->id));
            queue();
        });
        YOnClickParams click = {nullptr, page->buttons.items[0], 0, 0};
        page->OnBrowseDirectory(&click);
        // Once the handler has returned, a step still waiting means the dialog did not go through
        // the expected boxes.
        EXPECT_TRUE(ui.Done());
    };

    // The run's binding goes with the test, however it ends.
    struct Forget {
        // A failed ASSERT returns from the test early; the destructor still runs then, so the
        // binding cannot reach the next test.
        ~Forget() { YRunPerson::ForgetForTesting(); }
    } forget;
    YRunPerson::ThisIsTheInstaller();
    YPlatform::UserAccount person;
    person.uid = kPerson;
    person.gid = kPerson;
    person.name = "person";
    person.home = T("pick/mine");
    YRunPerson::WorkFor(person);
    // Four boxes are answered: the refused rename, the question before the delete, the refused
    // delete and the refused create. The first create succeeds in the person's own folder and
    // shows no box.
    browse([&] {
        press(T("pick/mine"), "create");
        name("made");
        press(T("pick/roots"), "rename");
        name("renamed");
        answer();
        press(T("pick/roots"), "delete");
        answer();
        answer();
        press(T("pick/roots"), "create");
        name("persons");
        answer();
        cancel();
    });
    // The owner is the person and not root, although the process itself has root's rights.
    EXPECT_EQ("0755 65534", ytest::ModeAndOwner(T("pick/mine/made")));
    ASSERT_EQ(4u, said.size());
    EXPECT_EQ("Could not rename file \"" + T("pick/roots") + "\" to \"" + T("pick/renamed") + "\" (code " +
                  std::to_string(EACCES) + ").",
              said[0]);
    EXPECT_EQ("Are you sure you want to delete directory \"roots\" and all subdirectories?", said[1]);
    // Only the start is compared, so the rest of the delete message is not fixed by this test.
    EXPECT_EQ(0u, said[2].find("Could not ")) << said[2];
    EXPECT_EQ("Could not create path \"" + T("pick/roots/persons") + "\".", said[3]);
    // The inner folder is checked as well, since a delete that failed on "roots" itself could
    // already have emptied it.
    EXPECT_EQ("0755 0", ytest::ModeAndOwner(T("pick/roots/inner")));
    EXPECT_EQ("none", ytest::ModeAndOwner(T("pick/renamed")));
    EXPECT_EQ("none", ytest::ModeAndOwner(T("pick/roots/persons")));

    // The administrator's own run.
    YRunPerson::ForgetForTesting();
    YRunPerson::ThisIsTheInstaller();
    // An account left at its defaults names no person, so the dialog makes the folder as root,
    // here in the very folder where the person was refused.
    YRunPerson::WorkFor(YPlatform::UserAccount());
    browse([&] {
        press(T("pick/roots"), "create");
        name("administrators");
        cancel();
    });
    EXPECT_EQ("0755 0", ytest::ModeAndOwner(T("pick/roots/administrators")));
}

// --- Licence page --------------------------------------------------------------

TEST_F(PagesTest, NextWaitsForTheLicenceToBeAccepted) {
    // Next is guarded twice: the button is disabled, and calling the handler anyway does not leave
    // the page. The bytes 0d 0a in the licence arrive in the control as a single line feed.
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart>
        <licence hex="5465726d730d0a6d6f7265" agreetext="Yes, agreed"/></setup>)");
    window->OnNext(nullptr);
    EXPECT_EQ("licence", Current());
    auto* page = static_cast<YLicenceSetupPage*>(Page("licence"));
    EXPECT_EQ("Terms\nmore", Utf8(page->textControl->GetText()));
    EXPECT_TRUE(page->textControl->HasFlag(YEdit::kReadOnly));
    EXPECT_EQ("Yes, agreed", Utf8(page->agreeBox->content->data.text));
    EXPECT_FALSE(Enabled(window->nextButton));
    // Next does nothing while the box is unticked.
    window->OnNext(nullptr);
    EXPECT_EQ("licence", Current());

    page->agreeBox->SetStateLink(YStateLink(int8(1)));
    // Called by the test after each change of the box, because this is what carries its state over
    // to the Next button.
    page->UpdateButtons();
    EXPECT_TRUE(Enabled(window->nextButton));
    page->agreeBox->SetStateLink(YStateLink(int8(0)));
    page->UpdateButtons();
    EXPECT_FALSE(Enabled(window->nextButton));
}

TEST_F(PagesTest, TheLicenceIsEightBitTextUnlessItBeginsWithTheByteOrderMark) {
    Build(R"(<setup name="P"><onstart><info>hi</info></onstart><licence hex="636166c3a9"/>
        <files destination="x"/></setup>)");
    auto* page = static_cast<YLicenceSetupPage*>(Page("licence"));
    // "é" is two bytes in the file: two characters on the page.
    EXPECT_EQ("caf\xC3\x83\xC2\xA9", Utf8(page->textControl->GetText()));
    EXPECT_EQ("I agree to the licence terms.", Utf8(page->agreeBox->content->data.text));
    delete window;
    window = nullptr;
    // Here the byte order mark ef bb bf makes the text UTF-8, so the same two bytes become one
    // character; neither the mark nor the final 0d reaches the page. An "agreetext" that is
    // present but empty is kept empty, whereas a missing one gives the built-in sentence.
    Build(R"(<setup name="P"><licence hex="efbbbf636166c3a90d" agreetext=""/></setup>)");
    page = static_cast<YLicenceSetupPage*>(Page("licence"));
    EXPECT_EQ("café", Utf8(page->textControl->GetText()));
    EXPECT_EQ("", Utf8(page->agreeBox->content->data.text));
}

// An element with neither "hex" nor "data" gets no stream from the resolver, so there is no
// licence text to load. The test asks only that building fails, not for a particular message.
TEST_F(PagesTest, ALicenceThatIsNoResourceStopsTheWindow) {
    EXPECT_NE("(none)", enginetest::MessageOf([&] { Build(R"(<setup name="P"><licence/></setup>)"); }));
}
