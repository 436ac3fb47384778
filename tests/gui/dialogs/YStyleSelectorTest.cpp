#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/YModule.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/dialogs/YStyleSelector.h"
#include "gui/window/YStyle.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YStatic.h"
#include "gui/markup/YSTML.h"
#include "io/YFile.h"
#include "io/YXmlItem.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/gui/style/YStyleFixture.h"

using Flag = YControl::Flag;
using namespace ydialogtest;

namespace {

// The repository's folder, made as a writer makes it (asking where it lies
// makes nothing), so the tests can plant files there.
std::string Folder(bool user) {
    const std::string folder = ykit::Ascii(YFile::GetStyleRepositoryFolder(user));
    std::filesystem::create_directories(folder);
    return folder;
}

void WriteRepository(bool user, const std::string& body, const std::string& rootAttributes = "") {
    ytest::WriteFile(Folder(user) + "/ystylerepository.xml",
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<stylerepository " + rootAttributes + ">" + body +
                         "</stylerepository>\n");
}

std::string Implementation(const char* name, const char* module) {
    return std::string("<implementation module=\"") + module + "\" name=\"" + name +
           "\" description=\"About " + name + "\" copyright=\"Nobody\"/>";
}

std::string Instance(const char* name, const char* style, const char* data) {
    return std::string("<instance name=\"") + name + "\" style=\"" + style + "\" datapath=\"" + data + "\"/>";
}

// The manager over two looks: "Dark" of the module "Plain" for the user,
// "Light" of the module "Grain" for all users; "Dark" is the default.
class StyleSelectorTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        savedHost = YHostModule;
        YHostModule = &host;
        // The framework inside a module keeps objects for the life of the
        // process; mapped to the end, the leak checker still sees them.
        ASSERT_NE(nullptr, dlopen(YSTYLE_TEST_MODULE, RTLD_NOW));
        ASSERT_NE(nullptr, dlopen(YSTYLE_TEST_MODULE_GRAIN, RTLD_NOW));
        ystyletest::WritePack(ystyletest::PackSpec(), ytest::TempDir() + "/packfiles", Folder(true) + "/dark.yrf");
        ystyletest::WritePack(ystyletest::PackSpec(), ytest::TempDir() + "/packfiles", Folder(false) + "/light.yrf");
        WriteRepository(true, Implementation("Plain", YSTYLE_TEST_MODULE) + Instance("Dark", "Plain", "dark.yrf"),
                        "defaultinstance=\"Dark\"");
        WriteRepository(false, Implementation("Grain", YSTYLE_TEST_MODULE_GRAIN) + Instance("Light", "Grain", "light.yrf"));
    }
    void TearDown() override {
        YHostModule = savedHost;
        DialogTest::TearDown();
    }

    YStyleSelector* Selector() { return dynamic_cast<YStyleSelector*>(ui.Find("YStyleSelector")); }
    // The name the look in use gives itself; "test" for the fixture's own.
    std::string Shown() {
        YStyle* s = windows->defaultStyle;
        if (s == style)
            return "test";
        return s == nullptr ? "none" : ykit::Ascii(s->GetDescription().name);
    }
    // The texts of the implementation info's markup.
    std::string Info() {
        YSharedContent* content = static_cast<YStatic&>(ui.Get("YStyleSelector_impinfo")).content;
        std::string out;
        if (content == nullptr || content->data.document == nullptr)
            return ykit::Ascii(content != nullptr ? content->data.text : YString());
        for (YSTMLItem* item : content->data.document->items) {
            if (auto* paragraph = dynamic_cast<YSTMLParagraph*>(item)) {
                for (YSTMLRun* run : paragraph->runs)
                    out += ykit::Ascii(run->text) + " ";
            }
        }
        return out;
    }
    // Clicks a button of the manager, as the user does.
    void Press(const char* button) {
        Then([this, button] { Click(&ui.Get(std::string("YStyleSelector_") + button)); });
    }
    // Picks a row as a click does: the selection event runs in the loop.
    void Pick(int32 row) {
        Then([this, row] { Selector()->instanceList->Select(row, true); });
    }
    // Answers the next message box with its button (1 or 2), keeping its text.
    void Answer(int32 button, std::string* text = nullptr) {
        WhenOpen("messagebox", [this, button, text] {
            if (text != nullptr)
                *text = ui.Text("messagebox_Info");
            Click(&ui.Get("messagebox_Button" + std::to_string(button)));
        });
    }
    // Saves the look shown under the name, for the scope of the button
    // (none when the name is refused first); said: the last box's text.
    void SaveAs(const std::string& name, int32 scopeButton, std::string* said) {
        Press("save");
        WhenOpen("edittext", [this, name] {
            static_cast<YEdit&>(ui.Get("edittext_Editor")).SetText(YString::FromText(name.c_str()));
            Click(&ui.Get("edittext_Ok"));
        });
        if (scopeButton > 0)
            Answer(scopeButton);
        Answer(1, said);
    }
    void Close() { Press("close"); }
    void Run(const char* styleName) {
        windows->styleName = YString::FromText(styleName);
        YStyleSelector::Execute(windows, nullptr, nullptr);
        EXPECT_TRUE(actions.empty()) << "every action ran";
    }

    YWindowsModule host;
    YModule* savedHost = nullptr;
};

}  // namespace

