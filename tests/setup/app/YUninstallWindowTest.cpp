#include "setup/app/YUninstallWindow.h"
#include "tests/setup/app/YProgressRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "crypto/YHashStream.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/widgets/YProgressBar.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YWindowAutomation.h"
#include "io/YFile.h"
#include "platform/YFileFaults.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/gui/dialogs/YDialogFixture.h"
#include "tests/setup/app/YSetupWindowText.h"
#include "tests/setup/engine/YFailingProgress.h"
#include "tests/setup/engine/YInstallationFixture.h"
#include "tests/support/YTestHttpServer.h"

namespace {

using enginetest::Installation;
using ytest::Text;
using ytest::Utf8;

const std::string kMain = "/Applications/Product";

std::string Main(const std::string& name) { return ytest::RootDir() + kMain + "/" + name; }
bool Exists(const std::string& path) { return YFile::Exists(ytest::Text(path)) || YFile::IsDirectory(ytest::Text(path)); }

// The definition of an installed product whose notes go to noteHost.
std::string Definition(const std::string& noteHost) {
    std::string note = noteHost.empty() ? std::string() : " noteaddress=\"" + noteHost + "\"";
    return "<setup name=\"Product\"" + note + R"(>
  <files enabled="1" destination="{programfiles}/Product/Files">
    <file name="a.txt" op="create" data="alpha"/>
    <dir name="sub" op="create"><file name="b.txt" op="create" data="beta"/></dir>
  </files>
  <shortcut name="Uninstall" preset="uninstall"/>
</setup>)";
}

// %XX and '+' of a form value.
std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// The posted form's fields in order, each "name=value" decoded.
std::vector<std::string> FormFields(const std::string& request) {
    std::vector<std::string> fields;
    const size_t at = request.find("\r\n\r\n") != std::string::npos ? request.find("\r\n\r\n") + 4
                                                                      : request.find("\n\n") + 2;
    std::string body = request.substr(at);
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string field = body.substr(start, end - start);
        const size_t eq = field.find('=');
        fields.push_back(field.substr(0, eq) + "=" + Decode(field.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

std::string Hash(const std::string& text) { return Utf8(YMD5TextHex(ytest::Text(text))); }

class YUninstallWindowTest : public ydialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        previous = YFile::GetCurrentDirectory();
    }
    void TearDown() override {
        window.reset();
        YFile::SetCurrentDirectory(previous);
        DialogTest::TearDown();
    }

    // Installs the product and opens the window from its main folder.
    void Install(const std::string& noteHost) {
        {
            Installation install(Definition(noteHost));
            install.window.Run();
            ASSERT_EQ("", install.errorSeen);
        }
        ASSERT_TRUE(Exists(Main("setup.state")));
        YFile::SetCurrentDirectory(ytest::Text(ytest::RootDir() + kMain));
        window.reset(new YUninstallWindow(nullptr));
    }
    std::string NoteHost() const { return "127.0.0.1:" + std::to_string(server.Port()); }

    // Answers the next box and remembers its text.
    void AnswerBox() {
        WhenBoxOpens([this](YMessageDialogWindow* box) {
            boxes.push_back(setupwindowtest::ShownText(*box->textStatic));
            Click(box->buttons[0]);
        });
    }

    YString previous;
    ytest::HttpServer server;
    std::unique_ptr<YUninstallWindow> window;
    std::vector<std::string> boxes;
};

TEST_F(YUninstallWindowTest, OneReasonSendsTheNoteThenRemovesTheProduct) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    EXPECT_EQ("Preparing...", Utf8(YWindowAutomation::Text(*window->infoText)));
    setupwindowtest::ProgressRecorder seen(window->progressSink, window->progressBar, window->infoText);
    Then([this] { Click(window->reasonBoxes[4]); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));

    ASSERT_EQ(1u, server.Requests().size());
    const std::string request = server.Requests()[0];
    EXPECT_EQ(0u, request.find("POST /submitnoteprog.php HTTP/1.0"));
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int32 check = static_cast<int32>((utc.tm_year + 1900) * 518634);
    const std::string subject = "UNINSTALLATION - Product";
    EXPECT_EQ(FormFields(request),
              (std::vector<std::string>{"email=",
                                        "text=It does not work... <i>(please specify what it does)</i>\n\n\n",
                                        "subject=" + subject, "hash=" + Hash(std::to_string(check) + subject)}));

    EXPECT_EQ((std::vector<std::string>{"Uninstallation has been completed."}), boxes);
    EXPECT_EQ("Done.", Utf8(YWindowAutomation::Text(*window->infoText)));
    EXPECT_EQ(1.0, window->progressBar->GetPosition());
    // During the run the bar counted the recorded items, each shown as it
    // began, forward only up to the last one.
    ASSERT_FALSE(seen.bars.empty());
    const double items = seen.bars.back().maximum;
    EXPECT_GT(items, 1.0);
    for (size_t i = 1; i < seen.bars.size(); ++i)
        if (seen.bars[i].maximum == seen.bars[i - 1].maximum) {
          EXPECT_GE(seen.bars[i].fraction, seen.bars[i - 1].fraction);
        }
    EXPECT_EQ((items - 1) / items, seen.bars.back().fraction);
    EXPECT_EQ("Done.", seen.texts.back());
    EXPECT_FALSE(window->okButton->HasFlag(YControl::Flag::Enabled));
    EXPECT_FALSE(window->cancelButton->HasFlag(YControl::Flag::Enabled));
    for (const char* gone : {"Files/a.txt", "Files/sub/b.txt", "Files", "setup.state", "setup.app", ""})
        EXPECT_FALSE(Exists(Main(gone))) << gone;
}

