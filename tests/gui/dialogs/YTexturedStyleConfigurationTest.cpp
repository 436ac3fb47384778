#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YTexturedStyleConfiguration.h"
#include "gui/markup/YSTML.h"
#include "gui/style/YTexturedStyle.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YTracker.h"
#include "io/YFileStream.h"
#include "io/YXmlItem.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/gui/style/YTexturedFixture.h"

using namespace ydialogtest;

namespace {

// A textured definition whose normal window caption is height pixels high.
ystyletest::TexturedSpec Pack(int height) {
    ystyletest::TexturedSpec spec;
    spec.pack.root["maincolor0"] = "102030FF";
    spec.pack.root["maincolor1"] = "405060FF";
    spec.pack.root["maincolor2"] = "708090FF";
    spec.pack.root["maincolor3"] = "A0B0C0FF";
    spec.elements["window"] = "<window><image><normal/></image>" + ystyletest::Caption("smallcaption", 14) +
                              ystyletest::Caption("normalcaption", height) +
                              ystyletest::Caption("largecaption", 26) + "</window>";
    return spec;
}

// The textured window over a style folder with "Default" (captions 20 high),
// "Tall" (40) and files that are no definitions.
class TexturedConfigurationTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        YStartFontEngine();
        folder = ytest::TempDir() + "/styles";
        std::filesystem::create_directories(folder);
        ystyletest::WritePack(Pack(20).Build(), ytest::TempDir() + "/packfiles", folder + "/Default.yrf");
        ystyletest::WritePack(Pack(40).Build(), ytest::TempDir() + "/packfiles", folder + "/Tall.yrf");
        ytest::WriteFile(folder + "/readme.txt", "not a definition");
        configured.SetStorageFolder(YString::FromText(folder.c_str()));
        YXmlItem settings;
        settings.SetAttribute(YString("Style"), YString("Default"));
        configured.LoadSettings(settings);
        configured.LoadDefinition(nullptr);
    }
    void TearDown() override {
        YShutdownFontEngine();
        DialogTest::TearDown();
    }

    YTexturedStyleConfiguration& Window() {
        return dynamic_cast<YTexturedStyleConfiguration&>(ui.Get("YBaseStyleConfiguration"));
    }
    std::string Definition() { return ykit::Ascii(configured.DefinitionName()); }
    int32 CaptionHeight() { return configured.GetCaptionHeight(YControlType::Window, 2, true); }
    // The rows of the list, the current one in brackets.
    std::string Rows() {
        YStringListBox& list = *Window().styles;
        std::string out;
        for (int32 i = 0; i < list.items->count; ++i) {
            const std::string text = ykit::Ascii((*list.items)[i]->Text);
            out += (i == list.current ? "[" + text + "]" : text) + " ";
        }
        return out;
    }
    void Pick(const char* name) {
        Then([this, name] {
            YStringListBox& list = *Window().styles;
            for (int32 i = 0; i < list.items->count; ++i)
                if (ykit::Ascii((*list.items)[i]->Text) == name)
                    list.Select(i, true);
        });
    }
    // The user drags the tracker to the factor.
    void Move(const char* tracker, double factor) {
        Then([this, tracker, factor] {
            static_cast<YTracker&>(ui.Get(std::string("YBaseStyleConfiguration_size_") + tracker))
                .SetNormalized((factor - 0.8) / 1.2, false);
        });
    }
    // What a colour button does after its editor closed with a new colour.
    void PickColor(YColor color) {
        Then([this, color] {
            auto& button =
                static_cast<YColorSelectButton&>(ui.Get("YBaseStyleConfiguration_colors_maincoloreditor0"));
            button.SetColor(YLink<YColor>(color));
            button.FireOnNotify();
        });
    }
    void Press(const char* id) {
        Then([this, id] { Click(&ui.Get(std::string("YBaseStyleConfiguration_") + id)); });
    }
    int32 Run() {
        const int32 result = configured.Configure(nullptr);
        EXPECT_TRUE(actions.empty()) << "every action ran";
        return result;
    }

    std::string folder;
    YTexturedStyle configured;
};

TEST_F(TexturedConfigurationTest, ListsTheDefinitionsWithTheCurrentOneAndOkUntouchedAnswersZero) {
    std::string rows, warning, caption;
    Then([&] {
        rows = Rows();
        YSTML* document = static_cast<YStatic&>(ui.Get("YBaseStyleConfiguration_warning")).content->data.document;
        ASSERT_NE(nullptr, document);
        for (YSTMLItem* item : document->items)
            if (auto* paragraph = dynamic_cast<YSTMLParagraph*>(item))
                for (YSTMLRun* run : paragraph->runs)
                    warning += ykit::Ascii(run->text);
        caption = ykit::Ascii(Window().styles->captionText);
        EXPECT_NE(nullptr, ui.Find("YBaseStyleConfiguration_colors_maincoloreditor3"));
        EXPECT_EQ(nullptr, ui.Find("YBaseStyleConfiguration_loaddef"));
    });
    Press("ok");
    EXPECT_EQ(0, Run());
    EXPECT_EQ("[Default] Tall ", rows);
    EXPECT_EQ("Available styles", caption);
    EXPECT_EQ(0u, warning.find("When you select different style, size of most control will change."));
    EXPECT_EQ("Default", Definition());
}

