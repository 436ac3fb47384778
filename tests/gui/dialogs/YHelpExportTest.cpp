/*
 * Exports a small window as an HTML page with pictures and checks both the page text and what is
 * left in the folder. SetUp builds and shows the window for each test, and the files go below the
 * test's temporary folder. One test calls YExportControlImage directly with a captured snapshot,
 * the others go through the whole export. Where the export opens a message box or a save dialog,
 * the user's steps are queued before the call, because the call does not return until the window
 * is closed.
 */
#include <gtest/gtest.h>

#include <dirent.h>

#include <regex>
#include <set>
#include <string>

#include "gfx/bitmap/YBitmap.h"
#include "gui/dialogs/YDialogWindowHelpers.h"
#include "gui/dialogs/YFileDialog.h"
#include "gui/dialogs/YHelpExport.h"
#include "gui/markup/YContentData.h"
#include "gui/style/YCaptionButton.h"
#include "gui/widgets/YStatic.h"
#include "gui/widgets/YZoomer.h"
#include "gui/window/YLayout.h"
#include "gui/window/YPanel.h"
#include "io/YFile.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/support/YTestSupport.h"

using namespace ydialogtest;

namespace {

YString Path(const std::string& relative) { return YString::FromText((ytest::TempDir() + "/" + relative).c_str()); }

// Names starting with a dot are left out, which also drops "." and "..". A folder that cannot be
// opened gives an empty set, so a missing folder looks like an empty one. The set sorts the names,
// so the order of readdir does not matter.
std::set<std::string> Listing(const std::string& relative) {
    std::set<std::string> names;
    if (DIR* d = opendir((ytest::TempDir() + "/" + relative).c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// An owner-drawn face of a fixed size.
struct Face : YContentObject {
    YContentObject* Clone() const override { return new Face(*this); }
    void Draw(YSharedContent*, YDrawer&, const YRect&) override {}
    void Measure(YSharedContent*, YDrawer&, int32& w, int32& h) override {
        // The same 12 x 10 is given by the width and height methods below, whatever size they are
        // asked for.
        w = 12;
        h = 10;
    }
    bool CanWrap(YSharedContent*) override { return false; }
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32) override { return 12; }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32, int32*) override { return 10; }
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return 12; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return 10; }
};

// The window "doc" ("Mixer"): a framed group holding a static with help,
// two zoomers, a hidden static with help and a help part of its own.
class HelpExportTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The ids matter here: picture names are built from them, from the window down, as in
        // "doc_group_level.png".
        host = new YControl(nullptr, YString("doc"));
        YDialogWindowHelpers::CreateDialogWindow(host, nullptr, YString("Mixer"));
        host->SetFlag(YControl::Flag::AutoSaveState, false);
        YLayoutTop* top = new YLayoutTop(host);
        YPanel* group = new YPanel(host, YString("group"), true);
        top->AddControl(group);
        YSharedContent* label = TextContent("Level");
        YControl* level = new YStatic(group, YString("level"), label, false);
        // The static keeps its own reference, so the one held here is given up; the caption
        // button's face is handled the same way below.
        YSharedContent::Release(label);
        // The name tag supplies the heading of the section as well as a span in its text, and the
        // P tag becomes a line break. The icon cannot stay an icon in running text and is expected
        // as the word "the".
        level->SetHelpText(YString("<name>Level</name> sets the <cred>gain</cred>.<P>More <img icon=ok> here."));
        group->SetClientControl(level);
        // Two controls of one type, to show that the type is described once.
        for (const char* id : {"zx", "zy"})
            top->AddControl(new YZoomer(host, YString(id), 1, 0.0, 1.0, 7, 0.1));
        YControl* hidden = new YStatic(host, YString("hidden"), nullptr, false);
        hidden->SetHelpText(YString("<name>Secret</name> is not shown."));
        hidden->SetFlag(YControl::Flag::Visible, false);
        YSharedContent* face = nullptr;
        YSharedContent::Create(face);
        face->data.SetObject(new Face(), true);
        face->data.SetBorders(0, 0);
        host->AppendCaptionButton(new YCaptionButton(
            YString("tip"), face, YString("<name><img icon=tip> Tips</name> shows a <img icon=x> tip."), 1));
        YSharedContent::Release(face);
        host->Show();
        ui.Settle();
    }
    void TearDown() override {
        // The window has no parent, so the fixture deletes it, and does so before the base class
        // takes down what the window was built on.
        delete host;
        DialogTest::TearDown();
    }

    YControl* host = nullptr;
};

}  // namespace

