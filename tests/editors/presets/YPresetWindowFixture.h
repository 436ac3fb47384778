#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/YColor.h"
#include "core/YException.h"
#include "editors/presets/YPresetManager.h"
#include "editors/presets/YPresetNaming.h"
#include "editors/presets/YPresetPreview.h"
#include "gui/lists/YListBox.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindows.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUiWindowTest.h"

namespace ypresettest {

// The test editor: one colour, shown as a swatch. With named set its Add
// asks for a name, as the step sequencer does.
struct Swatch : YObject {
    YColor color{0, 0, 0, 255};
    bool named = false;
    bool failSave = false;
    int loads = 0;
};

inline bool YLoadPresetInto(Swatch& swatch, YXmlItem& preset, YObject*) {
    swatch.color = YColor::ParseHex(preset.GetAttribute(YString("value"), YString()));
    swatch.loads++;
    return true;
}

inline bool YMakePresetPreview(Swatch&, YXmlItem& preset, YSharedContent*& holder, YDrawer& style) {
    return YColorPresetPreview(preset, holder, style);
}

inline bool YSavePresetFrom(Swatch& swatch, YXmlItem& preset, int32 index, YControl* parent, bool replace) {
    if (swatch.failSave) {
        preset.SetAttribute(YString("value"), YString("half"));
        throw YException(YString(), YString("Could not acquire mutex."), 0);
    }
    if (swatch.named && !YNameNewPreset(preset, index, parent, replace))
        return false;
    preset.SetAttribute(YString("value"), YColor::ToText(swatch.color));
    return true;
}

typedef YPresetManagerT<Swatch> SwatchManager;

// The preset window of a swatch editor over the test's window; its ids
// begin with "ycolorpresets".
class PresetWindowTest : public ytest::UiWindowTest {
public:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        manager.managed = &swatch;
        manager.kind = YString("ycolor");
    }

    std::string FilePath() { return U8(YPresetFilePath(YString("ycolor"))); }
    void WriteFile(const std::string& xml) { ytest::WriteFile(FilePath(), Quoted(xml)); }
    // The file as it is on disk.
    std::unique_ptr<YXmlItem> OnDisk() {
        std::unique_ptr<YXmlItem> root(new YXmlItem);
        root->LoadFile(YPresetFilePath(YString("ycolor")));
        return root;
    }

    // Builds the window and runs it modally while the queued steps play;
    // the window is gone when it returns. The steps reach it as open.
    int32 Run(const std::function<void()>& last = nullptr) {
        SwatchManager::PresetWindow presets(manager, window);
        open = &presets;
        if (last)
            ui.Then(last);
        const int32 result = presets.ShowModal(YControl::kKeepParentWindow);
        open = nullptr;
        return result;
    }
    // Queues a click on a control of the window (its id below the window).
    PresetWindowTest& Click(const std::string& id) {
        ui.ThenClick("ycolorpresets_" + id);
        return *this;
    }
    // Queues the answer of a message box: its first or second button.
    PresetWindowTest& Answer(int button, std::string* text = nullptr) {
        ui.ThenWaitForWindow("messagebox");
        if (text)
            ui.Then([this, text] { *text = ui.Text("messagebox_Info"); });
        ui.ThenClick("messagebox_Button" + std::to_string(button));
        return *this;
    }
    // Queues typing a name into the name dialog and pressing its button.
    PresetWindowTest& Name(const char* typed, const char* button = "Ok", std::string* proposed = nullptr) {
        ui.ThenWaitForWindow("edittext");
        ui.Then([this, typed, proposed] {
            YEdit& edit = static_cast<YEdit&>(ui.Get("edittext_Editor"));
            if (proposed)
                *proposed = U8(edit.GetText());
            if (typed)
                edit.SetText(YString(typed));
        });
        ui.ThenClick(std::string("edittext_") + button);
        return *this;
    }
    // Queues closing the window with its Close button.
    void Close() { Click("closebutton"); }
    // Queues a check of the open window.
    PresetWindowTest& Check(std::function<void(YPresetWindow&)> check) {
        ui.Then([this, check] { check(*open); });
        return *this;
    }

    // What the list shows: the "value" of each row's preset in its plain form.
    static std::string Rows(YPresetWindow& w) {
        std::string out;
        for (int32 i = 0; i < w.list->GetCount(); ++i) {
            YXmlItem* preset = w.RowElement(i);
            std::unique_ptr<YXmlItem> plain = YExpandPreset(*preset);
            out += (i ? "," : "") + Attr(plain ? *plain : *preset, "value");
        }
        return out;
    }
    // Which of the nine buttons are enabled, in table order as 0 and 1.
    static std::string Enabled(YPresetWindow& w) {
        const char* ids[] = {"add", "rename", "delete", "export", "import"};
        std::string out;
        for (const char* id : ids)
            out += w.tree->FindControl(YString(id))->HasFlag(YControl::Flag::Enabled) ? '1' : '0';
        out += ' ';
        const char* listIds[] = {"load", "add", "replace", "delete"};
        for (const char* id : listIds)
            out += w.list->FindControl(YString(id))->HasFlag(YControl::Flag::Enabled) ? '1' : '0';
        return out;
    }
    static std::string Folder(YPresetWindow& w) {
        return w.tree->current == nullptr ? "<none>" : (w.tree->current == w.rootNode ? "<root>" : U8(w.tree->current->name));
    }
    // Selects the folder of that name (depth first) as a click in the tree would.
    static void SelectFolder(YPresetWindow& w, const char* name) {
        std::function<YPresetTreeNode*(YPresetTreeNode*)> find = [&](YPresetTreeNode* node) -> YPresetTreeNode* {
            if (U8(node->name) == name && node != w.rootNode)
                return node;
            for (int32 i = 0; i < node->children.count; ++i)
                if (YPresetTreeNode* hit = find(node->children.items[i]))
                    return hit;
            return nullptr;
        };
        w.tree->Select(find(w.rootNode), false);
        w.Redraw();
    }

    Swatch swatch;
    SwatchManager manager;
    YPresetWindow* open = nullptr;
};

}  // namespace ypresettest
