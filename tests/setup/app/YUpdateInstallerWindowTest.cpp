#include "setup/app/YUpdateInstallerWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YBitmap.h"
#include "gui/widgets/YButton.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YLayoutSwitch.h"
#include "gui/window/YWindowSystem.h"
#include "tests/setup/app/YProgressRecorder.h"
#include "io/YFile.h"
#include "crypto/YSHA256.h"
#include "platform/YClock.h"
#include "setup/app/YSetupDialogFeedback.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/setup/app/YSetupWindowText.h"
#include "tests/setup/engine/YEngineFixture.h"
#include "tests/setup/engine/YFailingProgress.h"
#include "tests/support/YMakerKey.h"
#include "tests/support/YTestHttpServer.h"
#include "tests/support/YUiWindowTest.h"

namespace {

using enginetest::Read;
using enginetest::T;
using setupwindowtest::ShownText;

const std::string kInstalled = "2024-01-10 12:00:00.0";

std::string Ok(const std::string& body) {
    return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The server's replies of bytes and of their maker's signature.
void Serve(ytest::HttpServer& server, const std::string& bytes) {
    server.AddReply(Ok(bytes));
    server.AddReply(Ok(ytest::Signature(bytes)));
}

// An update package writing one file of that name.
std::string PackageFor(const std::string& file) {
    enginetest::BuildLibrary(R"(<setup><files><file name=")" + file + R"(" op="create" data=")" + file +
                                 R"("/></files></setup>)",
                             0, "package.build");
    return Read("package.build");
}

// An entry of the index bound to the package's bytes (their exact size and
// SHA-256 digest), as its maker's index writer binds it: only such an entry
// is installed.
std::string BoundItem(const std::string& name, const std::string& time, const std::string& package,
                      const std::string& extra = "") {
    return "<update name=\"" + name + "\" time=\"" + time + "\" size=\"" + std::to_string(package.size()) +
           "\" filename=\"" + name + "\" sha256=\"" +
           ytest::Utf8(YSHA256::HexText(YSHA256::Digest(package.data(), package.size()))) + "\" " + extra + "/>";
}

// An entry; size 0 binds it to the package of PackageFor(name), another
// size is for the lists alone.
std::string Item(const std::string& name, const std::string& time, int64 size, const std::string& extra = "") {
    if (size == 0) return BoundItem(name, time, PackageFor(name), extra);
    return "<update name=\"" + name + "\" time=\"" + time + "\" size=\"" + std::to_string(size) + "\" filename=\"" +
           name + "\" " + extra + "/>";
}

// The index's root as the maker signs it: for the product of the state,
// valid around the clock the tests pin.
const std::string kRoot =
    "<index product=\"Product\" signed=\"2026-05-01 00:00:00.0\" expires=\"2026-07-01 00:00:00.0\">";
double PinnedNow() { return 802008000.0; }  // 2026-06-01 12:00:00 UTC

const std::string kThree = kRoot + Item("One", "2025-01-01 00:00:00.0", 2048) +
                           Item("Two", "2025-02-01 00:00:00.0", 20480) +
                           Item("Pack", "2020-01-01 00:00:00.0", 10485760, "package=\"1\"") + "</index>";

