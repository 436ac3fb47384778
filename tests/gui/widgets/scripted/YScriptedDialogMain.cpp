// A program for the script player's tests: loads a dialog from the XML file
// it is given, runs it modally with the default style, and prints the
// result and the text of its edit "name". A script named by YLIB_WS_SCRIPT
// drives it.
//
//   yscripted_dialog <dialog.xml>

#include <cstdio>
#include <string>

#include "app/YModule.h"
#include "core/YException.h"
#include "gfx/bitmap/YFont.h"
#include "gui/window/YControl.h"
#include "gui/window/YPanel.h"
#include "gui/window/YWindowAutomation.h"
#include "gui/window/YWindows.h"
#include "io/YXmlItem.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: yscripted_dialog <dialog.xml>\n");
        return 2;
    }
    try {
        YStartFontEngine();
        YWindows::CreateGlobal(nullptr, nullptr, nullptr);
        YXmlItem description;
        description.LoadFile(YWindowAutomation::FromUtf8(argv[1]));
        YWindow* dialog = new YWindow(nullptr, YString("dialog"), YString("Scripted"), 0);
        dialog->LoadFromXml(description);
        if (YControl* ok = dialog->FindControl(YString("ok")))
            ok->SetDefault();
        const int32 result = dialog->ShowModal(nullptr);
        std::string name;
        if (YControl* edit = dialog->FindControl(YString("name")))
            name = YWindowAutomation::ToUtf8(YWindowAutomation::Text(*edit));
        std::printf("result %d name %s\n", int(result), name.c_str());
        delete dialog;
        delete YGlobalWindows;
        YGlobalWindows = nullptr;
        YShutdownFontEngine();
    } catch (const YException& e) {
        std::fprintf(stderr, "yscripted_dialog: %s\n", YWindowAutomation::ToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
