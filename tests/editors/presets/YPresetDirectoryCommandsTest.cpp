/*
 * Drives the export and import commands of the preset window's folder tree through their file
 * dialogs. Helpers such as Export, Import and Check only queue steps, and Run then opens the
 * window and plays them in order. Strings passed in to receive captions or questions are filled
 * during Run, so they have to outlive it and are checked after it. The tests then compare the
 * preset file on disk and the exported files with what was there before.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/dialogs/YFileDialog.h"
#include "io/YFile.h"
#include "tests/editors/presets/YPresetWindowFixture.h"

namespace ypresettest {
namespace {

// Each preset has a value of its own, which Rows shows, so a folder can be told by its rows: 01
// for the root, 02 for Drums.
const char* kFile =
    "<r LastOnlineExchange='2024-01-01 10:00:00' ExchangeIndex='4'><preset name='top' value='01'/>"
    "<Directory Name='Drums'><preset name='kick' value='02'/><Directory Name='Toms'><preset name='tom' value='03'/>"
    "</Directory></Directory>"
    "<Directory Name='Bass'><preset name='sub' value='04'/></Directory></r>";

class PresetDirectoryCommandsTest : public PresetWindowTest {
public:
    // The dialog's folder: the test's own, relative to the dialog's root "/".
    static YString DialogFolder() { return YString::FromText(ytest::TempDir().substr(1).c_str()); }
    static std::string InTemp(const std::string& name) { return ytest::TempDir() + "/" + name; }

    // Queues the export dialog answered with a typed name (null: Cancel).
    PresetDirectoryCommandsTest& Export(const char* typed, std::string* caption = nullptr) {
        Click("splitter_tree_export");
        ui.ThenWaitForWindow("ExportPresets").Then([this, typed, caption] {
            auto& dialog = dynamic_cast<YFileDialog&>(ui.Get("ExportPresets"));
            if (caption)
                *caption = U8(dialog.captionText) + "|" + U8(YFileTypeText(dialog.fileTypes, 0));
            // The folder is set here because the typed name carries no path. It also carries no
            // extension: "drums" ends up as drums.ypresets.
            dialog.SetPath(DialogFolder(), true);
            if (typed)
                dialog.SetFileNameText(YString(typed));
        });
        ui.ThenClick(typed ? "ExportPresets_ok" : "ExportPresets_cancel");
        return *this;
    }
    // Queues the import dialog answered with a file of the test's folder
    // (null: Cancel).
    PresetDirectoryCommandsTest& Import(const char* file, std::string* caption = nullptr) {
        Click("splitter_tree_import");
        // The import dialog has the same window name as the export dialog. The two are told apart
        // by the caption and by fileNameEdit, which is null when opening a file.
        ui.ThenWaitForWindow("ExportPresets").Then([this, file, caption] {
            auto& dialog = dynamic_cast<YFileDialog&>(ui.Get("ExportPresets"));
            if (caption)
                *caption = U8(dialog.captionText) + "|" + (dialog.fileNameEdit ? "save" : "open");
            if (file)
                dialog.SetPathAndFileName(DialogFolder(), YString(file), true);
        });
        ui.ThenClick(file ? "ExportPresets_ok" : "ExportPresets_cancel");
        return *this;
    }
};

TEST_F(PresetDirectoryCommandsTest, ExportWritesTheCurrentFolderUnderTheTypedNameAndChangesNothing) {
    WriteFile(kFile);
    std::string caption;
    std::string before;
    // As the opening stored it, compressed.
    Check([&](YPresetWindow& w) {
        before = ytest::ReadFile(FilePath());
        SelectFolder(w, "Drums");
    });
    Export("drums", &caption);
    Check([](YPresetWindow& w) {
        EXPECT_EQ("Drums", Folder(w)) << "the window stays as it was";
        // With the root selected, the second export writes the whole document instead of one
        // folder.
        w.tree->Select(w.rootNode, false);
        w.Redraw();
    });
    Export("all");
    Close();
    Run();
    EXPECT_EQ("Export preset directory|Preset directories (ypresets)", caption);
    EXPECT_EQ(before, ytest::ReadFile(FilePath())) << "the preset file is not written";

    YXmlItem drums;
    drums.LoadFile(YString::FromText(InTemp("drums.ypresets").c_str()));
    EXPECT_EQ("Directory", U8(drums.Name()));
    EXPECT_EQ("Drums", Attr(drums, "Name"));
    // PresetNames descends into subfolders, so tom from Toms is listed after kick.
    EXPECT_EQ("kick,tom", PresetNames(drums));
    EXPECT_EQ("1", Attr(*drums.Child(0), "compressed")) << "written as the document holds it";

    YXmlItem all;
    all.LoadFile(YString::FromText(InTemp("all.ypresets").c_str()));
    EXPECT_EQ("4", Attr(all, "ExchangeIndex"));
    EXPECT_EQ("2024-01-01 10:00:00", Attr(all, "LastOnlineExchange"));
    // The root's export holds the presets of each folder in document order, along with the
    // exchange attributes checked above.
    EXPECT_EQ("top,kick,tom,sub", PresetNames(all));
}

TEST_F(PresetDirectoryCommandsTest, ExportThenImportIntoTheSameFolderKeepsItsContent) {
    WriteFile(kFile);
    std::string before;
    // As the opening stored it, compressed.
    Check([&](YPresetWindow& w) {
        before = ytest::ReadFile(FilePath());
        SelectFolder(w, "Drums");
    });
    Export("drums");
    // Answer(1) accepts the question that comes up before the folder's content is replaced.
    Import("drums.ypresets").Answer(1);
    Close();
    Run();
    // The exported presets were still compressed, and taking them back in has to give the same
    // file byte for byte.
    EXPECT_EQ(before, ytest::ReadFile(FilePath()));
}

TEST_F(PresetDirectoryCommandsTest, ImportIntoAFolderKeepsItsNameAndShowsTheRoot) {
    WriteFile(kFile);
    // The root element here has its own Name and an Extra attribute. Import takes over its
    // children only, so neither may reach Bass.
    ytest::WriteFile(InTemp("in.ypresets"),
                     Quoted("<Directory Name='Other' Extra='x'><preset name='low' value='0A' ExchangeIndex='7'/>"
                            "<Directory Name='Inner'/></Directory>"));
    std::string caption;
    std::string question;
    Check([](YPresetWindow& w) { SelectFolder(w, "Bass"); });
    Import("in.ypresets", &caption).Answer(1, &question);
    Check([](YPresetWindow& w) {
        EXPECT_EQ("<root>", Folder(w));
        EXPECT_EQ("01", Rows(w)) << "the root's presets";
        // The tree holds folders alone, so Drums is 0 and Bass is 1. In the document the preset
        // "top" comes first, which makes Bass child 2 there.
        ASSERT_EQ(2, w.rootNode->children.count);
        EXPECT_EQ("Bass", U8(w.rootNode->children.items[1]->name));
        EXPECT_EQ("Inner", U8(w.rootNode->children.items[1]->children.items[0]->name));
    });
    Close();
    Run();
    EXPECT_EQ("Import preset directory|open", caption);
    EXPECT_EQ("This function will replace remove all presets in selected directory and replace them with presets "
              "loaded from the file. Are you sure you want to continue?",
              question);
    auto disk = OnDisk();
    YXmlItem& bass = *disk->Child(2);
    EXPECT_EQ("Bass", Attr(bass, "Name"));
    EXPECT_EQ("<missing>", Attr(bass, "Extra"));
    EXPECT_EQ("low", PresetNames(bass));
    // Stored compressed, and still known to the exchange.
    EXPECT_EQ("1", Attr(*bass.Child(0), "compressed"));
    EXPECT_EQ("7", Attr(*bass.Child(0), "ExchangeIndex"));
    EXPECT_EQ("4", Attr(*disk, "ExchangeIndex"));
}

TEST_F(PresetDirectoryCommandsTest, NoCancelAndAnEmptyFileChangeNothing) {
    WriteFile(kFile);
    ytest::WriteFile(InTemp("in.ypresets"), Quoted("<d><preset name='x' value='0B'/></d>"));
    ytest::WriteFile(InTemp("empty.ypresets"), "");
    std::string error;
    std::string before;
    // As the opening stored it, compressed.
    Check([&](YPresetWindow& w) {
        before = ytest::ReadFile(FilePath());
        SelectFolder(w, "Drums");
    });
    // Answer(2) declines the question after a readable file has been chosen, so the refusal itself
    // is what keeps the folder unchanged.
    Import("in.ypresets").Answer(2);
    Import(nullptr);
    Export(nullptr);
    // The error comes first: no question follows it.
    Import("empty.ypresets").Answer(1, &error);
    Check([](YPresetWindow& w) {
        EXPECT_EQ("Drums", Folder(w));
        EXPECT_EQ("02", Rows(w));
    });
    Close();
    Run();
    EXPECT_EQ("The XML does not contain any elements.", error);
    EXPECT_EQ(before, ytest::ReadFile(FilePath()));
    // A cancelled export has no typed name. This makes sure that no file consisting of just the
    // extension was written.
    EXPECT_FALSE(YFile::Exists(YString::FromText(InTemp(".ypresets").c_str())));
}

}  // namespace
}  // namespace ypresettest
