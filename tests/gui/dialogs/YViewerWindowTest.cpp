/*
 * Opens the help viewer from a host window, by F1 or ShowHelp, and also builds a viewer directly
 * to check its caption, buttons and client control. For the first way the fixture loads the host
 * from XML, and ReadHelpAndClose queues the steps that read the viewer and press Ok. Those steps
 * run while the viewer is open, so they must be queued before the call that opens it. What they
 * read lands in the fixture's fields, and the test compares it once the viewer has closed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YViewerWindow.h"
#include "gui/markup/YSTML.h"
#include "gui/widgets/YScroller.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "tests/gui/dialogs/YDialogFixture.h"

using namespace ydialogtest;

namespace {

using ykit::Xml;

// A window built from a description: a static with help and one without.
class HelpDisplayTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        host = new YControl(nullptr, YString("host"));
        YDialogWindowHelpers::CreateDialogWindow(host, nullptr, YString("Host"));
        std::unique_ptr<YXmlItem> doc = Xml(
            "<window><top>"
            "<static id=\"volume\" text=\"Volume\" help=\"&lt;name&gt;Volume&lt;/name&gt; sets the level.\"/>"
            "<static id=\"bare\" text=\"Bare\" showhelp=\"0\"/>"
            "</top></window>");
        YControl::YXmlLoader::LoadChildren(host, *doc, false);
        host->SetFlag(YControl::Flag::HelpOnF1, true);
        host->SetFlag(YControl::Flag::AutoSaveState, false);
        host->Show();
        ui.Settle();
    }
    void TearDown() override {
        delete host;
        DialogTest::TearDown();
    }
    // The help window's content when it opens, then Ok.
    void ReadHelpAndClose() {
        // A failed ASSERT leaves only this lambda, not the test, so opened stays 0 and the count
        // check in the test reports it too.
        ui.ThenWaitForWindow("help").Then([this] {
            auto* help = dynamic_cast<YViewerWindow*>(ui.Find("help"));
            ASSERT_NE(nullptr, help);
            caption = ykit::Ascii(help->GetCaptionText());
            YSharedContent* shown = help->viewer->text->content;
            markup = shown->data.document != nullptr;
            text = ykit::Ascii(shown->data.text);
            // Both edges belong to the rectangle: left 0 and right 399 make a width of 400.
            width = help->clientRect.right - help->clientRect.left + 1;
            ++opened;
        });
        ui.ThenClick("help_okbutton");
    }

    YControl* host = nullptr;
    std::string caption, text;
    bool markup = false;
    int32 width = 0;
    int opened = 0;
};

}  // namespace

TEST_F(HelpDisplayTest, F1OverAControlShowsItsMarkupHelpInTheViewer) {
    // The control without help comes first, while no step is queued that would wait for a viewer.
    ui.Click("host_bare");
    ui.Key("F1");
    ui.Settle();
    EXPECT_FALSE(ui.IsOpen("help")) << "a control without help shows nothing on F1";

    ReadHelpAndClose();
    ui.Click("host_volume");
    ui.Key("F1");
    ui.Settle();
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ(1, opened);
    EXPECT_TRUE(markup) << "the help text is shown as a markup document";
    EXPECT_EQ("Information", caption) << "the window manager passes no title";
    EXPECT_GE(width, 400);
    EXPECT_FALSE(ui.IsOpen("help")) << "Ok closed it";
}

TEST_F(HelpDisplayTest, AskingForHelpWhereNoneIsDefinedSaysSo) {
    // Neither the host nor the control then has a help text, and mode 1 shows the fixed sentence
    // as plain text instead of a document.
    host->SetHelpText(YString());
    ReadHelpAndClose();
    windows->ShowHelp(1, host->FindControl(YString("bare")));
    EXPECT_EQ(1, opened);
    EXPECT_FALSE(markup);
    EXPECT_EQ("Sorry, no help is defined for this control.", text);

    opened = 0;
    windows->ShowHelp(0, host->FindControl(YString("bare")));
    EXPECT_EQ(0, opened) << "mode 0 shows nothing";
}

TEST_F(HelpDisplayTest, AViewerWindowTakesItsCaptionOrInformation) {
    for (const char* given : {"", "Notes"}) {
        YSharedContent* content = TextContent("Some words");
        YViewerWindow window(nullptr, YString("view"), content, YString(given), 0);
        // The test gives up its reference while the window is still in use, so the window has to
        // hold one of its own.
        YSharedContent::Release(content);
        EXPECT_EQ(std::string(*given ? given : "Information"), ykit::Ascii(window.GetCaptionText()));
        EXPECT_EQ(window.viewer, window.clientControl);
        EXPECT_EQ(1, window.viewer->controltype) << "nobackground";
        // Stops the test on null, since the minimum height below is read through this pointer.
        ASSERT_NE(nullptr, window.buttons.ok);
        EXPECT_EQ(nullptr, window.buttons.cancel);
        EXPECT_EQ(20, window.buttons.ok->minclientsizey);
    }
}