// The timer finds the finished worker before the queue has delivered the
// run's last progress: the bar ends full all the same, under the run's last
// text, and nothing delivered after the end pulls it back.
TEST_F(YUninstallWindowTest, TheEndIsShownWholeWhenTheTimerFindsItBeforeTheQueue) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    setupwindowtest::TimerBeforeQueue hold(*window->okButton, window->worker, *window);
    Then([this] { Click(window->reasonBoxes[4]); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    windows->ProcessEvents();
    EXPECT_EQ((std::vector<std::string>{"Uninstallation has been completed."}), boxes);
    EXPECT_EQ(1.0, window->progressBar->GetPosition());
    EXPECT_EQ("Done.", Utf8(YWindowAutomation::Text(*window->infoText)));
    EXPECT_FALSE(Exists(Main("")));
}

TEST_F(YUninstallWindowTest, TheCheckNumberIsTheYearTimes518634In32Bits) {
    EXPECT_EQ("1050233850", Utf8(YUninstallWindow::CheckNumber(2025)));
    // 4141 * 518634 exceeds 2^31: the product wraps as the server's does.
    EXPECT_EQ("-2147303902", Utf8(YUninstallWindow::CheckNumber(4141)));
}

TEST_F(YUninstallWindowTest, WithoutReasonOrCommentItAsksAndNothingIsSentOrRemoved) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    Then([this] { window->detailsEdit->SetText(YString(" \t\n \n")); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    Then([this] {
        // Still usable: Escape does nothing, Cancel ends it.
        YCarbon::Headless::PostKey(YCarbon::kEventRawKeyDown, 53, 27, 0);
        YCarbon::Headless::PostKey(YCarbon::kEventRawKeyUp, 53, 27, 0);
    });
    Then([this] {
        EXPECT_TRUE(window->HasFlag(YControl::Flag::WindowOpen));
        EXPECT_TRUE(window->okButton->HasFlag(YControl::Flag::Enabled));
        Click(window->cancelButton);
    });
    EXPECT_EQ(2, window->ShowModal(nullptr));
    EXPECT_EQ((std::vector<std::string>{"Please specify why are you uninstalling the software."}), boxes);
    EXPECT_EQ(0, server.Connections());
    EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_TRUE(Exists(Main("setup.state")));
}

TEST_F(YUninstallWindowTest, ACommentAloneIsSentAfterTwoLineFeeds) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    Then([this] { window->detailsEdit->SetText(YString("  too many windows \n")); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("text=\n\ntoo many windows", FormFields(server.Requests()[0])[1]);
}

// A file of the person's in a folder of the product's stays and is named in
// the closing note; the product goes and the run ends as it should.
TEST_F(YUninstallWindowTest, AUserFileLeftInAFolderIsNamedAndTheProductGoes) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    ytest::WriteFile(Main("Files/sub/notes.txt"), "mine");
    Then([this] { Click(window->reasonBoxes[0]); });
    Then([this] { Click(window->reasonBoxes[2]); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Uninstallation has been completed.\n\nWhat is yours, or what the product keeps on purpose, was left "
              "where it was:\n" + Main("Files/sub/notes.txt"),
              boxes[0]);
    EXPECT_EQ(kSetupDone, window->ExitStatus());
    EXPECT_EQ("mine", ytest::ReadFile(Main("Files/sub/notes.txt")));
    EXPECT_FALSE(Exists(Main("Files/a.txt")));
    EXPECT_FALSE(Exists(Main("setup.state")));
    EXPECT_FALSE(Exists(Main("setup.app")));
    EXPECT_EQ("text=I like it, I will install it again.\nIt is too slow.\n\n\n", FormFields(server.Requests()[0])[1]);
}

// A file of the product's it may not delete: the box says which is left
// and how to finish, the run ends as failed, and the state stays. Beside
// the folder that could not go it names the person's file in it, which
// stays, so that following the box does not lose it.
TEST_F(YUninstallWindowTest, AFileThatCannotGoIsNamedAndTheRunFails) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    ytest::WriteFile(Main("Files/mine.txt"), "mine");
    YPlatform::FailFileOperation(Main("Files/a.txt"), EROFS, YPlatform::FileOp::Rename);
    Then([this] { Click(window->reasonBoxes[1]); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    YPlatform::ClearFileFaults();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].find("Uninstallation has not finished. These items of the product could not be deleted:\n" +
                                Main("Files/a.txt") + "\n" + Main("Files") +
                                "\n    it holds what is yours, which stays: " + Main("Files/mine.txt") + "\n\n"))
        << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("then run the uninstaller again")) << boxes[0];
    EXPECT_NE(std::string::npos, boxes[0].find("What is yours in a folder named above stays where it is: delete only "
                                               "the product's items in that folder, or move what is yours out of it "
                                               "first."))
        << boxes[0];
    EXPECT_EQ(kSetupFailed, window->ExitStatus());
    EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_EQ("mine", ytest::ReadFile(Main("Files/mine.txt")));
    EXPECT_TRUE(Exists(Main("setup.state")));
}

// A person adds to their product's state (and its backup) a folder of the
// administrator's product and that product's file, with its digest and
// size. The administrator's uninstallation for the person works with the
// person's rights: the other product's entries stay, and its box names them
// as what the product did not install, never as the person's or the
// product's, and says to remove their lines from the state, not to delete
// them.
TEST_F(YUninstallWindowTest, WhatAPersonsStateNamesOfAnotherProductIsNamedAsSuch) {
    if (geteuid() != 0) GTEST_SKIP() << "needs the administrator and a real second user";
    const uid_t person = 65534;
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    {
        Installation other(Definition(NoteHost()));
        other.window.Run();
        ASSERT_EQ("", other.errorSeen);
    }
    // The person's home, and their product in it.
    ASSERT_EQ(0, chmod(ytest::TempDir().c_str(), 0755));
    ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), person, person));
    const std::string mine = ytest::HomeDir() + "/Applications/Mine";
    ASSERT_EQ(0, setenv("PKEXEC_UID", std::to_string(person).c_str(), 1));
    {
        Installation install("<setup name=\"Mine\" noteaddress=\"" + NoteHost() +
                             "\"><files enabled=\"1\" destination=\"{product}/Files\"><file name=\"m.txt\" "
                             "op=\"create\" data=\"mine\"/></files></setup>");
        install.macros.AddPathMacro(YString("product"), ytest::Text(mine));
        install.thread.mainFolder = ytest::Text(mine);
        install.window.Run();
        EXPECT_EQ("", install.errorSeen);
    }
    const std::string added = "<item path=\"" + Main("Files") + "\" type=\"dir\"/><item path=\"" +
                              Main("Files/a.txt") + "\" size=\"5\" md5=\"2c1743a391305fbf367df8e4f069f9f9\"/>";
    EXPECT_EQ("", ytest::RunAsUser(person, person, [&] { return enginetest::AddToRecords(mine, added); }));
    YFile::SetCurrentDirectory(ytest::Text(mine));
    window.reset(new YUninstallWindow(nullptr));
    Then([this] { Click(window->reasonBoxes[1]); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    unsetenv("PKEXEC_UID");
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Uninstallation has not finished.\n\nThe product's state names these items, which the product did "
              "not install: they are not the product's, and they stay where they are:\n" +
                  Main("Files/a.txt") + "\n" + Main("Files") +
                  "\n\nDo not delete them. To finish, remove the lines that name them from the state \"" + mine +
                  "/setup.state\" (and from \"" + mine +
                  "/setup.state.backup\" beside it), then run the uninstaller again as setup.app in the product's "
                  "folder; or leave them, and the uninstallation stays unfinished.",
              boxes[0]);
    EXPECT_EQ(kSetupFailed, window->ExitStatus());
    EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_EQ("beta", ytest::ReadFile(Main("Files/sub/b.txt")));
    EXPECT_FALSE(Exists(mine + "/Files/m.txt"));
    EXPECT_TRUE(Exists(mine + "/setup.state"));
    ASSERT_EQ(0, chown(ytest::HomeDir().c_str(), 0, 0));
}