TEST_F(StyleSelectorTest, PickingARowShowsItsLookAndCloseKeepsIt) {
    std::string opened, info, row, picked, pickedInfo, caption;
    bool saveEnabled = false;
    Then([&] {
        caption = ykit::Ascii(Selector()->captionText);
        row = ykit::Ascii(Selector()->GetSelectedName());
        opened = Shown();
        info = Info();
        saveEnabled = ui.Get("YStyleSelector_save").HasFlag(Flag::Enabled);
    });
    Pick(1);
    Then([&] {
        picked = Shown();
        pickedInfo = Info();
    });
    Close();
    Run("dark");
    EXPECT_EQ("Style manager", caption);
    EXPECT_EQ("Dark", row);
    EXPECT_EQ("Plain", opened) << "the look in use made again from its instance";
    EXPECT_NE(std::string::npos, info.find("Plain")) << info;
    EXPECT_TRUE(saveEnabled);
    EXPECT_EQ("Grain", picked);
    // What the style says of itself.
    EXPECT_EQ("Implementation info  Type:  Vectorial  Name:  Grain  Info:  Flat test look  Copyright:  Nobody ",
              pickedInfo);
    EXPECT_EQ("Light", ykit::Ascii(windows->styleName));
    EXPECT_EQ("Grain", Shown());
}

// Closed otherwise than with "close", the previous look comes back by name,
// however many were tried.
TEST_F(StyleSelectorTest, ClosingWithTheCloseBoxMakesThePreviousLookAgain) {
    Pick(1);
    Pick(0);
    Pick(1);
    Then([&] { Selector()->CloseRequest(); });
    Run("Dark");
    EXPECT_EQ("Dark", ykit::Ascii(windows->styleName));
    EXPECT_EQ("Plain", Shown());
}

// A name that matches no instance: the default instance's row, its look
// taken as it is in use, not made again.
TEST_F(StyleSelectorTest, AnUnknownNameOpensOnTheDefaultRowWithoutMakingItsLook) {
    std::string row, info, shown;
    YStyle* current = nullptr;
    Then([&] {
        row = ykit::Ascii(Selector()->GetSelectedName());
        shown = Shown();
        info = Info();
        current = Selector()->currentStyle;
    });
    Close();
    Run("Gone");
    EXPECT_EQ("Dark", row);
    EXPECT_EQ("test", shown);
    EXPECT_EQ(style, current);
    EXPECT_EQ("", info);
    EXPECT_EQ("Dark", ykit::Ascii(windows->styleName));
}

