/*
 * Runs the copy, paste, load and save handlers against a real panel in a window, including the
 * file dialog and message boxes they open. A test changes the panel's face between storing and
 * restoring, so that a restored value can be told from one never touched. Successful loads are
 * announced through a posted notice, so the listener's count is read after Settle. Answers to
 * modal windows are queued before the call that opens them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editors/presets/YClipboardIOManager.h"
#include "gui/dialogs/YFileDialog.h"
#include "io/YClipboardData.h"
#include "io/YFile.h"
#include "tests/editors/presets/YPresetWindowFixture.h"

namespace ypresettest {
namespace {

// A panel whose state is one attribute; a state with "bad" is refused
// after the attribute was taken over, half loaded.
class StatePanel : public YPanel {
public:
    using YPanel::YPanel;
    bool SaveState(YXmlItem& item) override {
        item.SetAttribute(YString("face"), face);
        return true;
    }
    void LoadState(YXmlItem& item) override {
        // The face is overwritten before the check below, so after a refusal the panel shows the
        // old face only if the manager has put it back.
        face = item.GetAttribute(YString("face"), YString());
        if (item.HasAttribute(YString("bad")))
            throw YException(YString(), YString("Bad state."), 0);
    }
    YString face{"Arial"};
};

struct Listener : YEventTarget {
    int calls = 0;
    void OnLoaded(YOnNotifyParams*) { calls++; }
};

class ClipboardButtonsTest : public PresetWindowTest {
public:
    void SetUp() override {
        PresetWindowTest::SetUp();
        panel = new StatePanel(window, YString("selector"), true);
        // The manager gets its control and names before the caption buttons are created from it.
        io.control = panel;
        io.stateElementName = YString("yfontselectorstate");
        io.fileDescription = YString("Font preset");
        io.fileExtensions = YString("yfontpreset");
        io.relayout = 1;
        io.CreateCaptionButtons(nullptr, true, true);
        io.stateLoaded.AddHandler(&listener, &Listener::OnLoaded);
        // The clipboard outlives a single test, so it is emptied to keep data from an earlier one
        // out of a paste.
        YClearClipboard();
    }
    StatePanel* panel = nullptr;
    YClipboardIOManagerT<YControl> io;
    Listener listener;
};

TEST_F(ClipboardButtonsTest, CopyAndPasteRestoreTheStateAndAnnounceIt) {
    io.OnCopy(nullptr);
    panel->face = YString("Courier");
    io.OnPaste(nullptr);
    EXPECT_EQ("Arial", U8(panel->face));
    EXPECT_EQ("yfontselectorstate", U8(io.clipboardType));
    EXPECT_EQ(0, listener.calls) << "posted, not yet run";
    ui.Settle();
    EXPECT_EQ(1, listener.calls);
}

TEST_F(ClipboardButtonsTest, AFailedPasteOrLoadPutsTheStateBackAndPostsNothing) {
    const std::string refused = "<?xml version=\"1.0\" encoding=\"utf-8\"?><x face=\"Broken\" bad=\"1\"/>";
    // No copy or paste has run yet, so the type must be settled first; otherwise the data would be
    // written under a type that the paste does not read.
    io.SettleClipboardType();
    YWriteClipboardData(io.clipboardType, refused.data(), int32(refused.size()));
    // A failed paste passes its exception to the caller, unlike LoadChosenFile below, which
    // reports the failure in a message box and returns.
    EXPECT_THROW(io.OnPaste(nullptr), YException);
    EXPECT_EQ("Arial", U8(panel->face));

    const std::string notXml = ytest::TempDir() + "/state.yfontpreset";
    ytest::WriteFile(notXml, "no markup < here");
    std::string message;
    ui.ThenWaitForWindow("messagebox").Then([&] { message = ui.Text("messagebox_Info"); });
    ui.ThenClick("messagebox_Button1");
    io.LoadChosenFile(YString(notXml.c_str()));
    EXPECT_EQ("Error loading file \"" + notXml + "\".", message);

    const std::string rejected = ytest::TempDir() + "/rejected.yfontpreset";
    // This file parses, unlike the one before, so the failure comes from the panel itself after
    // "Broken" was taken over.
    ytest::WriteFile(rejected, refused);
    ui.ThenWaitForWindow("messagebox").ThenClick("messagebox_Button1");
    io.LoadChosenFile(YString(rejected.c_str()));
    EXPECT_EQ("Arial", U8(panel->face));
    ui.Settle();
    // The count covers the paste and both files: none of the three failures may post a notice.
    EXPECT_EQ(0, listener.calls);

    // A good file loads and is announced.
    const std::string good = ytest::TempDir() + "/good.yfontpreset";
    ytest::WriteFile(good, "<yfontselectorstate face=\"Mono\"/>");
    io.LoadChosenFile(YString(good.c_str()));
    EXPECT_EQ("Mono", U8(panel->face));
    ui.Settle();
    EXPECT_EQ(1, listener.calls);
}

TEST_F(ClipboardButtonsTest, TheFileButtonsSaveAndLoadThroughTheFileDialogAndCancelDoesNothing) {
    // The dialog is given the folder without the first character of its path, yet the file is
    // expected under the full path.
    const std::string folder = ytest::TempDir().substr(1);
    // The window id is the state element's name followed by "io", for saving and loading alike.
    ui.ThenWaitForWindow("yfontselectorstateio").ThenClick("yfontselectorstateio_cancel");
    io.OnSave(nullptr);
    ui.ThenWaitForWindow("yfontselectorstateio").ThenClick("yfontselectorstateio_cancel");
    io.OnLoad(nullptr);
    EXPECT_FALSE(YFile::Exists(YString((ytest::TempDir() + "/saved.yfontpreset").c_str())));

    std::string title;
    ui.ThenWaitForWindow("yfontselectorstateio").Then([&] {
        auto& dialog = dynamic_cast<YFileDialog&>(ui.Get("yfontselectorstateio"));
        // The caption is copied while the dialog is open, because the reference is not valid after
        // OnSave has returned.
        title = U8(dialog.captionText);
        dialog.SetPath(YString(folder.c_str()), true);
        // The name is given without an extension, but the file is read below as
        // "saved.yfontpreset", so saving has to add it.
        dialog.SetFileNameText(YString("saved"));
    });
    ui.ThenClick("yfontselectorstateio_ok");
    io.OnSave(nullptr);
    EXPECT_EQ("Save", title);
    EXPECT_EQ("Arial", Attr(*Doc(ytest::ReadFile(ytest::TempDir() + "/saved.yfontpreset")), "face"));
    ui.Settle();
    EXPECT_EQ(0, listener.calls) << "a save announces nothing";

    // Without this change the load could do nothing and the face would still be "Arial".
    panel->face = YString("Courier");
    ui.ThenWaitForWindow("yfontselectorstateio").Then([&] {
        auto& dialog = dynamic_cast<YFileDialog&>(ui.Get("yfontselectorstateio"));
        dialog.SetPathAndFileName(YString(folder.c_str()), YString("saved.yfontpreset"), true);
    });
    ui.ThenClick("yfontselectorstateio_ok");
    io.OnLoad(nullptr);
    EXPECT_EQ("Arial", U8(panel->face));
    ui.Settle();
    EXPECT_EQ(1, listener.calls);
}

}  // namespace
}  // namespace ypresettest
