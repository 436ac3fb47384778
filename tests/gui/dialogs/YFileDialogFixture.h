#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/dialogs/YFileSelector.h"
#include "gui/lists/YDirectoryTreeControl.h"
#include "gui/lists/YFileListBox.h"
#include "gui/lists/YMenu.h"
#include "io/YFile.h"
#include "platform/YCarbonAutomation.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/support/YTestSupport.h"

namespace ydialogtest {

// A file-type list that owns its entries.
struct FileTypes {
    FileTypes& Add(const char* description, const char* extensions) {
        owned.push_back(std::make_unique<YFileType>(YString(description), YString(extensions)));
        list.Add(owned.back().get());
        return *this;
    }
    std::vector<std::unique_ptr<YFileType>> owned;
    YFileTypeFilterList list;
};

// The sandbox folder "Data": notes.txt, song.png, photo.png, sub/inner.png,
// sub/dir/deep.png and the empty folder "empty".
class FileTreeTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* file : {"notes.txt", "song.png", "photo.png", "sub/inner.png", "sub/dir/deep.png"})
            ytest::WriteFile(std::string("Data/") + file, "x");
        YFile::CreatePath(Root() + YString("/empty"));
    }
    static YString Root() { return YString::FromText((ytest::TempDir() + "/Data").c_str()); }
    static std::string Rooted(const std::string& relative) { return ytest::TempDir() + "/Data/" + relative; }

    // The names of the list's rows in order, "|"-joined; the current one
    // starred.
    static std::string Rows(YFileListBox* list) {
        std::string rows;
        for (int32 i = 0; i < list->GetCount(); ++i) {
            rows += (i == 0 ? "" : "|") + ykit::Ascii(list->GetItem(i)->displayText);
            if (i == list->current)
                rows += "*";
        }
        return rows;
    }
    static std::string Folder(YFileSelector* selector) { return ykit::Ascii(selector->GetCurrentRelativeFolder()); }

    // A press and release in the middle of a rectangle of the control (own
    // coordinates), delivered by the running loop; clicks 2 makes it a
    // double click.
    static void ClickIn(YControl* control, const YRect& rect, uint32_t clicks = 1) {
        const YRect bounds = YControl::GetWindowSystem()->GetWindowBounds(control->ownerWindow);
        const double x = bounds.left + control->windowOffset.x + (rect.left + rect.right) / 2;
        const double y = bounds.top + control->windowOffset.y + (rect.top + rect.bottom) / 2;
        YCarbon::SynthesizeMouse(YCarbon::kEventMouseDown, x, y, YCarbon::kEventMouseButtonPrimary, clicks);
        YCarbon::SynthesizeMouse(YCarbon::kEventMouseUp, x, y);
    }
    static void ClickRow(YFileListBox* list, int32 index, uint32_t clicks = 1) {
        ClickIn(list, list->GetItemRect(index), clicks);
    }
    // Clicks row index of the popup menu that is open now.
    static void ClickMenuRow(int32 index) {
        auto* menu = dynamic_cast<YMenu*>(YControl::GetWindowSystem()->GetActiveWindow());
        ASSERT_NE(nullptr, menu) << "no menu is open";
        ClickIn(menu, menu->GetItemRect(index));
    }
};

}  // namespace ydialogtest