// Without instances there is no look to save: the button is off.
TEST_F(StyleSelectorTest, WithoutALookSavingIsOff) {
    std::filesystem::remove(Folder(true) + "/dark.yrf");
    std::filesystem::remove(Folder(false) + "/light.yrf");
    std::string name = "x";
    bool saveEnabled = true;
    YStyle* current = style;
    Then([&] {
        name = ykit::Ascii(Selector()->GetSelectedName());
        saveEnabled = ui.Get("YStyleSelector_save").HasFlag(Flag::Enabled);
        current = Selector()->currentStyle;
    });
    Close();
    Run("");
    EXPECT_EQ("", name);
    EXPECT_FALSE(saveEnabled);
    EXPECT_EQ(nullptr, current);
}

TEST_F(StyleSelectorTest, SavingRefusesATakenNameAndStoresANewOneInTheChosenScope) {
    const std::string darkData = ytest::ReadFile(Folder(true) + "/dark.yrf");
    std::string refused, savedUser, savedShared, selected;
    // The same name in another case: refused before anything is written.
    SaveAs("dARK", 0, &refused);
    SaveAs("Mine", 2, &savedUser);
    Then([&] { selected = ykit::Ascii(Selector()->GetSelectedName()); });
    SaveAs("Ours", 1, &savedShared);
    Close();
    Run("Dark");
    EXPECT_EQ("Sorry, style instance with this name already exists.", refused);
    EXPECT_EQ(darkData, ytest::ReadFile(Folder(true) + "/dark.yrf"));
    EXPECT_FALSE(std::filesystem::exists(Folder(true) + "/dARK.yrf"));
    EXPECT_EQ("Style successfuly saved.", savedUser);
    EXPECT_EQ("Style successfuly saved.", savedShared);
    EXPECT_EQ("Mine", selected);
    EXPECT_TRUE(std::filesystem::exists(Folder(true) + "/Mine.yrf"));
    EXPECT_TRUE(std::filesystem::exists(Folder(false) + "/Ours.yrf"));
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ(1, YStyleRepository::FindInstance(repository.Instances(), YString("Mine")).scope);
    EXPECT_EQ(0, YStyleRepository::FindInstance(repository.Instances(), YString("Ours")).scope);
    EXPECT_EQ("Plain", ykit::Ascii(YStyleRepository::FindInstance(repository.Instances(), YString("Ours")).style));
}

TEST_F(StyleSelectorTest, DeletingKeepsTheLastInstance) {
    std::string question, deleted, refused, shown;
    Pick(1);
    Press("delete");
    Answer(2, &question);  // No
    Press("delete");
    Answer(1);  // Yes
    WhenOpen("messagebox", [&] { shown = Shown(); });
    Answer(1, &deleted);
    Press("delete");
    Answer(1, &refused);
    Close();
    Run("Dark");
    EXPECT_EQ("Are you sure you want to delete style instance named Light?", question);
    EXPECT_EQ("Style successfuly deleted.", deleted);
    EXPECT_EQ("Plain", shown) << "the row now current is shown";
    EXPECT_EQ("Sorry, this style instance cannot be deleted.", refused);
    EXPECT_FALSE(std::filesystem::exists(Folder(false) + "/light.yrf"));
    EXPECT_TRUE(std::filesystem::exists(Folder(true) + "/dark.yrf"));
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ(1, repository.Instances().count);
}

TEST_F(StyleSelectorTest, DefaultStoresTheCurrentRowsName) {
    Pick(1);
    Press("default");
    Close();
    Run("Dark");
    YXmlItem user;
    user.LoadFile(YString::FromText((Folder(true) + "/ystylerepository.xml").c_str()));
    EXPECT_EQ("Light", ykit::Ascii(user.GetAttribute(YString("defaultinstance"), YString())));
}

// Without instances the default button changes and writes nothing.
TEST_F(StyleSelectorTest, DefaultWithoutInstancesWritesNothing) {
    std::filesystem::remove(Folder(true) + "/dark.yrf");
    std::filesystem::remove(Folder(false) + "/light.yrf");
    const std::string before = ytest::ReadFile(Folder(true) + "/ystylerepository.xml");
    Press("default");
    Close();
    Run("");
    EXPECT_EQ(before, ytest::ReadFile(Folder(true) + "/ystylerepository.xml"));
}

