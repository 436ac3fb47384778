#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YFont.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YWindowSystem.h"
#include "io/YFile.h"
#include "platform/YFileFaults.h"
#include "setup/app/YConfigurationSetupPage.h"
#include "setup/app/YProcessingSetupPage.h"
#include "setup/app/YSetupExitStatus.h"
#include "setup/app/YSetupWindowParts.h"
#include "tests/setup/engine/YFailingProgress.h"
#include "tests/setup/app/YProgressRecorder.h"
#include "tests/setup/app/YWizardFixture.h"

// The setup window built from definitions and run modally to its end.

using namespace wizardtest;

namespace {

using Lines = std::vector<std::string>;

std::string Marker() {
    const std::string path = T("bin/marker");
    ytest::WriteFile(path, "#!/bin/sh\necho ran > '" + T("marked") + "'\n");
    chmod(path.c_str(), 0755);
    return path;
}

std::string Product() { return ytest::RootDir() + "/Applications/Product"; }

// A product with a welcome page, two configurations, a required and an
// optional component in the folder of its one directory, and closing pages.
std::string Definition(const std::string& extra = "") {
    return R"(<setup name="Product">
      <onstart><info title="Welcome">Hello</info></onstart>
      <configuration id="full" name="Full">Everything</configuration>
      <configuration id="minimal" name="Minimal" setup="0">Less</configuration>
      <files name="Program" required="1" destination="{main}"><file name="a.txt" op="create" data="alpha"/></files>
      <files name="Docs" configurations="full" destination="{main}/docs">
        <file name="guide.txt" op="create" data="guide"/></files>
      <directory id="main" name="Main" default="{programfiles}/Product"/>
      <onsuccess><execute destination=")" +
           Marker() + R"(" wait="1"/><info type="success"/></onsuccess>
      <onerror><info type="error"/></onerror>)" +
           extra + "</setup>";
}

class WindowTest : public WizardTest {
protected:
    // The pages seen, without the processing page, which may be current too
    // briefly for the loop's ticks.
    Lines Visited() const {
        Lines pages;
        for (const std::string& page : visited)
            if (page != "processing" && (pages.empty() || pages.back() != page)) pages.push_back(page);
        return pages;
    }
    // Next through the pages into the installation, then Exit on the page
    // it ends on.
    int32 InstallAndExitOn(const std::string& ending) {
        return RunModal({
            Press(&YSetupWindow::nextButton),
            WaitFor("configuration"),
            Press(&YSetupWindow::nextButton),
            WaitFor("components"),
            Press(&YSetupWindow::nextButton),
            WaitFor(ending),
            Press(&YSetupWindow::exitButton),
        });
    }
};

}  // namespace

TEST_F(WindowTest, TheWindowIsBuiltInTheOrderOfItsParts) {
    Build(Definition());
    EXPECT_EQ("Product installer", Utf8(window->captionText));
    EXPECT_EQ(0, window->captiontype);
    Lines ids;
    for (int32 i = 0; i < window->pages.count; ++i) ids.push_back(Utf8(window->pages.items[i]->id));
    EXPECT_EQ((Lines{"onstart", "configuration", "components", "directories", "processing", "onsuccess", "onabort",
                     "onerror"}),
              ids);
    EXPECT_EQ(window->pages.items[6], window->abortPage);
    EXPECT_EQ(window->pages.items[7], window->errorPage);
    EXPECT_EQ(nullptr, window->abortPage->previousPage);
    EXPECT_EQ(nullptr, window->pages.items[5]->nextPage);
    EXPECT_EQ(1, window->pages.items[5]->finalFlag);
    EXPECT_EQ(0, window->pages.items[4]->finalFlag);
    // The buttons in their order, Next with the focus.
    YControl* row = window->FindControl(YString("Buttons"));
    ASSERT_NE(nullptr, row);
    ASSERT_EQ(3, row->children.count);
    EXPECT_EQ("Prev", Utf8(row->children.items[0]->id));
    EXPECT_EQ("Next", Utf8(row->children.items[1]->id));
    EXPECT_EQ("Exit", Utf8(row->children.items[2]->id));
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(YStdFont::Large1, row->children.items[i]->font) << i;
    EXPECT_TRUE(window->nextButton->HasFocus());
    // Without a picture the header shows the title.
    auto* image = static_cast<YStatic*>(window->FindControl(YString("image")));
    ASSERT_NE(nullptr, image);
    EXPECT_EQ("Product installer", Utf8(image->content->data.text));
    EXPECT_EQ("onstart", Current());
    EXPECT_EQ(1, window->componentPageFlag);
}