class YUpdateInstallerWindowTest : public ydialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        YPlatform::SetAbsoluteTimeSource(&PinnedNow);
        previous = YFile::GetCurrentDirectory();
        YFile::CreatePath(ytest::Text(T("product/main")));
        // The system's /run below the root holds the lock of the product,
        // which lies outside the root and home folders.
        YFile::CreatePath(ytest::Text(ytest::RootDir() + "/run"));
        ytest::WriteFile(T("product/setup.state"),
                         enginetest::WithTemp("<setup name=\"Product\" mainpath=\"$T/product\" time=\"" + kInstalled +
                                              "\" updateaddress=\"127.0.0.1/p\" updatekey=\"" +
                                              ytest::MakerKeyText() + "\" adminrights=\"0\">"
                                              "<files enabled=\"1\" currentpath=\"$T/product/main\"/></setup>"));
        YFile::SetCurrentDirectory(ytest::Text(T("product")));
    }
    void TearDown() override {
        window.reset();
        YFile::SetCurrentDirectory(previous);
        YPlatform::SetAbsoluteTimeSource(nullptr);
        DialogTest::TearDown();
    }

    // Opens the update manager over the index the server gives first and
    // searches in the window's own loop, which ends with the search; true
    // when something is offered.
    bool Open(const std::string& index) { return Open(index, server); }
    bool Open(const std::string& index, ytest::HttpServer& from) {
        Make(from);
        Serve(from, index);
        window->keepAfterSearch = false;
        window->StartSearch();
        window->ShowModal(nullptr);
        window->ThrowSearchFailure();
        return window->offered;
    }
    void Make(ytest::HttpServer& from) {
        window.reset(new YUpdateInstallerWindow(feedback, nullptr));
        feedback.SetWindow(window.get());
        window->serverPort = from.Port();
    }
    std::string Summary() { return ShownText(*window->summaryText); }
    void AnswerBox(bool yes = true) {
        WhenBoxOpens([this, yes](YMessageDialogWindow* box) {
            boxes.push_back(ShownText(*box->textStatic));
            Click(box->buttons[yes || box->buttonCount < 2 ? 0 : 1]);
        });
    }
    std::string StateAttribute(const char* name) {
        YXmlItem saved;
        saved.LoadFile(ytest::Text(T("product/setup.state")));
        return ytest::Utf8(saved.GetAttribute(YString(name), YString("(none)")));
    }
    int PackageRecords() {
        YXmlItem saved;
        saved.LoadFile(ytest::Text(T("product/setup.state")));
        int n = 0;
        for (int32 i = 0; i < saved.ChildCount(); ++i)
            n += YXmlItem::CompareNames(saved.Child(i)->Name(), YString("package")) == 0;
        return n;
    }

    YString previous;
    ytest::HttpServer server;
    YSetupDialogFeedback feedback;
    std::unique_ptr<YUpdateInstallerWindow> window;
    std::vector<std::string> boxes;
};

TEST_F(YUpdateInstallerWindowTest, TheSummaryCountsUpdatesAndTickedPackagesAndTicksSurviveARefresh) {
    ASSERT_TRUE(Open(kThree));
    EXPECT_EQ("Number of updates: 2|Size: 22kB|Number of packages: 0 of 1|Size: 0B|To download: 22kB|", Summary());
    EXPECT_EQ(2, window->itemCount);
    EXPECT_EQ(2, window->updatesList->GetCount());
    ASSERT_EQ(1, window->packagesList->GetCount());
    EXPECT_EQ(YListItemFlags::NewItem, window->packagesList->GetItem(0)->flags);

    window->packagesList->SetCheck(0, 1, true);
    Then([this] { window->EndModal(5); });
    EXPECT_EQ(5, window->ShowModal(nullptr));
    EXPECT_EQ("Number of updates: 2|Size: 22kB|Number of packages: 1 of 1|Size: 10MB|To download: 10MB|", Summary());
    EXPECT_EQ(3, window->itemCount);

    // A refresh rebuilds the rows and keeps the tick.
    window->packagesList->UpdateLayout();
    window->UpdateSummary();
    EXPECT_TRUE(window->IsPackageMarked(0));
    EXPECT_EQ("Number of updates: 2|Size: 22kB|Number of packages: 1 of 1|Size: 10MB|To download: 10MB|", Summary());
}

TEST_F(YUpdateInstallerWindowTest, ARowShowsSizeDateNameAndTheDescriptionInOneParagraph) {
    YXmlItem item;
    enginetest::Parse(item, "<update name=\"Fix\" size=\"20480\" time=\"2009-03-05 14:07:09.0\"/>");
    item.SetText(YString("Line one\nline two"));
    EXPECT_EQ("<tr><td valign=center width=140><center>20kB<center><i>5.3.2009 14:07:09</i></td><td><justify><b>Fix"
              "</b></justify>Line oneline two</td></tr>",
              ytest::Utf8(YUpdateInstallerWindow::RowMarkup(item)));
    YXmlItem bad;
    enginetest::Parse(bad, "<update name=\"Fix\" time=\"2009-03-05 14:07:09.0\"/>");
    EXPECT_EQ("The index of updates gives no size in bytes of Fix (\"size\": decimal digits, at most 18), so it "
              "cannot be shown. Nothing is installed.",
              enginetest::MessageOf([&] { YUpdateInstallerWindow::RowMarkup(bad); }));
}