// A picked definition takes effect at once with the colours kept; Cancel
// goes back to the definition and factors of the start.
TEST_F(TexturedConfigurationTest, APickedDefinitionAppliesAtOnceAndCancelRestoresIt) {
    int32 tallHeight = 0;
    std::string during;
    PickColor(YColor{255, 0, 0, 255});
    Pick("Tall");
    Move("resizey", 1.5);
    Then([&] {
        during = Definition() + " " + ykit::Ascii(YColor::ToText(configured.MainColor(0)));
        tallHeight = CaptionHeight();
    });
    Press("cancel");
    EXPECT_EQ(1, Run());
    EXPECT_EQ("Tall FF0000FF", during);
    EXPECT_EQ(60, tallHeight) << "40 pixels at 150 percent";
    EXPECT_EQ("Default", Definition());
    EXPECT_EQ(20, CaptionHeight());
    EXPECT_DOUBLE_EQ(1.0, configured.ResizeFactorY());
    EXPECT_EQ("102030FF", ykit::Ascii(YColor::ToText(configured.MainColor(0))));
}

// Without a definition of the folder chosen, a tracker applies only the base
// settings: the factors change, the definition stays the one in use.
TEST_F(TexturedConfigurationTest, WithoutAChosenDefinitionATrackerAppliesOnlyTheFactors) {
    std::filesystem::rename(folder + "/Default.yrf", folder + "/Other.yrf");
    Move("resizex", 0.9);
    Move("resizey", 2.0);
    Press("ok");
    EXPECT_EQ(1, Run());
    EXPECT_EQ("Default", Definition());
    EXPECT_DOUBLE_EQ(0.9, configured.ResizeFactorX());
    EXPECT_DOUBLE_EQ(2.0, configured.ResizeFactorY());
    EXPECT_EQ(40, CaptionHeight());
}

// The definition in use can no longer be read from the folder (as the
// built-in one never can): Cancel puts back the pack the style had.
TEST_F(TexturedConfigurationTest, CancelPutsBackADefinitionTheFolderNoLongerHolds) {
    YXmlItem tall;
    tall.SetAttribute(YString("Style"), YString("Tall"));
    configured.LoadSettings(tall);
    configured.LoadDefinition(nullptr);
    std::filesystem::remove_all(folder);
    PickColor(YColor{255, 0, 0, 255});
    Move("resizey", 1.5);
    Press("cancel");
    EXPECT_EQ(1, Run());
    EXPECT_EQ("Tall", Definition());
    EXPECT_EQ(40, CaptionHeight());
    EXPECT_DOUBLE_EQ(1.0, configured.ResizeFactorY());
    EXPECT_EQ("102030FF", ykit::Ascii(YColor::ToText(configured.MainColor(0))));
}

// A definition that came from no file of the folder (as the built-in one):
// Cancel does not swap it for the folder's "Default".
TEST_F(TexturedConfigurationTest, CancelKeepsADefinitionThatCameFromNoFile) {
    YTexturedStyle unnamed;
    unnamed.SetStorageFolder(YString::FromText(folder.c_str()));
    YFileStream file(YString::FromText((folder + "/Tall.yrf").c_str()), YFileStream::kRead);
    unnamed.LoadResources(file);
    file.Close();
    unnamed.LoadDefinition(nullptr);
    Move("resizey", 1.5);
    Press("cancel");
    EXPECT_EQ(1, unnamed.Configure(nullptr));
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ("", ykit::Ascii(unnamed.DefinitionName()));
    EXPECT_EQ(40, unnamed.GetCaptionHeight(YControlType::Window, 2, true));
    EXPECT_DOUBLE_EQ(1.0, unnamed.ResizeFactorY());
}

// A definition that cannot be read, or read but not taken in: the message,
// and the style, the list and the trackers as they were.
TEST_F(TexturedConfigurationTest, ADefinitionThatCannotBeTakenInChangesNothing) {
    ytest::WriteFile(folder + "/Broken.yrf", "not a pack");
    ystyletest::TexturedSpec lacking = Pack(30);
    lacking.elements.erase("tracker");
    ystyletest::WritePack(lacking.Build(), ytest::TempDir() + "/packfiles", folder + "/Lacking.yrf");
    std::string said[2], rows[2];
    Move("resizey", 1.1);
    for (int i = 0; i < 2; ++i) {
        Pick(i == 0 ? "Broken" : "Lacking");
        WhenOpen("messagebox", [this, &said, &rows, i] {
            said[i] = ui.Text("messagebox_Info");
            rows[i] = Rows();
            Click(&ui.Get("messagebox_Button1"));
        });
    }
    Press("ok");
    Run();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("Error loading specified style definition.", said[i]);
        EXPECT_EQ("Broken [Default] Lacking Tall ", rows[i]);
    }
    EXPECT_EQ("Default", Definition());
    EXPECT_EQ(22, CaptionHeight()) << "20 pixels at 110 percent";
}

}  // namespace