TEST_F(WindowTest, WithoutPagesBeforeItTheProcessingPageInstallsFromTheConstructor) {
    Build(R"(<setup name="Product"/>)");
    EXPECT_EQ("processing", Current());
    const YString main = static_cast<YProcessingSetupPage*>(window->pages.items[0])->mainPath;
    EXPECT_EQ(ytest::RootDir() + "/Library/Application Support/Sorvanta", Utf8(main));
    // Without a success page the wizard ends when the installation is done.
    EXPECT_EQ(1, RunModal({}));
    EXPECT_TRUE(YFile::Exists(YFile::JoinPath(main, YString("setup.state"))));
}

TEST_F(WindowTest, AMissingProductNameStopsTheConstruction) {
    EXPECT_EQ("Could not find required attribute (name).",
              enginetest::MessageOf([&] { Build(R"(<setup><onstart><info>x</info></onstart></setup>)"); }));
}

TEST_F(WindowTest, TheMinimalConfigurationSkipsTheComponentsPageAndInstallsItsChoice) {
    Build(Definition());
    const int32 result = RunModal({
        WaitFor("onstart"),
        Press(&YSetupWindow::nextButton),
        WaitFor("configuration"),
        [this] {
            static_cast<YConfigurationSetupPage*>(Page("configuration"))
                ->group.members.items[1]
                ->SetStateLink(YStateLink(int8(1)));
            return true;
        },
        Press(&YSetupWindow::nextButton),
        WaitFor("onsuccess"),
        [this] { return !Visible(window->nextButton) && Visible(window->exitButton); },
        Press(&YSetupWindow::exitButton),
    });
    EXPECT_EQ(2, result);
    EXPECT_EQ((Lines{"onstart", "configuration", "onsuccess"}), Visited());
    EXPECT_EQ("minimal", Utf8(window->configurationId));
    // The preselection of "minimal" was committed although the page was not shown.
    EXPECT_EQ("0", Attribute(Root().Child(4), "enabled"));
    EXPECT_EQ("alpha", ytest::ReadFile(Product() + "/a.txt"));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/docs")));
    YXmlItem state;
    state.LoadFile(Text(Product() + "/setup.state"));
    EXPECT_EQ(Product(), Utf8(state.GetAttribute(YString("mainpath"), YString())));
    EXPECT_EQ(Product() + "/setup.app", Utf8(window->installedCopyPath));
    EXPECT_EQ("installer", ytest::ReadFile(Product() + "/setup.app/Contents/MacOS/setup.bin"));
    EXPECT_FALSE(YFile::Exists(Text(Product() + "/setup.app/Contents/Resources/setup.dat")));
    // The success page ran its program on the way in.
    EXPECT_EQ("ran\n", enginetest::Read("marked"));
}

TEST_F(WindowTest, TheProcessingPageShowsTheRunOnItsTotalBarAndStatusLine) {
    Build(Definition());
    auto* page = static_cast<YProcessingSetupPage*>(Page("processing"));
    setupwindowtest::ProgressRecorder seen(page->progressSink, page->totalProgress, page->infoText);
    EXPECT_EQ(2, RunModal({WaitFor("onstart"), Press(&YSetupWindow::nextButton), WaitFor("configuration"),
                           Press(&YSetupWindow::nextButton), WaitFor("components"), Press(&YSetupWindow::nextButton),
                           WaitFor("onsuccess"), Press(&YSetupWindow::exitButton)}));
    ASSERT_FALSE(seen.bars.empty());
    // The bytes of the run ("alpha" and "guide" at least), all written.
    EXPECT_GE(seen.bars.back().maximum, 10.0);
    EXPECT_EQ(1.0, seen.bars.back().fraction);
    EXPECT_EQ("Creating shortcuts...", seen.texts.back());
    EXPECT_EQ("guide", ytest::ReadFile(Product() + "/docs/guide.txt"));
}

// The wizard in the default look, whose controls measure their texts.
class DefaultLookTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        YStartFontEngine();
        YGlobalWindows = nullptr;
        delete windows;
        windows = new YWindows(nullptr, nullptr, nullptr);
        YGlobalWindows = windows;
    }
    void TearDown() override {
        WindowTest::TearDown();
        YShutdownFontEngine();
    }
};