TEST_F(YUpdateInstallerWindowTest, InstallsTheUpdatesThenTheTickedPackageInOrder) {
    const std::string index = kRoot + Item("One", "2025-01-01 00:00:00.0", 0) +
                              Item("Two", "2025-02-01 00:00:00.0", 0, "showinfo=\"Two is in\"") +
                              Item("Pack", "2020-01-01 00:00:00.0", 0, "package=\"1\"") +
                              Item("Other", "2020-02-01 00:00:00.0", 100, "package=\"1\"") + "</index>";
    ASSERT_TRUE(Open(index));
    for (const char* file : {"One", "Two", "Pack"}) Serve(server, PackageFor(file));
    window->packagesList->SetCheck(0, 1, false);
    window->UpdateSummary();
    setupwindowtest::ProgressRecorder seen(window->progressSink, window->fileProgress, window->processingText);
    setupwindowtest::ProgressRecorder items(window->progressSink, window->totalProgress, window->fileInfoText);
    Then([this] { Click(window->installButton); });
    AnswerBox();  // "showinfo", from the waiting thread
    AnswerBox();  // the end
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Two is in|", "Updates has been successfuly installed."}), boxes);
    // The total bar counts the three items, through the sink: the third
    // began after two, and the end fills it.
    ASSERT_FALSE(items.bars.empty());
    EXPECT_EQ(3.0, items.bars.back().maximum);
    EXPECT_NEAR(2.0 / 3.0, items.bars.back().fraction, 1e-9);
    EXPECT_NEAR(1.0, window->totalProgress->GetPosition(), 1e-9);
    // The last package's bytes ("Pack") filled the file bar during the run.
    ASSERT_FALSE(seen.bars.empty());
    EXPECT_EQ(4.0, seen.bars.back().maximum);
    EXPECT_EQ(1.0, seen.bars.back().fraction);
    EXPECT_EQ("Installing Pack...|", seen.texts.back());
    for (const char* file : {"One", "Two", "Pack"}) EXPECT_EQ(file, Read(std::string("product/main/") + file));
    EXPECT_FALSE(enginetest::Exists("product/main/Other"));
    EXPECT_EQ("2025-02-01 00:00:00.0", StateAttribute("time"));
    EXPECT_EQ(1, PackageRecords());
    EXPECT_FALSE(window->installButton->HasFlag(YControl::Flag::Enabled));
    EXPECT_TRUE(window->exitButton->HasFlag(YControl::Flag::Enabled));
    EXPECT_EQ("Installing Pack...|", ShownText(*window->processingText));
}

TEST_F(YUpdateInstallerWindowTest, ExitDuringTheSecondItemFinishesItAndStopsBeforeTheThird) {
    const std::string index = kRoot + Item("One", "2025-01-01 00:00:00.0", 0) +
                              Item("Two", "2025-02-01 00:00:00.0", 0, "showinfo=\"Two is in\"") +
                              Item("Three", "2025-03-01 00:00:00.0", 0) + "</index>";
    ASSERT_TRUE(Open(index));
    for (const char* file : {"One", "Two", "Three"}) Serve(server, PackageFor(file));
    // While the thread waits on the second item's box, the user asks to
    // exit: the question (Yes), the notice, then that box is answered.
    bool asked = false;
    YMessageDialogWindow* last = nullptr;
    std::string lastText;
    std::function<void()> respond = [&] {
        Then([&] {
            auto* box = dynamic_cast<YMessageDialogWindow*>(OpenDialog());
            const std::string text = box != nullptr ? ShownText(*box->textStatic) : "";
            if (box != nullptr && (box != last || text != lastText)) {
                if (text == "Two is in|" && !asked) {
                    asked = true;
                    respond();
                    window->OnClose(nullptr);
                    return;
                }
                boxes.push_back(text);
                last = box;
                lastText = text;
                Click(box->buttons[0]);
            }
            if (text != "Updates has been successfuly installed.") respond();
        });
    };
    Then([this] { Click(window->installButton); });
    respond();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Are you sure you want to terminate the installation?",
                                        "Program will terminate as soon as current update is installed.",
                                        "Two is in|", "Updates has been successfuly installed."}),
              boxes);
    EXPECT_EQ("Two", Read("product/main/Two"));
    EXPECT_FALSE(enginetest::Exists("product/main/Three"));
    EXPECT_EQ("2025-02-01 00:00:00.0", StateAttribute("time"));
    EXPECT_EQ(6, server.Connections());  // the index and two packages, each with its signature
}