// The unfinished box names only the road that is there: the uninstaller's
// shortcut while a link that starts it stays, setup.app in the product's
// folder while the installed copy does, else the product's installer.
TEST(YUninstallWindowTextTest, TheUnfinishedBoxNamesOnlyTheRoadThatIsThere) {
    const struct {
        const char* name;
        bool copy, shortcut;
        const char* road;
    } cases[] = {
        {"copy and shortcut", true, true,
         "then run the uninstaller again, through its shortcut or as setup.app in the product's folder: it removes "
         "the rest. Until then the product cannot be updated or installed again."},
        {"copy alone", true, false,
         "then run the uninstaller again as setup.app in the product's folder: it removes the rest. Until then the "
         "product cannot be updated or installed again."},
        {"neither", false, false,
         "then install the product into that folder again with its installer, which finishes the uninstallation "
         "first (its installed copy is gone)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YUninstallThread run;
        run.leftItems.Add(YString("/p/Examples/hello.txt"));
        run.copyStays = c.copy;
        run.shortcutStays = c.shortcut;
        const std::string text = Utf8(YUninstallWindow::UnfinishedText(run));
        EXPECT_EQ("Uninstallation has not finished. These items of the product could not be deleted:\n"
                  "/p/Examples/hello.txt\n\nTo finish, move away or delete what it left of the product (or make "
                  "its folder writable again), " + std::string(c.road),
                  text);
    }
}

TEST_F(YUninstallWindowTest, ANoteThatFailsStillUninstallsWithoutTellingTheUser) {
    struct Case {
        const char* name;
        std::string reply;  // empty: nobody listens
    };
    for (const Case& c : {Case{"refused", ""}, Case{"text", "HTTP/1.0 200 OK\r\n\r\nGo away"},
                          Case{"error", "HTTP/1.0 500 Oops\r\n\r\n"}}) {
        SCOPED_TRACE(c.name);
        ytest::HttpServer endpoint;
        std::string host = "127.0.0.1:" + std::to_string(endpoint.Port());
        if (c.reply.empty()) {
            // A port nobody listens on: the server's, once it has gone.
            ytest::HttpServer gone;
            host = "127.0.0.1:" + std::to_string(gone.Port());
        } else {
            endpoint.AddReply(c.reply);
        }
        boxes.clear();
        Install(host);
        Then([this] { Click(window->reasonBoxes[1]); });
        Then([this] { Click(window->okButton); });
        AnswerBox();
        EXPECT_EQ(1, window->ShowModal(nullptr));
        EXPECT_EQ((std::vector<std::string>{"Uninstallation has been completed."}), boxes);
        EXPECT_FALSE(Exists(Main("setup.state")));
        window.reset();
    }
}

TEST_F(YUninstallWindowTest, AStateWithoutAdminRightsIsAnErrorAndNothingIsRemoved) {
    server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
    Install(NoteHost());
    window->stateDocument->RemoveAttribute(YString("adminrights"));
    Then([this] { Click(window->reasonBoxes[3]); });
    Then([this] { Click(window->okButton); });
    AnswerBox();
    EXPECT_EQ(1, window->ShowModal(nullptr));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Could not find required attribute (adminrights).", boxes[0]);
    EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_TRUE(Exists(Main("setup.state")));
    EXPECT_TRUE(Exists(Main("setup.app")));
}

// Whatever ends the worker (running out of memory halfway, an exception of
// no standard class, a worker thread the system will not start), and even
// when its end notification never arrives, the window shows the failure and
// ends with the failed status, and the product is as it was.
TEST_F(YUninstallWindowTest, EveryEndOfTheWorkerIsShownEvenWithoutItsNotification) {
    using enginetest::FailingProgress;
    const struct {
        const char* name;
        void (*failure)();  // null: the worker thread cannot start
        bool notificationLost;
        const char* error;
    } cases[] = {
        {"out of memory halfway", FailingProgress::OutOfMemory, false, "Setup ran out of memory."},
        {"out of memory, the notification lost", FailingProgress::OutOfMemory, true, "Setup ran out of memory."},
        {"no exception class", FailingProgress::NoExceptionClass, false, "Setup failed for an unknown reason."},
        {"no worker thread", nullptr, false, "Could not create thread."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        enginetest::EmptySandboxFolder(ytest::RootDir());
        enginetest::EmptySandboxFolder(ytest::HomeDir());
        server.AddReply("HTTP/1.0 200 OK\r\n\r\n");
        Install(NoteHost());
        const enginetest::Snapshot before = enginetest::Sandbox();
        YUninstallWindow* shown = window.get();
        FailingProgress progress(FailingProgress::kUnderway, [shown, &c] {
            if (c.notificationLost) shown->worker.NotifyEvent().RemoveTarget(shown);
            if (c.failure != nullptr) c.failure();
        }, &window->progressSink);
        window->worker.progress = &progress;
        Then([this] { Click(window->reasonBoxes[2]); });
        Then([this, &c] {
            if (c.failure != nullptr) return Click(window->okButton);
            enginetest::WithoutThreads([this] { window->OnUninstall(nullptr); });
        });
        AnswerBox();
        EXPECT_EQ(1, window->ShowModal(nullptr));
        EXPECT_EQ((std::vector<std::string>{c.error}), boxes);
        EXPECT_EQ(kSetupFailed, window->ExitStatus());
        EXPECT_TRUE(before == enginetest::Sandbox());
        window.reset();
    }
}

TEST_F(YUninstallWindowTest, CancelEndsWithTwoAndTouchesNothing) {
    Install(NoteHost());
    // Both buttons in the large font; being the default keeps Uninstall's.
    EXPECT_TRUE(window->okButton->HasFlag(YControl::Flag::DefaultButton));
    EXPECT_EQ(YStdFont::Large1, window->okButton->font);
    EXPECT_EQ(YStdFont::Large1, window->cancelButton->font);
    Then([this] { Click(window->cancelButton); });
    EXPECT_EQ(2, window->ShowModal(nullptr));
    EXPECT_EQ(0, server.Connections());
    EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_TRUE(Exists(Main("setup.state")));
}

// The note is sent while the window answers: Cancel, while the note's
// server has not answered, leaves at once however long the note may take,
// and nothing of the product is removed.
TEST_F(YUninstallWindowTest, CancelWhileTheNoteIsSentLeavesAtOnceAndRemovesNothing) {
    ytest::HttpReply silent;
    silent.stall = true;
    server.AddReply(silent);
    Install(NoteHost());
    window->noteDeadline = 3600000;
    Then([this] { Click(window->reasonBoxes[4]); });
    Then([this] { Click(window->okButton); });
    Then([this] {
        // The note has reached its server, which keeps it unanswered.
        for (int i = 0; i < 6000 && server.Requests().empty(); ++i) usleep(10000);
        ASSERT_EQ(1u, server.Requests().size());
        EXPECT_FALSE(window->okButton->HasFlag(YControl::Flag::Enabled));
        EXPECT_EQ("Sending your note...", Utf8(YWindowAutomation::Text(*window->infoText)));
        Click(window->cancelButton);
    });
    EXPECT_EQ(2, window->ShowModal(nullptr));
    EXPECT_EQ(kSetupLeft, window->ExitStatus());
    window.reset();
    EXPECT_EQ("alpha", ytest::ReadFile(Main("Files/a.txt")));
    EXPECT_TRUE(Exists(Main("setup.state")));
    EXPECT_TRUE(Exists(Main("setup.app")));
}

TEST_F(YUninstallWindowTest, AStateWithoutNameOrMainPathIsRefusedBeforeTheWindowShows) {
    YFile::SetCurrentDirectory(ytest::Text(ytest::TempDir()));
    for (const char* state : {"<setup mainpath=\"/x\"/>", "<setup name=\"P\"/>", "not xml <"}) {
        SCOPED_TRACE(state);
        ytest::WriteFile(ytest::TempDir() + "/setup.state", state);
        EXPECT_THROW(YUninstallWindow(nullptr), YException);
    }
    ytest::WriteFile(ytest::TempDir() + "/setup.state", "<setup name=\"P\" mainpath=\"/x\"/>");
    YUninstallWindow plain(nullptr);
    EXPECT_EQ("http://feedback.invalid/submitnoteprog.php", Utf8(plain.NoteAddress()));
}

}  // namespace