TEST_F(HelpExportTest, TheDocumentHoldsHeaderSectionsTypesAndItsPictures) {
    YFile::CreatePath(Path("site/images"));
    // A file that the export did not create, placed in its picture folder beforehand; it has to
    // survive.
    ytest::WriteFile("site/images/keep.png", "not ours");
    // The text of this file is expected right after the body tag.
    ytest::WriteFile("C:/GENDOCINTRO.txt", "<p>intro</p>\n");
    YGenerateDocumentation(host, Path("site/manual.htm"));
    const std::string page = ytest::ReadFile(ytest::TempDir() + "/site/manual.htm");

    const std::string header =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
        "<head>\n<title></title>\n<link rel=\"stylesheet\" href=\"styles.css\" type=\"text/css\" />\n</head>\n"
        "<body>\n<p>intro</p>\n";
    EXPECT_EQ(header, page.substr(0, header.size()));
    EXPECT_NE(std::string::npos, page.find("\n\n<h1>Mixer</h1>\n<img src=\"images/doc.png\" align=\"center\" />\n"))
        << "a window without a named title takes its caption";
    // The heading level follows the nesting: h1 for the window, h2 for the group, h3 for the
    // static inside it. The group has no title, so its heading is empty.
    EXPECT_NE(std::string::npos, page.find("\n\n<h2></h2>\n<img src=\"images/doc_group.png\" align=\"center\" />\n"));
    EXPECT_NE(std::string::npos, page.find("\n\n<h3>Level</h3>\n<p>\n<span class=\"name\">Level</span> sets the "
                                           "<span class=\"cred\">gain</span>.<br />More the here.\n</p>"));
    // In the heading the icon becomes a picture of the caption button, while in the text below
    // both icons turn into "the".
    EXPECT_NE(std::string::npos, page.find("\n<h3><img src=\"images/doc_tip.png\" /> Tips</h3>\n\n<p>\n"
                                           "<span class=\"name\">the Tips</span> shows a the tip.\n</p>"));
    EXPECT_EQ(std::string::npos, page.find("Secret")) << "hidden controls are left out";
    EXPECT_EQ(1u, Count(page, "<h2>Zoomer</h2>")) << "one entry per control type";
    // If the first heading were missing, find would give npos, the largest value, and the
    // comparison would fail as it should.
    EXPECT_LT(page.find("<br /><h1>Control specification</h1><br />"), page.find("<h2>Zoomer</h2>"));
    // "</body>" and the line feed are 8 characters.
    EXPECT_EQ("</body>\n", page.substr(page.size() - 8));
    EXPECT_EQ(std::string::npos, page.find("</html>"));

    // Every picture the page links is there, and nothing else was touched.
    std::set<std::string> linked;
    // The group takes everything between "images/" and the closing quote, so a picture in a
    // subfolder keeps it in its name, as in "controls/doc_zx.png".
    const std::regex src("src=\"images/([^\"]+)\"");
    for (std::sregex_iterator i(page.begin(), page.end(), src), end; i != end; ++i)
        linked.insert((*i)[1]);
    // The entry for the zoomers is illustrated by the first of the two.
    EXPECT_TRUE(linked.count("controls/doc_zx.png"));
    for (const std::string& file : linked)
        EXPECT_TRUE(YFile::Exists(Path("site/images/" + file))) << file;
    EXPECT_EQ("not ours", ytest::ReadFile(ytest::TempDir() + "/site/images/keep.png"));
    // Only the top level is listed; a temporary file left beside the page would show up here.
    EXPECT_EQ((std::set<std::string>{"images", "manual.htm"}), Listing("site"));
}

TEST_F(HelpExportTest, AControlExportedTwiceIntoOneFolderGetsANumberedName) {
    YFile::CreatePath(Path("pics"));
    YBitmap snapshot;
    // One snapshot of the whole window serves all the calls below; the control tells which part is
    // wanted.
    ASSERT_TRUE(windows->windowSystem->CaptureWindow(host, &snapshot));
    YControl* level = host->FindControl(YString("level"));
    EXPECT_EQ("doc_group_level.png", ykit::Ascii(YExportControlImage(level, snapshot, Path("pics"))));
    // The plain name is taken by now, so a number is added, counting from 0.
    EXPECT_EQ("doc_group_level0.png", ykit::Ascii(YExportControlImage(level, snapshot, Path("pics"))));
    EXPECT_EQ((std::set<std::string>{"doc_group_level.png", "doc_group_level0.png"}), Listing("pics"));
    EXPECT_EQ("", ykit::Ascii(YExportControlImage(level, YBitmap(), Path("pics")))) << "no snapshot, no picture";
}

TEST_F(HelpExportTest, AFailedExportIsReportedAndLeavesThePageAsItWas) {
    ytest::WriteFile("site/manual.htm", "old page");
    // With a plain file of that name in the way, the picture folder cannot be created and the
    // export has to fail.
    ytest::WriteFile("site/images", "a file where the pictures would go");
    std::string shown;
    // Queued first, because the error box opens inside YGenerateDocumentation and holds it until
    // the button is clicked.
    WhenBoxOpens([&](YMessageDialogWindow* box) {
        shown = Text(box->textStatic->content);
        Click(Find(box, "Button1"));
    });
    YGenerateDocumentation(host, Path("site/manual.htm"));
    EXPECT_FALSE(shown.empty()) << "the error is shown";
    // The existing page may be replaced only after everything else has succeeded.
    EXPECT_EQ("old page", ytest::ReadFile(ytest::TempDir() + "/site/manual.htm"));
    EXPECT_EQ((std::set<std::string>{"images", "manual.htm"}), Listing("site")) << "no half-written page is left";
}

TEST_F(HelpExportTest, TheFileChosenInTheSaveDialogReceivesThePage) {
    YFile::CreatePath(Path("site"));
    std::string caption;
    ui.ThenWaitForWindow("generatedocumentation").Then([&] {
        auto* dialog = dynamic_cast<YFileDialog*>(ui.Find("generatedocumentation"));
        // A failed ASSERT leaves only this lambda; the test itself goes on.
        ASSERT_NE(nullptr, dialog);
        caption = ykit::Ascii(dialog->GetCaptionText());
        EXPECT_EQ("HTM files (htm)", Text(dialog->filterButton->content));
        // The + 1 skips the leading slash of the absolute path: "/tmp/site" is passed as
        // "tmp/site".
        dialog->SetPath(YString::FromText((ytest::TempDir() + "/site").c_str() + 1), false);
        // The name has no extension, yet the file read at the end is "guide.htm".
        dialog->SetFileNameText(YString("guide"));
    });
    ui.ThenClick("generatedocumentation_ok");
    YRequestDocumentationFile(host);
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ("Generate documentation", caption);
    EXPECT_EQ("<!DOCTYPE", ytest::ReadFile(ytest::TempDir() + "/site/guide.htm").substr(0, 9))
        << "the filter's extension is added to the name";
}