TEST_F(DefaultLookTest, TheProcessingPagesLabelsLeaveTheRestOfTheLineToTheBarsAndTexts) {
    // The page is current from the constructor; shown, it is laid out before
    // the loop hears that the installation ended.
    Build(R"(<setup name="Product"/>)");
    auto* page = static_cast<YProcessingSetupPage*>(Page("processing"));
    window->Show();
    ASSERT_GT(page->sizex, 400);
    // Labels as wide as their text, the bars and texts over the rest of the
    // line: a label column that stretched took half of the page.
    for (YControl* control : {static_cast<YControl*>(page->infoText), static_cast<YControl*>(page->fileText),
                              static_cast<YControl*>(page->totalProgress), static_cast<YControl*>(page->fileProgress)}) {
        SCOPED_TRACE(Utf8(control->id));
        YControl* label = page->FindControl(control->id + YString("Label"));
        ASSERT_NE(nullptr, label);
        // Hidden or disabled with its control.
        EXPECT_EQ(label, control->companionControl);
        EXPECT_LE(label->posx + label->sizex, control->posx);
        EXPECT_LT(3 * label->sizex, control->sizex);
        EXPECT_GE(control->posx + control->sizex + 8, page->sizex);
    }
    // A path longer than its line stays on that line, whole in height: no
    // wrapped line is cut at the top or the bottom of the text's box.
    std::string path = "creating file ";
    for (int i = 0; i < 12; ++i) path += "/a folder of the product";
    YSetupShowText(page->fileText, Text(path));
    YBitmap picture;
    ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(window, &picture));
    const YControl& line = *page->fileText;
    const auto inked = [&](int32 y) {
        for (int32 x = line.windowOffset.x; x < line.windowOffset.x + line.sizex; ++x) {
            const uint8* p = picture.PixelAt(x, y);
            if (p[0] + p[1] + p[2] < 3 * 110) return true;
        }
        return false;
    };
    int32 rows = 0;
    for (int32 y = line.windowOffset.y; y < line.windowOffset.y + line.sizey; ++y) rows += inked(y) ? 1 : 0;
    EXPECT_GE(rows, 6) << "the text is drawn";
    EXPECT_FALSE(inked(line.windowOffset.y));
    EXPECT_FALSE(inked(line.windowOffset.y + line.sizey - 1));
    EXPECT_EQ(1, RunModal({}));
}

TEST_F(WindowTest, TheFullConfigurationShowsTheComponentsPage) {
    Build(Definition());
    const int32 result = RunModal({
        WaitFor("onstart"),
        Press(&YSetupWindow::nextButton),
        WaitFor("configuration"),
        Press(&YSetupWindow::nextButton),
        WaitFor("components"),
        [this] { return Enabled(window->nextButton) && Enabled(window->prevButton); },
        Press(&YSetupWindow::nextButton),
        WaitFor("onsuccess"),
        Press(&YSetupWindow::exitButton),
    });
    EXPECT_EQ(2, result);
    EXPECT_EQ((Lines{"onstart", "configuration", "components", "onsuccess"}), Visited());
    EXPECT_EQ("guide", ytest::ReadFile(Product() + "/docs/guide.txt"));
}

TEST_F(WindowTest, AFailingInstallationShowsTheErrorBoxThenTheErrorPage) {
    Build(Definition());
    YPlatform::FailFileOperation(Product() + "/docs", EACCES, YPlatform::FileOp::CreateFolder);
    const int32 result = InstallAndExitOn("onerror");
    YPlatform::ClearFileFaults();
    EXPECT_EQ(2, result);
    EXPECT_EQ((Lines{"onstart", "configuration", "components", "onerror"}), Visited());
    ASSERT_EQ(1u, feedback.Calls("error").size());
    EXPECT_NE(std::string::npos, feedback.Calls("error")[0].find("error|2|"));
    // The failed run was undone: nothing of the product is left.
    EXPECT_FALSE(YFile::Exists(Text(Product())));
    EXPECT_TRUE(window->installedCopyPath.Length() == 0);
    EXPECT_FALSE(enginetest::Exists("marked"));
}