TEST_F(StyleSelectorTest, RegisteringAModuleListsItsStylesOrShowsWhyNot) {
    // "Grain" is not registered yet.
    WriteRepository(false, Instance("Light", "Grain", "light.yrf"));
    const std::string missing = ytest::TempDir() + "/nomodule.so";
    std::string failed, unanswered, registered;
    Then([&] { Selector()->RegisterModule(YString::FromText(missing.c_str())); });
    Answer(1, &failed);
    // A module without the registration service registers nothing.
    Then([&] { Selector()->RegisterModule(YString(YSTYLE_TEST_MODULE)); });
    Answer(1);
    Answer(1, &unanswered);
    Then([&] { Selector()->RegisterModule(YString(YSTYLE_TEST_MODULE_GRAIN)); });
    Answer(2);  // Current user
    Answer(1, &registered);
    Close();
    Run("Dark");
    EXPECT_EQ("Error loading dynamic link library \"" + missing + "\".", failed);
    EXPECT_EQ("The library has no styles to register.", unanswered);
    EXPECT_EQ("Styles from module successfuly registered.", registered);
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ(1, repository.FindImplementation(YString("Grain")).scope) << "for the current user";
}

// The module is picked in a file dialog over the whole file system, offering
// libraries; Cancel there changes nothing.
TEST_F(StyleSelectorTest, RegisterModulePicksTheLibraryInAFileDialog) {
    WriteRepository(false, Instance("Light", "Grain", "light.yrf"));
    const std::string before = ytest::ReadFile(Folder(true) + "/ystylerepository.xml");
    const std::string module = YSTYLE_TEST_MODULE_GRAIN;
    const std::string folder = module.substr(1, module.rfind('/') - 1);
    const std::string file = module.substr(module.rfind('/') + 1);
    std::string caption, filter, unchanged, registered;
    Press("registermodule");
    WhenOpen("registerstylemodule", [&] {
        caption = ykit::Ascii(ui.Get("registerstylemodule").captionText);
        filter = ui.Text("registerstylemodule_filter");
        Click(&ui.Get("registerstylemodule_cancel"));
    });
    Then([&] { unchanged = ytest::ReadFile(Folder(true) + "/ystylerepository.xml"); });
    Press("registermodule");
    WhenOpen("registerstylemodule", [&, folder, file] {
        auto& dialog = static_cast<YFileDialog&>(ui.Get("registerstylemodule"));
        dialog.SetPathAndFileName(YString::FromText(folder.c_str()), YString::FromText(file.c_str()), false);
        Click(dialog.okButton);
    });
    Answer(2);  // Current user
    Answer(1, &registered);
    Close();
    Run("Dark");
    EXPECT_EQ("Select module to register", caption);
    EXPECT_EQ("Libraries (so)", filter);
    EXPECT_EQ(before, unchanged);
    EXPECT_EQ("Styles from module successfuly registered.", registered);
    YStyleRepository repository;
    repository.Load();
    EXPECT_EQ(module, ykit::Ascii(repository.FindImplementation(YString("Grain")).module));
}

// A look that cannot be made ends the pick with the look shown before and
// its row: the windows, this one too, never lose their look, so its buttons
// still answer.
TEST_F(StyleSelectorTest, ALookThatCannotBeMadeKeepsTheLookShownAndItsRow) {
    WriteRepository(false, Implementation("Grain", YSTYLE_TEST_MODULE_GRAIN) +
                               Instance("Light", "Grain", "light.yrf") + Instance("Lost", "Nowhere", "light.yrf"));
    std::string kept, row, again;
    bool saveEnabled = false;
    Pick(2);  // "Lost"
    Then([&] {
        kept = Shown();
        row = ykit::Ascii(Selector()->GetSelectedName());
        saveEnabled = ui.Get("YStyleSelector_save").HasFlag(Flag::Enabled);
    });
    Pick(1);
    Then([&] { again = Shown(); });
    Close();
    Run("Dark");
    EXPECT_EQ("Plain", kept);
    EXPECT_EQ("Dark", row);
    EXPECT_TRUE(saveEnabled);
    EXPECT_EQ("Grain", again);
    EXPECT_EQ("Light", ykit::Ascii(windows->styleName));
}
