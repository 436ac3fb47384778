/*
 * Tests the window in which a base style's four main colours are edited, loaded and saved. A test
 * first queues its steps with Then, Press, PickColor or WhenOpen and then calls Run, which enters
 * Configure; the steps are carried out during that call, so a step queued after Run would come too
 * late. Texts shown by the window are copied into locals by the steps, while it is open, and
 * checked afterwards along with the result, the colours and, for saves, the files on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "gui/dialogs/YBaseStyleConfiguration.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YFileDialog.h"
#include "io/YFileStream.h"
#include "io/YResourceLibrary.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/gui/style/YStyleFixture.h"

using namespace ydialogtest;

namespace {

const YColor kRed{255, 0, 0, 255};

// The configuration window over a base style whose pack gives the four main
// colours.
class StyleConfigurationTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        YStartFontEngine();
        ystyletest::PackSpec spec;
        // Digits are red, green, blue and alpha in hex: 102030FF is 16, 32, 48 and opaque. The
        // four values differ, so a colour landing at the wrong index changes the text from Colors.
        spec.root["maincolor0"] = "102030FF";
        spec.root["maincolor1"] = "405060FF";
        spec.root["maincolor2"] = "708090FF";
        spec.root["maincolor3"] = "A0B0C0FF";
        ystyletest::WritePack(spec, ytest::TempDir() + "/packfiles", ytest::TempDir() + "/pack.yrf");
        YFileStream file(YString::FromText((ytest::TempDir() + "/pack.yrf").c_str()), YFileStream::kRead);
        configured.LoadResources(file);
        file.Close();
        configured.LoadDefinition(nullptr);
    }
    void TearDown() override {
        YShutdownFontEngine();
        DialogTest::TearDown();
    }

    std::string Colors() {
        std::string out;
        for (int32 i = 0; i < 4; ++i)
            out += ykit::Ascii(YColor::ToText(configured.MainColor(i))) + " ";
        return out;
    }
    std::string PackColor0() {
        return ykit::Ascii(configured.ResourcePack()->GetAttribute(YString("maincolor0"), YString()));
    }
    YControl& Get(const char* id) { return ui.Get(std::string("YBaseStyleConfiguration_") + id); }
    // What a colour button does after its editor closed with a new colour.
    void PickColor(int32 index, YColor color) {
        // Index and colour are captured by value because the step runs after PickColor has
        // returned. The control with this id must be a YColorSelectButton for the cast to hold.
        Then([this, index, color] {
            auto& button = static_cast<YColorSelectButton&>(Get(("maincoloreditor" + std::to_string(index)).c_str()));
            button.SetColor(YLink<YColor>(color));
            button.FireOnNotify();
        });
    }
    void Press(const char* id) {
        Then([this, id] { Click(&Get(id)); });
    }
    int32 Run() {
        const int32 result = configured.Configure(nullptr);
        // A step left in the queue means the run ended before reaching it, so later checks would
        // look at texts that were not filled in.
        EXPECT_TRUE(actions.empty()) << "every action ran";
        return result;
    }

    // A base style whose definition can be made to fail part-way through
    // being written.
    struct Style : ystyletest::TestBaseStyle {
        bool failSave = false;
        void SaveResources(YStream& stream) override {
            if (failSave) {
                // Four bytes get out before the throw, so the save breaks off with output already
                // begun.
                stream.Write("half", 4);
                throw YException(YString(), YString("Disk full."), 0);
            }
            TestBaseStyle::SaveResources(stream);
        }
    };
    Style configured;
};

TEST_F(StyleConfigurationTest, OkWithoutChangesAnswersZero) {
    const std::string before = Colors();
    std::string caption, label;
    Then([&] {
        caption = ykit::Ascii(ui.Get("YBaseStyleConfiguration").captionText);
        label = ykit::Ascii(Get("maincoloreditor1").captionText);
    });
    Press("ok");
    EXPECT_EQ(0, Run());
    EXPECT_EQ("Style configuration", caption);
    EXPECT_EQ("Main color 1", label);
    EXPECT_EQ(before, Colors());
}

// A picked colour is taken into the definition at once and OK keeps it.
TEST_F(StyleConfigurationTest, APickedColourTakesEffectAtOnceAndOkKeepsIt) {
    std::string during;
    PickColor(0, kRed);
    Then([&] { during = PackColor0(); });
    Press("ok");
    EXPECT_EQ(1, Run());
    EXPECT_EQ("FF0000FF", during);
    EXPECT_EQ("FF0000FF 405060FF 708090FF A0B0C0FF ", Colors());
    EXPECT_EQ("FF0000FF", PackColor0());
}

// Cancel and every other way of closing the window put the colours back;
// the style counts as changed either way.
TEST_F(StyleConfigurationTest, CancelAndCaptionCloseRestoreTheColours) {
    // Both passes use the same style, so the second starts from what the first restored; the fixed
    // 102030FF below keeps a wrong restore from passing as the new starting point.
    for (const bool caption : {false, true}) {
        SCOPED_TRACE(caption ? "caption" : "cancel");
        const std::string before = Colors();
        PickColor(0, kRed);
        if (caption)
            Then([this] { ui.Get("YBaseStyleConfiguration").CloseRequest(); });
        else
            Press("cancel");
        EXPECT_EQ(1, Run());
        EXPECT_EQ(before, Colors());
        EXPECT_EQ("102030FF", PackColor0());
    }
}

// The answer is 1 although nothing was picked, whereas OK without a change gives 0: 1 does not
// prove that a colour differs.
TEST_F(StyleConfigurationTest, CancelWithoutChangesStillAnswersOne) {
    const std::string before = Colors();
    Press("cancel");
    EXPECT_EQ(1, Run());
    EXPECT_EQ(before, Colors());
}

// A file that is not a definition: the load message, the style as it was.
// A file that cannot be created: the save message.
TEST_F(StyleConfigurationTest, FailedLoadAndSaveShowTheirOwnMessages) {
    const std::string folder = ytest::TempDir();
    ytest::WriteFile(folder + "/broken.yrf", "not a pack");
    // A plain file stands where the save path needs a folder, so plain/saved.yrf cannot be
    // created.
    ytest::WriteFile(folder + "/plain", "a file, not a folder");
    const std::string before = Colors();
    std::string loadSaid, saveSaid;
    // Queues three steps: the button, the file dialog and the message box. Loading and saving
    // share the dialog id. substr(1) drops the slash that starts an absolute path: /tmp/x is
    // passed as tmp/x.
    const auto choose = [this, folder](const char* button, const char* name, std::string* said) {
        Press(button);
        WhenOpen("BaseStyleLoadDialog", [this, folder, name] {
            auto& dialog = static_cast<YFileDialog&>(ui.Get("BaseStyleLoadDialog"));
            dialog.SetPathAndFileName(YString::FromText(folder.substr(1).c_str()), YString::FromText(name), false);
            Click(dialog.okButton);
        });
        WhenOpen("messagebox", [this, said] {
            *said = ui.Text("messagebox_Info");
            Click(&ui.Get("messagebox_Button1"));
        });
    };
    choose("loaddef", "broken.yrf", &loadSaid);
    choose("savedef", "plain/saved.yrf", &saveSaid);
    Press("ok");
    Run();
    EXPECT_EQ("Error loading specified style definition.", loadSaid);
    EXPECT_EQ("Error saving specified style definition.", saveSaid);
    EXPECT_EQ(before, Colors());
}

// A save that fails part-way leaves the file it was to replace as it was.
TEST_F(StyleConfigurationTest, AFailedSaveKeepsTheFileItWasToReplace) {
    const std::string folder = ytest::TempDir() + "/defs";
    std::filesystem::create_directories(folder);
    ytest::WriteFile(folder + "/kept.yrf", "the definition before");
    std::string said;
    Then([this] { configured.failSave = true; });
    Press("savedef");
    WhenOpen("BaseStyleLoadDialog", [this, folder] {
        auto& dialog = static_cast<YFileDialog&>(ui.Get("BaseStyleLoadDialog"));
        dialog.SetPathAndFileName(YString::FromText(folder.substr(1).c_str()), YString("kept.yrf"), false);
        Click(dialog.okButton);
    });
    std::string asked;
    // Two boxes with the same id come one after the other, first the question about rewriting,
    // then the error. The list order decides which text lands in asked and which in said.
    for (std::string* text : {&asked, &said}) {
        WhenOpen("messagebox", [this, text] {
            *text = ui.Text("messagebox_Info");
            Click(&ui.Get("messagebox_Button1"));
        });
    }
    Press("ok");
    Run();
    EXPECT_EQ(0u, asked.find("Are you sure you want to rewrite file")) << asked;
    EXPECT_EQ("Error saving specified style definition.", said);
    EXPECT_EQ("the definition before", ytest::ReadFile(folder + "/kept.yrf"));
    // kept.yrf itself is the one file expected; a leftover partial file in the folder would make
    // it 2.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(1, files) << "nothing half-written is left beside it";
}

// A saved definition loads back with the colours it had when saved.
TEST_F(StyleConfigurationTest, ASavedDefinitionLoadsBack) {
    const std::string folder = ytest::TempDir();
    const auto choose = [this, folder](const char* button) {
        Press(button);
        WhenOpen("BaseStyleLoadDialog", [this, folder] {
            auto& dialog = static_cast<YFileDialog&>(ui.Get("BaseStyleLoadDialog"));
            dialog.SetPathAndFileName(YString::FromText(folder.substr(1).c_str()), YString("saved.yrf"), false);
            Click(dialog.okButton);
        });
    };
    // Colour 1 goes from 405060FF to red, is saved, turns green and is loaded back as red. The
    // green in between shows that the load, not the earlier pick, gives the final value.
    PickColor(1, kRed);
    choose("savedef");
    PickColor(1, YColor{0, 255, 0, 255});
    choose("loaddef");
    Press("ok");
    EXPECT_EQ(1, Run());
    EXPECT_EQ("102030FF FF0000FF 708090FF A0B0C0FF ", Colors());
}

}  // namespace