// Whatever ends the worker (running out of memory once copying reached 100%,
// a thread the system refuses once the files are in place), and even when
// its end notification never arrives, the wizard goes on: to the error page
// after the error box, with the failed status, and the product undone; or,
// for a run that went well, to the success page.
TEST_F(WindowTest, EveryEndOfTheWorkerMovesTheWizardOnEvenWithoutItsNotification) {
    using enginetest::FailingProgress;
    const struct {
        const char* name;
        FailingProgress::Point at;
        void (*failure)();
        bool notificationLost;
        const char* error;  // the box's text; null: none, the success page
    } cases[] = {
        {"out of memory once copying reached 100%", FailingProgress::kCopied, FailingProgress::OutOfMemory, false,
         "Setup ran out of memory."},
        {"no thread once the files are in place", FailingProgress::kShortcuts, FailingProgress::NoThread, false,
         "Setup failed: Resource temporarily unavailable"},
        {"out of memory, the notification lost", FailingProgress::kCopied, FailingProgress::OutOfMemory, true,
         "Setup ran out of memory."},
        {"a good run, the notification lost", FailingProgress::kNowhere, FailingProgress::OutOfMemory, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enginetest::EmptySandboxFolder(ytest::RootDir());
        Build(Definition());
        auto* page = static_cast<YProcessingSetupPage*>(Page("processing"));
        FailingProgress progress(c.at, c.failure, &page->progressSink);
        page->worker.progress = &progress;
        if (c.notificationLost) page->worker.NotifyEvent().RemoveTarget(page);
        const std::string ending = c.error != nullptr ? "onerror" : "onsuccess";
        EXPECT_EQ(2, InstallAndExitOn(ending));
        EXPECT_EQ((Lines{"onstart", "configuration", "components", ending}), Visited());
        if (c.error != nullptr) {
            EXPECT_EQ((Lines{std::string("error|2|") + c.error}), feedback.Calls("error"));
            EXPECT_EQ(kSetupFailed, window->ExitStatus());
            EXPECT_FALSE(YFile::Exists(Text(Product())));
        } else {
            EXPECT_TRUE(feedback.Calls("error").empty());
            EXPECT_EQ(kSetupDone, window->ExitStatus());
            EXPECT_EQ("guide", ytest::ReadFile(Product() + "/docs/guide.txt"));
        }
        visited.clear();
        feedback.calls.clear();
    }
}

TEST_F(WindowTest, ExitConfirmedOnAPageLeadsToTheAbortPageOrEndsWithOneWithoutIt) {
    Build(Definition());
    feedback.answers = {true};
    const int32 result = RunModal({Press(&YSetupWindow::exitButton)});
    EXPECT_EQ(1, result);
    EXPECT_EQ(1u, feedback.Calls("ask").size());
    EXPECT_FALSE(YFile::Exists(Text(Product())));
}

TEST_F(WindowTest, OlderProductsOfTheFamilyAreOfferedForUninstallingFirst) {
    const std::string family = ytest::RootDir() + "/Applications/Sorvanta";
    // Found under its name, and under its name without "Sorvanta ".
    for (const std::string& folder : {family + "/Old One", family + "/Two"}) {
        ytest::WriteFile(folder + "/setup.state", "<setup/>");
        ytest::WriteFile(folder + "/setup.app/Contents/MacOS/setup.bin",
                         "#!/bin/sh\necho \"$0 $*\" >> '" + T("uninstalled") + "'\n");
        chmod((folder + "/setup.app/Contents/MacOS/setup.bin").c_str(), 0755);
    }
    // "Execute" with the folder macros, naming a bundle: its program runs.
    const std::string classic = ytest::RootDir() + "/Applications/Classic/setup.app/Contents/MacOS/setup.bin";
    ytest::WriteFile(classic, "#!/bin/sh\necho \"$0 $*\" >> '" + T("uninstalled") + "'\n");
    chmod(classic.c_str(), 0755);
    feedback.answers = {true};
    Build(R"(<setup name="Product"><uninstall>Old One</uninstall><uninstall>Sorvanta Two</uninstall>
        <uninstall Execute="$T/missing">Gone</uninstall><uninstall>Absent</uninstall>
        <uninstall Execute="{programfiles}/Classic/setup.app">Classic</uninstall>
        <uninstall Execute="{programfiles}/Missing/setup.app">Missing</uninstall>
        <onstart><info>x</info></onstart></setup>)");
    EXPECT_EQ((Lines{"ask|0|0|Setup needs to uninstall following software from your computer.\n\nOld One\nSorvanta "
                     "Two\nClassic\n\nDo you want to proceed?"}),
              feedback.Calls("ask"));
    EXPECT_EQ(family + "/Old One/setup.app/Contents/MacOS/setup.bin uninstall\n" + family +
                  "/Two/setup.app/Contents/MacOS/setup.bin uninstall\n" + classic + " uninstall\n",
              enginetest::Read("uninstalled"));
    EXPECT_EQ("onstart", Current());
}

TEST_F(WindowTest, AnsweringNoRunsNoUninstallerAndStillOpensTheWizard) {
    const std::string program = T("bin/old");
    ytest::WriteFile(program, "#!/bin/sh\necho x > '" + T("uninstalled") + "'\n");
    chmod(program.c_str(), 0755);
    feedback.answers = {false};
    Build(R"(<setup name="Product"><uninstall Execute="$T/bin/old">Old</uninstall>
        <onstart><info>x</info></onstart></setup>)");
    EXPECT_EQ(1u, feedback.Calls("ask").size());
    EXPECT_FALSE(enginetest::Exists("uninstalled"));
    EXPECT_EQ("onstart", Current());
}