// The timer finds the finished processing before the queue has delivered
// its last progress: the total bar ends full all the same, under the last
// item's text, and nothing delivered after the end pulls it back.
TEST_F(YUpdateInstallerWindowTest, TheEndIsShownWholeWhenTheTimerFindsItBeforeTheQueue) {
    ASSERT_TRUE(Open(kRoot + Item("One", "2025-01-01 00:00:00.0", 0) + Item("Two", "2025-02-01 00:00:00.0", 0) +
                     "</index>"));
    for (const char* file : {"One", "Two"}) Serve(server, PackageFor(file));
    setupwindowtest::TimerBeforeQueue hold(*window->installButton, window->processingThread, *window);
    Then([this] { Click(window->installButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    windows->ProcessEvents();
    EXPECT_EQ((std::vector<std::string>{"Updates has been successfuly installed."}), boxes);
    EXPECT_NEAR(1.0, window->totalProgress->GetPosition(), 1e-9);
    EXPECT_EQ("Installing Two...|", ShownText(*window->processingText));
    EXPECT_EQ("Two", Read("product/main/Two"));
}

TEST_F(YUpdateInstallerWindowTest, AnItemAskingForAnExitEndsTheRunWithoutSuccess) {
    const std::string index = kRoot + Item("One", "2025-01-01 00:00:00.0", 0, "restart=\"1\"") +
                              Item("Two", "2025-02-01 00:00:00.0", 0) + "</index>";
    ASSERT_TRUE(Open(index));
    Serve(server, PackageFor("One"));
    Then([this] { Click(window->installButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_EQ((std::vector<std::string>{
                  "The update requires the installer to exit. Please run the update installer again later."}),
              boxes);
    EXPECT_FALSE(enginetest::Exists("product/main/Two"));
}

TEST_F(YUpdateInstallerWindowTest, TheItemsInformationComesBeforeTheExitMessageBothWhileTheThreadWaits) {
    ASSERT_TRUE(Open(kRoot + Item("One", "2025-01-01 00:00:00.0", 0, "restart=\"1\" showinfo=\"<b>Read me</b>\"") +
                     "</index>"));
    Serve(server, PackageFor("One"));
    Then([this] { Click(window->installButton); });
    AnswerBox();
    AnswerBox();
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    // The one item asked for is installed: the run succeeded.
    EXPECT_EQ((std::vector<std::string>{
                  "Read me|", "The update requires the installer to exit. Please run the update installer again later.",
                  "Updates has been successfuly installed."}),
              boxes);
    EXPECT_EQ("One", Read("product/main/One"));
}

TEST_F(YUpdateInstallerWindowTest, ASingleUpdateIsDescribedAndInstalledFromItsStreamWithoutAnExit) {
    YXmlItem update;
    enginetest::Parse(update, "<update name=\"Local\" time=\"2025-05-01 00:00:00.0\">What it fixes</update>");
    const std::string bytes = PackageFor("Local");
    YMemoryStream stream;
    stream.Write(bytes.data(), int32(bytes.size()));
    window.reset(new YUpdateInstallerWindow(feedback, &update));
    feedback.SetWindow(window.get());
    window->localPackageStream = &stream;
    EXPECT_EQ("Install", ShownText(*window->installButton));
    // Both buttons in the large font; being the default keeps Install's.
    EXPECT_TRUE(window->installButton->HasFlag(YControl::Flag::DefaultButton));
    EXPECT_EQ(YStdFont::Large1, window->installButton->font);
    EXPECT_EQ(YStdFont::Large1, window->exitButton->font);
    EXPECT_EQ("You are going to install an update with following information:||Local||What it fixes|",
              ShownText(*window->FindControl(YString("info"))));
    Then([this] { Click(window->installButton); });
    Then([this] { EXPECT_FALSE(window->exitButton->HasFlag(YControl::Flag::Enabled)); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Updates has been successfuly installed."}), boxes);
    EXPECT_EQ("Local", Read("product/main/Local"));
    EXPECT_EQ("2025-05-01 00:00:00.0", StateAttribute("time"));
}

TEST_F(YUpdateInstallerWindowTest, ATruncatedPackageIsReportedAndChangesNothing) {
    const std::string package = PackageFor("One");
    const std::string half = package.substr(0, package.size() / 2);
    // Bound and signed as it is, so that the reader meets it.
    ASSERT_TRUE(Open(kRoot + BoundItem("One", "2025-01-01 00:00:00.0", half) + "</index>"));
    Serve(server, half);
    const std::string before = Read("product/setup.state");
    Then([this] { Click(window->installButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_EQ((std::vector<std::string>{"The update has not been downloaded correctly. Please try again."}), boxes);
    EXPECT_EQ(before, Read("product/setup.state"));
    EXPECT_FALSE(enginetest::Exists("product/main/One"));
}

// Whatever ends the processing (running out of memory once the files are
// written, a processing thread the system will not start), and even when
// its end notification never arrives, the window shows the failure and
// ends with the failed status; the update is undone and the next one not
// fetched.
TEST_F(YUpdateInstallerWindowTest, EveryEndOfTheProcessingIsShownEvenWithoutItsNotification) {
    using enginetest::FailingProgress;
    const struct {
        const char* name;
        bool noThread;
        bool notificationLost;
        const char* error;
    } cases[] = {
        {"out of memory once every file is written", false, false, "Setup ran out of memory."},
        {"out of memory, the notification lost", false, true, "Setup ran out of memory."},
        {"no processing thread", true, false, "Could not create thread."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ytest::HttpServer updates;
        ASSERT_TRUE(Open(kRoot + Item("One", "2025-01-01 00:00:00.0", 0) +
                             Item("Two", "2025-02-01 00:00:00.0", 0) + "</index>",
                         updates));
        for (const char* file : {"One", "Two"}) Serve(updates, PackageFor(file));
        const std::string before = Read("product/setup.state");
        YUpdateInstallerWindow* shown = window.get();
        FailingProgress progress(FailingProgress::kCopied, [shown, &c] {
            if (c.notificationLost) shown->processingThread.NotifyEvent().RemoveTarget(shown);
            FailingProgress::OutOfMemory();
        }, &window->progressSink);
        window->progress = &progress;
        Then([this, &c] {
            if (!c.noThread) return Click(window->installButton);
            enginetest::WithoutThreads([this] { window->OnInstall(nullptr); });
        });
        AnswerBox();
        EXPECT_EQ(1, window->ShowModal(nullptr));
        EXPECT_EQ((std::vector<std::string>{c.error}), boxes);
        EXPECT_EQ(kSetupFailed, window->ExitStatus());
        EXPECT_EQ(before, Read("product/setup.state"));
        EXPECT_FALSE(enginetest::Exists("product/main/One"));
        // The index, and the first package, each with its signature.
        EXPECT_EQ(c.noThread ? 2 : 4, updates.Connections());
        window.reset();
    }
}

TEST_F(YUpdateInstallerWindowTest, NothingOfferedIsSaidOverTheSearchingWindowAndEndsIt) {
    // The box comes from the search's thread, while the window's loop runs.
    AnswerBox();
    EXPECT_FALSE(Open(kRoot + Item("Old", "2023-01-01 00:00:00.0", 1) + "</index>"));
    EXPECT_EQ((std::vector<std::string>{"No updates or packages are available at the moment."}), boxes);
    EXPECT_EQ(kSetupDone, window->ExitStatus());
}

// While a server trickles its answer for as long as the request may last,
// the window answers the person: Exit, with Yes to its question, ends the
// search, or cuts off the download in hand, at once. Nothing is installed
// and the run says the person left.
TEST_F(YUpdateInstallerWindowTest, ExitEndsASearchOrDownloadAtOnceWhileTheServerTrickles) {
    ytest::HttpReply trickle;
    // No length announced, and slow enough that the package's signed size
    // is not reached before the request's deadline.
    trickle.bytes = "HTTP/1.0 200 OK\r\n\r\n<";
    trickle.tail = " ";
    trickle.tailRepeats = ~uint64_t(0);
    trickle.tailDelay = 1000;
    const struct {
        const char* name;
        bool search;
        std::vector<std::string> boxes;
    } cases[] = {
        {"the search", true, {"Are you sure you want to close the application?"}},
        {"a download", false,
         {"Are you sure you want to terminate the installation?",
          "The download of the update in hand has been stopped, and nothing of it is installed. Program will "
          "terminate."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ytest::HttpServer slow;
        if (c.search) {
            Make(slow);
        } else {
            ASSERT_TRUE(Open(kRoot + Item("One", "2025-01-01 00:00:00.0", 0) + "</index>", slow));
        }
        slow.AddReply(trickle);
        const size_t asked = slow.Requests().size() + 1;
        // Long enough that only the person's exit can end it first.
        window->requestDeadline = 60000;
        const uint64_t start = YPlatform::MonotonicMilliseconds();
        if (c.search)
            window->StartSearch();
        else
            Then([this] { Click(window->installButton); });
        // Once the server is trickling.
        std::function<void()> exitWhenAsked = [&] {
            Then([&] {
                if (slow.Requests().size() < asked) return exitWhenAsked();
                Click(window->exitButton);
            });
        };
        exitWhenAsked();
        for (size_t i = 0; i < c.boxes.size(); ++i) AnswerBox();
        EXPECT_EQ(1, window->ShowModal(nullptr));
        EXPECT_EQ(c.boxes, boxes);
        EXPECT_LT(YPlatform::MonotonicMilliseconds() - start, 30000u);
        EXPECT_EQ("(none)", enginetest::MessageOf([&] { window->ThrowSearchFailure(); }));
        EXPECT_EQ("", ytest::Utf8(window->errorText));
        EXPECT_EQ(kSetupLeft, window->ExitStatus());
        EXPECT_FALSE(enginetest::Exists("product/main/One"));
        EXPECT_EQ(kInstalled, StateAttribute("time"));
        window.reset();
    }
}

TEST_F(YUpdateInstallerWindowTest, ExitBeforeInstallingAsksAndNoKeepsTheWindow) {
    ASSERT_TRUE(Open(kThree));
    Then([this] { Click(window->exitButton); });
    AnswerBox(false);
    Then([this] {
        EXPECT_TRUE(window->HasFlag(YControl::Flag::WindowOpen));
        Click(window->exitButton);
    });
    AnswerBox(true);
    EXPECT_EQ(1, window->ShowModal(nullptr));
    EXPECT_EQ(2u, boxes.size());
    EXPECT_EQ("Are you sure you want to close the application?", boxes[0]);
    EXPECT_EQ(2, server.Connections());  // the index and its signature
}

// In the look setup.bin draws with, the spacer between the two lists takes
// the 8 by 8 it is given, and nothing of it shows over the window.
class UpdateWindowLookTest : public ytest::UiWindowTest {};

TEST_F(UpdateWindowLookTest, TheSpacerBetweenTheListsIsEightPixelsOfBackground) {
    const YString previous = YFile::GetCurrentDirectory();
    YFile::CreatePath(ytest::Text(T("look")));
    ytest::WriteFile(T("look/setup.state"),
                     enginetest::WithTemp("<setup name=\"Product\" mainpath=\"$T/look\" time=\"" + kInstalled +
                                          "\" updateaddress=\"127.0.0.1/p\" adminrights=\"0\"/>"));
    YFile::SetCurrentDirectory(ytest::Text(T("look")));
    YSetupDialogFeedback feedback;
    {
        YUpdateInstallerWindow updates(feedback, nullptr);
        updates.Show();
        ui.Settle();
        const YControl& spacer = ui.Get("updateinstaller_settings_spacer");
        const YControl& list = ui.Get("updateinstaller_settings_UpdatesListBox");
        const YControl& label = ui.Get("updateinstaller_settings_packageslabel");
        const YControl& above = ui.Get("updateinstaller_settings_updateslabel");
        EXPECT_EQ(8, spacer.DisplayedWidth());
        EXPECT_EQ(8, spacer.DisplayedHeight());
        // Between the lists: the spacer and the column's gap on each side,
        // the gap that lies between the first label and its list.
        const int32 gap = list.windowOffset.y - (above.windowOffset.y + above.DisplayedHeight());
        EXPECT_EQ(list.windowOffset.y + list.DisplayedHeight() + gap, spacer.windowOffset.y);
        EXPECT_EQ(spacer.windowOffset.y + 8 + gap, label.windowOffset.y);

        YBitmap picture;
        ASSERT_TRUE(YControl::GetWindowSystem()->CaptureWindow(&updates, &picture));
        // From the spacer's left edge to well past it, the row shows the
        // window's background only.
        const int32 y = spacer.windowOffset.y + 4;
        const uint8* background = picture.PixelAt(list.windowOffset.x + list.DisplayedWidth() / 2, y);
        int32 drawn = 0;
        for (int32 x = spacer.windowOffset.x; x < spacer.windowOffset.x + 100; ++x) {
            const uint8* p = picture.PixelAt(x, y);
            drawn += p[0] != background[0] || p[1] != background[1] || p[2] != background[2] ? 1 : 0;
        }
        EXPECT_EQ(0, drawn);
    }
    YFile::SetCurrentDirectory(previous);
}

}  // namespace
