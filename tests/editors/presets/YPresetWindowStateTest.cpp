/*
 * Runs preset windows and checks what they select, draw and store, along with the manager's load
 * notice and the saving of a control's state as a preset. A test of the swatch window writes the
 * preset file, sets manager.currentIndex, queues its steps with Check and Close, and only then
 * calls Run, which plays them. The preset file and the saved window state outlive a run, so a
 * later Run in the same test starts from what an earlier one left. The envelope test builds its
 * own window, since it has another manager type.
 */
#include <gtest/gtest.h>

#include "editors/presets/YEnvelopeGraphPresetManager.h"
#include "gui/widgets/YWidgetHelpers.h"
#include "io/YFile.h"
#include "gui/window/YWindowSystem.h"
#include "platform/YCarbonWindows.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/editors/presets/YPresetWindowFixture.h"

namespace ypresettest {
namespace {

// In document order the presets a to f have the indices 0 to 5, counted across folders. Index 3 is
// therefore d, the second row of folder E inside D.
const char* kNested =
    "<r><preset name='a' value='FF0000FF'/><Directory Name='D'><preset name='b' value='00FF00FF'/>"
    "<Directory Name='E'><preset name='c' value='0000FFFF'/><preset name='d' value='000000FF'/></Directory>"
    "</Directory><Directory Name='F'><preset name='e' value='FFFFFFFF'/><preset name='f' value='01'/></Directory></r>";

TEST_F(PresetWindowTest, TheManagersPresetWinsOverTheSavedWindowState) {
    WriteFile(kNested);
    // Beyond the six presets, so the manager names no preset and the saved state can decide.
    manager.currentIndex = 99;
    // Leave F with its second row selected: the window saves its state.
    Check([](YPresetWindow& w) {
        SelectFolder(w, "F");
        w.list->Select(1, false);
    });
    Close();
    Run();
    std::string restored;
    // The step is only queued here and plays inside Run, so the captured string is still alive
    // then and is filled once Run returns.
    Check([&restored](YPresetWindow& w) { restored = Folder(w); });
    Close();
    Run();
    EXPECT_EQ("F", restored) << "without a preset of the manager the saved state decides";

    // Index 3 is d, while the saved state still names F. The window has to open on E with row 1
    // selected.
    manager.currentIndex = 3;
    std::string shown;
    Check([&shown](YPresetWindow& w) {
        shown = Folder(w) + " " + std::to_string(w.list->current) + " " + Rows(w);
        EXPECT_EQ(nullptr, w.pending);
        EXPECT_NE(-1, w.tree->GetVisibleIndex(w.tree->current)) << "the folder is scrolled into view";
    });
    Close();
    Run();
    EXPECT_EQ("E 1 0000FFFF,000000FF", shown);
}

// A saved state with values that mean nothing, or no state document at
// all: the window opens on the root, and the manager's preset still wins.
TEST_F(PresetWindowTest, AGarbledSavedStateOpensOnTheRootAndTheManagersPresetStillWins) {
    WriteFile(kNested);
    manager.currentIndex = 99;
    // This first run only produces a real state file, which is garbled below.
    Check([](YPresetWindow& w) { SelectFolder(w, "F"); });
    Close();
    Run();
    const std::string path =
        U8(YFile::JoinPath(YFile::GetUserDataPath(YFile::GetModuleName()), YString("ycolorpresets.winstate")));
    const std::string saved = ytest::ReadFile(path);
    // Makes sure that the state names the selected folder; otherwise garbling it would prove
    // nothing about restoring one.
    ASSERT_NE(std::string::npos, saved.find("id=\"F\""));
    // Every value of the state replaced by the same garbage.
    const auto garbled = [&saved](const std::string& value) {
        std::string out;
        for (size_t at = 0; at < saved.size();) {
            const size_t open = saved.find("=\"", at);
            if (open == std::string::npos) {
                out += saved.substr(at);
                break;
            }
            const size_t close = saved.find('"', open + 2);
            out += saved.substr(at, open + 2 - at) + value + "\"";
            at = close + 1;
        }
        return out;
    };
    // A word where numbers may be expected, the smallest 32-bit integer, and a text that is no
    // document.
    const std::string states[] = {garbled("x"), garbled("-2147483648"), "not a state"};
    for (const std::string& state : states) {
        SCOPED_TRACE(state.substr(0, 60));
        for (const int32 index : {99, 3}) {
            // Written anew for each run, because closing the window saves a state over it.
            ytest::WriteFile(path, state);
            manager.currentIndex = index;
            std::string shown;
            Check([&shown](YPresetWindow& w) { shown = Folder(w) + " " + std::to_string(w.list->current); });
            Close();
            EXPECT_EQ(2, Run());
            // With 99 neither the state nor the manager points anywhere, so the root and its first
            // row remain. With 3 the manager's preset decides.
            EXPECT_EQ(index == 3 ? "E 1" : "<root> 0", shown);
        }
    }
}

TEST_F(PresetWindowTest, ACompressedGreenPresetShowsGreenInItsRowAndTheColumnsFitTheWidest) {
    WriteFile("<r><preset name='g' value='00FF00FF'/><preset name='r' value='FF0000FF'/></r>");
    uint32 pixel = 0;
    int32 widest = 0;
    Check([&](YPresetWindow& w) {
        // The file was written plain, yet the open document holds the preset compressed. The row's
        // picture must therefore come from the expanded form.
        ASSERT_EQ("1", Attr(*w.document.Child(0), "compressed"));
        ASSERT_EQ(2, w.list->GetCount());
        // Measures both rows just as they are drawn, since the column is as wide as the widest
        // content plus 10.
        YWidgetHelpers::MeasuringDrawer measuring(&w);
        for (int32 i = 0; i < 2; ++i) {
            int32 width = 0;
            int32 height = 0;
            YSharedContent* content = w.list->GetItem(i)->content;
            content->data.Measure(content, *measuring.drawer, width, height);
            widest = std::max(widest, width);
            EXPECT_NE(0, content->data.textFlags & 0x10) << "single line";
        }
        EXPECT_EQ(widest + 10, w.list->columnWidth);
    });
    // Lets pending work finish, so that the window is painted before a pixel is read.
    ui.Then([this] { ui.Settle(); });
    Check([&](YPresetWindow& w) {
        // The item's rectangle is relative to the list, so windowOffset is added to get a position
        // in the window. The point lies 20 pixels into the first row, at half its height.
        const YRect row = w.list->GetItemRect(0);
        auto native = static_cast<YCarbon::WindowRef>(YControl::GetWindowSystem()->GetNativeWindow(&w));
        pixel = YCarbon::Headless::PixelAt(native, w.list->windowOffset.x + row.left + 20,
                                           w.list->windowOffset.y + (row.top + row.bottom) / 2);
    });
    Close();
    Run();
    EXPECT_GT(widest, 0);
    // Green, give or take the renderer's rounding.
    EXPECT_LE(pixel >> 24, 2u);
    // Red sits in the top byte of the pixel, green in the next and blue in the third.
    EXPECT_GE((pixel >> 16) & 0xFF, 250u);
    EXPECT_LE((pixel >> 8) & 0xFF, 2u);
}

TEST_F(PresetWindowTest, AnUnreadableExchangeDateAndANamelessFolderStillOpenTheWindow) {
    WriteFile("<r LastOnlineExchange='someday'><Directory><preset name='a' value='01'/></Directory></r>");
    // The server hangs up at once: the exchange is tried as never made
    // before, fails and is passed over.
    ytest::HttpServer server;
    manager.exchangeAddress = YString::FromText(server.Url("/exchange").c_str());
    Check([](YPresetWindow& w) {
        // The folder without a Name attribute is kept as a node with an empty name, so the preset
        // in it stays reachable.
        ASSERT_EQ(1, w.rootNode->children.count);
        EXPECT_EQ("", U8(w.rootNode->children.items[0]->name));
    });
    Close();
    EXPECT_EQ(2, Run());
    // One connection shows that the unreadable date did not keep the exchange from being tried.
    EXPECT_EQ(1, server.Connections());
}

TEST_F(PresetWindowTest, ALoadIsAnnouncedOnlyToHandlersAndTheLayoutControlIsLaidOutAlways) {
    // Counts layout passes, which shows whether a load laid the control out.
    struct Counting : YPanel {
        using YPanel::YPanel;
        void UpdateClientArea() override {
            YPanel::UpdateClientArea();
            passes++;
        }
        int passes = 0;
    };
    struct Listener : YEventTarget {
        std::vector<YObject*> senders;
        void OnLoaded(YOnNotifyParams* p) { senders.push_back(p->sender); }
    } listener;
    Counting* editor = new Counting(window, YString("editor"), true);
    Open();
    manager.layoutControl = editor;
    auto preset = Doc("<preset name='a' value='0000FFFF'/>");

    // Taken after Open, so that passes made while opening do not count as the load's.
    const int before = editor->passes;
    EXPECT_TRUE(manager.LoadPreset(*preset, nullptr));
    EXPECT_GT(editor->passes, before);
    // With no handler attached, nothing is queued, yet the layout pass above has already happened.
    EXPECT_EQ(0, manager.presetLoaded.QueuedCount());

    manager.presetLoaded.AddHandler(&listener, &Listener::OnLoaded);
    EXPECT_TRUE(manager.LoadPreset(*preset, nullptr));
    EXPECT_TRUE(listener.senders.empty()) << "the handlers run later";
    ui.Settle();
    // The sender is the managed object, not the manager, and one load gives one notice.
    EXPECT_EQ(std::vector<YObject*>{&swatch}, listener.senders);
}

TEST_F(PresetWindowTest, StoringAControlStateNamesThePresetFirst) {
    YPanel* panel = new YPanel(window, YString("panel"), true);
    panel->SetFlag(YControl::Flag::Collapsable, true);
    // Starts switched off, so the check after storing can tell whether the flag came back to its
    // old value.
    panel->SetFlag(YControl::Flag::SaveSubControlState, false);
    auto preset = Doc("<preset/>");
    // With replace true no name is asked for: no dialog answer is queued, and the preset stays
    // nameless while its state is stored.
    EXPECT_TRUE(YStoreControlStatePreset(panel, *preset, 0, window, true));
    ASSERT_NE(nullptr, preset->FindSubItem(YString("state")));
    EXPECT_FALSE(panel->HasFlag(YControl::Flag::SaveSubControlState)) << "the setting is put back";
    EXPECT_EQ("<missing>", Attr(*preset, "name"));

    auto cancelled = Doc("<preset/>");
    // Types nothing and presses Cancel. As the name comes first, the refusal leaves the preset
    // without a state as well.
    Name(nullptr, "Cancel");
    EXPECT_FALSE(YStoreControlStatePreset(panel, *cancelled, 1, window, false));
    EXPECT_EQ(nullptr, cancelled->FindSubItem(YString("state")));
    EXPECT_EQ("<missing>", Attr(*cancelled, "name"));
}

// The envelope editors' window: previews of the graph's range only, and a
// nameless Add that stays plain.
TEST_F(PresetWindowTest, AnEnvelopeAddStoresThePointsWithoutANameAndStaysPlain) {
    YEnvelopeGraph graph;
    YEnvelopeGraphPresetManager envelopes;
    envelopes.managed = &graph;
    envelopes.kind = YString("yenvelope");
    // The two presets differ only in maxx, and only the second has the graph's range of 0 to 1.
    ytest::WriteFile(U8(YPresetFilePath(YString("yenvelope"))),
                     Quoted("<r><preset name='other' minx='0' maxx='5' miny='0' maxy='1'/>"
                            "<preset name='same' minx='0' maxx='1' miny='0' maxy='1'/></r>"));
    YPresetManagerT<YEnvelopeGraph>::PresetWindow presets(envelopes, window);
    ui.Then([&presets] {
        EXPECT_EQ(1, presets.list->GetCount()) << "a preset of another range has no preview";
    });
    ui.ThenClick("yenvelopepresets_splitter_listbox_add");
    EXPECT_EQ(2, presets.ShowModal(YControl::kKeepParentWindow));
    YXmlItem disk;
    disk.LoadFile(YPresetFilePath(YString("yenvelope")));
    // The two presets of the file plus the added one: the preset hidden for its range is still
    // kept on disk.
    ASSERT_EQ(3, disk.ChildCount());
    YXmlItem& added = *disk.Child(2);
    EXPECT_EQ("<missing>", Attr(added, "name"));
    EXPECT_EQ("<missing>", Attr(added, "compressed"));
    EXPECT_EQ("1.000000000000", Attr(added, "maxx"));
    // The index counts the presets of the file, including the hidden one, so the added preset is 2
    // although the list showed just one row before it.
    EXPECT_EQ(2, envelopes.currentIndex);
}

}  // namespace
}  // namespace ypresettest
