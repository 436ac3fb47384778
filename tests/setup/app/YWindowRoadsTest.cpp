// Every road a person takes through the update window and the uninstall
// window of the installed sample, each on this build's own setup.bin in a
// sandbox, headless, driven by a script the test writes: the sample is
// installed once through the wizard, kept aside, and put back before each
// road; after the road the sandbox's tree (modes and links too), the
// installed "setup.state", the exit status and what reached the loopback
// servers are compared with what the road should leave. A picture of every
// page goes to the test's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crypto/YMD5Stream.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupExitStatus.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"

namespace {

namespace fs = std::filesystem;

using commandrun::Outcome;

const std::string kUpdates = std::string(YSAMPLE_BUILD_DIR) + "/server/updates/";
const std::string kUpdatePayload = std::string(YSAMPLE_DEFINITION_DIR) + "/../updates/payload/";
const char kProduct[] = "root/Applications/Sample Product";

// The sample's offers as its index has them; a road's server offers some.
const std::map<std::string, std::string> kOffers = {
    {"1.1", R"(<update filename="sample-1.1.dat" name="Sample Product 1.1" showinfo="&lt;b&gt;Sample Product 1.1&lt;/b&gt; is installed." size="2048" time="2026-03-01 12:00:00.000">A new read-me and settings.</update>)"},
    {"1.2", R"(<update execute="run-sample.sh" filename="sample-1.2.dat" name="Sample Product 1.2" restart="1" size="20480" time="2026-04-01 12:00:00.000">A new read-me and a new example.</update>)"},
    {"sounds", R"(<update filename="sample-sounds.dat" name="Sample Sounds" package="1" size="10485760" time="2026-05-01 12:00:00.000">Generated sounds for Sample Product.</update>)"},
    // The two updates as plain items, without a note or a restart, for the
    // roads that leave while they are processed.
    {"1.1 plain", R"(<update filename="sample-1.1.dat" name="Sample Product 1.1" size="2048" time="2026-03-01 12:00:00.000">A new read-me and settings.</update>)"},
    {"1.2 plain", R"(<update filename="sample-1.2.dat" name="Sample Product 1.2" size="20480" time="2026-04-01 12:00:00.000">A new read-me and a new example.</update>)"},
};

// The update server; the package of one update can be held back until a
// file appears (a picture the script saves), so that a road can act while
// that update is being processed.
class HeldUpdateServer : public ytest::UpdateServer {
public:
    HeldUpdateServer() : UpdateServer(0, 3600000) {}
    void Hold(const std::string& updateName, const std::string& untilFile) {
        std::lock_guard<std::mutex> lock(holdMutex_);
        held_ = updateName;
        gate_ = untilFile;
    }

protected:
    void Serve(const ytest::LoopbackRequest& request, int index, Connection& connection) override {
        std::string held, gate;
        {
            std::lock_guard<std::mutex> lock(holdMutex_);
            held = held_;
            gate = gate_;
        }
        if (!held.empty() && request.Field("updatename") == held)
            // However long the script takes to get there; the test's end
            // stops the server and so ends the hold.
            while (!fs::exists(gate) && Running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        UpdateServer::Serve(request, index, connection);
    }

private:
    std::mutex holdMutex_;
    std::string held_, gate_;
};

// Every path below the sandbox with its kind, mode and link target; the
// style repository's folder that a window program's start makes, and the
// folders above it, left out.
std::vector<std::string> Tree(const std::string& sandbox) {
    const std::string repository = "/Library/Application Support/Sorvanta/ystylerepository";
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
        const std::string path = fs::relative(entry.path(), sandbox).string();
        bool repositoryPath = false;
        for (const std::string top : {"root", "home"})
            repositoryPath = repositoryPath || (top + repository).compare(0, path.size(), path) == 0;
        // The system's /run of the sandbox, made for the installer's lock.
        if (repositoryPath || path == "root/run") continue;
        struct stat st;
        lstat(entry.path().c_str(), &st);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 07777));
        std::string line = path + (S_ISDIR(st.st_mode) ? "/ " : " ") + mode;
        if (S_ISLNK(st.st_mode)) line += " -> " + fs::read_symlink(entry.path()).string();
        paths.push_back(line);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string Md5Of(const std::string& bytes) {
    YMD5Stream md5(0);
    md5.Write(bytes.data(), int32(bytes.size()));
    md5.Finish();
    return ytest::Utf8(YMD5StreamHex(md5));
}

std::string Attribute(const YXmlItem& item, const char* name) { return commandrun::Attr(item, name, ""); }

// The installed "setup.state" against the sandbox: every item of its install
// record is there as recorded (size and MD5, link target, folder), the last
// whole state beside it holds the same text, and everything in the
// product's folder but these two is recorded.
// Returns what does not match; fills the state's release time and the
// names of its packages.
std::vector<std::string> StateMismatches(const std::string& sandbox, std::string& time,
                                         std::vector<std::string>& packages) {
    std::vector<std::string> wrong;
    const std::string product = sandbox + "/" + kProduct;
    YXmlItem state;
    state.LoadFile(ytest::Text(product + "/setup.state"));
    time = Attribute(state, "time");
    std::vector<std::string> recorded;
    for (int32 i = 0; i < state.ChildCount(); ++i) {
        YXmlItem& child = *state.Child(i);
        if (YXmlItem::CompareNames(child.Name(), YString("package")) == 0) packages.push_back(Attribute(child, "name"));
        if (YXmlItem::CompareNames(child.Name(), YString("installrecord")) != 0) continue;
        for (int32 k = 0; k < child.ChildCount(); ++k) {
            const YXmlItem& item = *child.Child(k);
            const std::string path = Attribute(item, "path");
            const std::string type = Attribute(item, "type");
            recorded.push_back(path);
            std::error_code error;
            if (type == "dir") {
                if (!fs::is_directory(fs::symlink_status(path, error))) wrong.push_back("no folder " + path);
            } else if (type == "link") {
                if (!fs::is_symlink(fs::symlink_status(path, error)) || fs::read_symlink(path, error).string() != Attribute(item, "target"))
                    wrong.push_back("no link " + path);
            } else {
                const std::string bytes = ytest::ReadFile(path);
                if (!fs::is_regular_file(fs::symlink_status(path, error)) || std::to_string(bytes.size()) != Attribute(item, "size") ||
                    Md5Of(bytes) != Attribute(item, "md5"))
                    wrong.push_back("not as recorded: " + path);
            }
        }
    }
    const std::string backup = product + "/setup.state.backup";
    if (!fs::is_regular_file(fs::symlink_status(backup)) ||
        ytest::ReadFile(backup) != ytest::ReadFile(product + "/setup.state"))
        wrong.push_back("not the state's text: " + backup);
    for (const auto& entry : fs::recursive_directory_iterator(product)) {
        const std::string path = entry.path().string();
        if (path != product + "/setup.state" && path != backup &&
            std::find(recorded.begin(), recorded.end(), path) == recorded.end())
            wrong.push_back("not recorded: " + path);
    }
    return wrong;
}

// What an installed update or package adds to the product's folder and
// which files it brings (file below the product: the update's payload file).
struct Change {
    std::vector<std::string> added;
    std::map<std::string, std::string> files;
};

const std::map<std::string, Change> kChanges = {
    {"1.1", {{"history/ 755", "history/1.1.bin 644"}, {{"readme.txt", "1.1/readme.txt"}, {"settings.xml", "1.1/settings.xml"}}}},
    {"1.2",
     {{"history/ 755", "history/1.2.bin 644", "Examples/more.txt 644"},
      {{"readme.txt", "1.2/readme.txt"}, {"Examples/hello.txt", "1.2/hello.txt"}, {"Examples/more.txt", "1.2/more.txt"}}}},
    {"sounds", {{"sounds/ 755", "sounds/sounds.bin 644"}, {}}},
};

const char* const kReasons[] = {"I like it, I will install it again.",
                                "It is too complicated for me.",
                                "It is too slow.",
                                "I just don't like it.",
                                "It does not work... <i>(please specify what it does)</i>",
                                "I use another software... <i>(please specify)</i>",
                                "Something else... <i>(please specify)</i>"};

struct Road {
    const char* name;
    bool uninstall;               // the uninstall window; else the update window
    std::vector<std::string> offered;  // update: what the server offers
    std::string held;             // update: the package held back ...
    std::string gate;             // ... until this picture is saved
    std::string steps;            // the script once the window is open; $P is the pictures' folder
    int status;                   // setup.bin's exit status
    std::vector<std::string> installed;  // update: what the product has afterwards, in order
    bool removed = false;         // uninstall: the product is gone
    std::string note{};           // uninstall: the feedback note's text; none when not removed
};

// The steps after a box has opened: its picture, then Return.
std::string Box(const std::string& picture) {
    return "wait-window messagebox\nwait 300\nscreenshot $P/" + picture + "\nkey Return\nwait 500\n";
}

std::string Reason(int i) {
    return "click uninstaller_option" + std::to_string(i) + "\nwait 200\nscreenshot $P/2-reason.png\n"
           "click uninstaller_okbutton\n" + Box("3-done.png");
}

class YWindowRoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox = ytest::TempDir() + "/sandbox";
        fs::create_directories(sandbox + "/root");
        fs::create_directories(sandbox + "/home");
        // A bundle of this build's setup.bin with the sample's definition
        // pointing at this test's servers.
        program = commandrun::ServedBundle(ytest::TempDir() + "/bundle",
                                           "127.0.0.1:" + std::to_string(updates.Port()) + "/sampleupdate",
                                           "127.0.0.1:" + std::to_string(notes.Port()));
        // The sample maker's server: what it serves comes signed.
        updates.SignWith(YSampleProduct::SecretKey());
        for (const char* package : {"sample-1.1.dat", "sample-1.2.dat", "sample-sounds.dat"})
            updates.AddPackage(package, ytest::ReadFile(kUpdates + package));
    }

    // Runs a program of the sandbox with a script; its status and output.
    Outcome Play(const std::string& path, const std::string& arguments, const std::string& script,
                 const std::string& pictures) {
        fs::create_directories(pictures);
        std::string text = script;
        for (size_t at; (at = text.find("$P")) != std::string::npos;) text.replace(at, 2, pictures);
        ytest::WriteFile(ytest::TempDir() + "/road.ysc", text);
        // The system's /run there holds the lock of the installer's folder.
        fs::create_directories(sandbox + "/root/run");
        return commandrun::Capture("cd '" + sandbox + "' && env -u DISPLAY HOME='" + sandbox + "/home' YLIB_ROOT='" +
                                   sandbox + "/root' YLIB_ELEVATION=direct YLIB_WS=headless YLIB_WS_SCRIPT='" +
                                   ytest::TempDir() + "/road.ysc' SAMPLE_MARKER='" + ytest::TempDir() +
                                   "/ran.txt' '" + path + "' " + arguments + " </dev/null 2>&1");
    }

    // Puts the installed sandbox back.
    void Restore() {
        fs::remove_all(sandbox);
        fs::copy(ytest::TempDir() + "/installed", sandbox, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        fs::remove(ytest::TempDir() + "/ran.txt");
    }

    std::string sandbox;
    std::string program;
    HeldUpdateServer updates;
    ytest::NoteServer notes{0, 3600000};
};

TEST_F(YWindowRoadsTest, EveryRoadThroughTheUpdateAndUninstallWindowsEndsAsItShould) {
    const std::vector<std::string> empty = Tree(sandbox);
    // The sample's default road through the wizard: Custom without the
    // examples' copy and the presets.
    const Outcome install = Play(program, "",
                                 "wait-window YSetupWindow\nclick YSetupWindow_Buttons_Next\nwait 200\n"
                                 "click YSetupWindow_Buttons_Next\nwait 200\nclick YSetupWindow_licence_licenceagree\n"
                                 "wait 200\nclick YSetupWindow_Buttons_Next\nwait 200\n"
                                 "click YSetupWindow_configuration_custom\nwait 200\nclick YSetupWindow_Buttons_Next\n"
                                 "wait 200\nclick YSetupWindow_components_CheckBox1\n"
                                 "click YSetupWindow_components_CheckBox3\nwait 200\nclick YSetupWindow_Buttons_Next\n"
                                 "wait-shown YSetupWindow_onsuccess\nwait 200\nscreenshot $P/success.png\n"
                                 "click YSetupWindow_Buttons_Exit\nwait 200\n"
                                 "key Return\n",
                                 ytest::TempDir() + "/pictures/install");
    ASSERT_EQ(kSetupRelaunched, install.status) << install.output;
    const std::string product = sandbox + "/" + kProduct;
    ASSERT_TRUE(fs::exists(product + "/setup.state")) << install.output;
    fs::copy(sandbox, ytest::TempDir() + "/installed", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const std::vector<std::string> installed = Tree(sandbox);
    const std::string installedState = ytest::ReadFile(product + "/setup.state");

    const std::string offer =
        "wait-window updateinstaller\nwait-shown updateinstaller_settings\nwait 500\nscreenshot $P/1-offer.png\n";
    const std::string process = "click updateinstaller_Process\nwait 200\nscreenshot $P/2-processing.png\n";
    const std::string done = Box("9-done.png");
    const std::string firstBegun =
        "wait-text updateinstaller_processing_fileinfo \"Downloading Sample Product 1.1...\"\n";
    const std::string ask = "wait-window uninstaller\nwait 500\nscreenshot $P/1-ask.png\n";
    std::vector<Road> roads = {
        {"update 1.1 alone", false, {"1.1"}, "", "", offer + process + Box("3-note.png") + done, kSetupRelaunched, {"1.1"}},
        {"update 1.2 alone", false, {"1.2"}, "", "", offer + process + Box("3-restart.png") + done, kSetupRelaunched, {"1.2"}},
        {"both updates, the package unticked", false, {"1.1", "1.2", "sounds"}, "", "",
         offer + process + Box("3-note.png") + Box("4-restart.png") + done, kSetupRelaunched, {"1.1", "1.2"}},
        {"an update and the package ticked", false, {"1.1", "sounds"}, "", "",
         offer + "TICK\nwait 300\nscreenshot $P/1-ticked.png\n" + process + Box("3-note.png") + done, kSetupRelaunched,
         {"1.1", "sounds"}},
        // Exit once the first item has begun (its download is held until
        // after the exit): that download is cut off at once, nothing of it
        // is installed, the next one not begun.
        {"Exit while processing, Yes", false, {"1.1 plain", "1.2 plain"}, "sample-1.1", "$P/4-terminating.png",
         offer + "click updateinstaller_Process\n" + firstBegun +
             "click updateinstaller_Exit\nwait-window messagebox\nwait 300\n"
                 "screenshot $P/3-question.png\nclick messagebox_Button1\nwait 300\n" +
             Box("4-terminating.png"),
         kSetupLeft, {}},
        {"Exit while processing, No", false, {"1.1 plain", "1.2 plain"}, "sample-1.1", "$P/3-question.png",
         offer + "click updateinstaller_Process\nclick updateinstaller_Exit\nwait-window messagebox\nwait 300\n"
                 "screenshot $P/3-question.png\nclick messagebox_Button2\nwait 500\n" + done,
         kSetupRelaunched, {"1.1", "1.2"}},
        {"Cancel after asking for a reason", true, {}, "", "",
         ask + "click uninstaller_okbutton\n" + Box("2-no-reason.png") + "screenshot $P/3-still-asking.png\n"
               "click uninstaller_cancelbutton\n",
         kSetupLeft, {}, false, ""},
        {"a comment alone", true, {}, "", "",
         ask + "click uninstaller_details\ntype \"It crashed twice.\"\nwait 200\nscreenshot $P/2-comment.png\n"
               "click uninstaller_okbutton\n" + Box("3-done.png"),
         kSetupRelaunched, {}, true, "\n\nIt crashed twice."},
    };
    // One reason alone, and every reason with a comment: the note carries
    // each ticked reason as stored, a line each.
    std::string all, every;
    for (int i = 0; i < 7; ++i) {
        all += "click uninstaller_option" + std::to_string(i) + "\n";
        every += std::string(kReasons[i]) + "\n";
    }
    roads.push_back({"the fifth reason alone", true, {}, "", "", ask + Reason(4), kSetupRelaunched, {}, true,
                     std::string(kReasons[4]) + "\n\n\n"});
    roads.push_back({"every reason and a comment", true, {}, "", "",
                     ask + all + "click uninstaller_details\ntype \"Too many reasons.\"\nwait 200\n"
                           "screenshot $P/2-reasons.png\nclick uninstaller_okbutton\n" + Box("3-done.png"),
                     kSetupRelaunched, {}, true, every + "\n\nToo many reasons."});

    for (size_t r = 0; r < roads.size(); ++r) {
        Road& road = roads[r];
        SCOPED_TRACE(road.name);
        Restore();
        // The package's check box is where the road offering both updates
        // and the package showed it.
        const size_t at = road.steps.find("TICK");
        if (at != std::string::npos) {
            const std::vector<std::string> boxes = commandrun::CheckBoxClicks(ytest::TempDir() + "/pictures/3/1-offer.png", 12);
            ASSERT_FALSE(boxes.empty()) << "no check box in the picture of the offer";
            road.steps.replace(at, 4, boxes.front());
        }
        const std::string pictures = ytest::TempDir() + "/pictures/" + std::to_string(r + 1);
        const size_t notesBefore = notes.Notes().size();
        Outcome outcome;
        if (road.uninstall) {
            outcome = Play(product + "/setup.app/Contents/MacOS/setup.bin", "", road.steps, pictures);
        } else {
            std::string offers;
            for (const std::string& offered : road.offered) offers += kOffers.at(offered);
            updates.SetBoundIndex(commandrun::SampleIndexRoot(), offers);
            std::string gate = road.gate;
            if (!gate.empty()) gate.replace(0, 2, pictures);
            updates.Hold(road.held, gate);
            outcome = Play(product + "/setup.app/Contents/MacOS/setup.bin", "update", road.steps, pictures);
            updates.Hold("", "");
        }
        EXPECT_EQ(road.status, outcome.status) << outcome.output;

        const std::vector<ytest::NoteServer::Note> sent = notes.Notes();
        if (road.uninstall && road.removed) {
            EXPECT_EQ(empty, Tree(sandbox)) << outcome.output;
            ASSERT_EQ(notesBefore + 1, sent.size());
            const auto field = [&](const char* name) {
                for (const auto& f : sent.back().fields)
                    if (f.first == name) return f.second;
                return std::string("(none)");
            };
            EXPECT_EQ(road.note, field("text"));
            EXPECT_EQ("UNINSTALLATION - Sample Product", field("subject"));
            continue;
        }
        EXPECT_EQ(notesBefore, sent.size());
        if (road.uninstall) {
            EXPECT_EQ(installed, Tree(sandbox)) << outcome.output;
            EXPECT_EQ(installedState, ytest::ReadFile(product + "/setup.state"));
            continue;
        }
        // The installed tree with what each installed item adds, its files
        // as the item brings them, and a state that records all of it.
        std::vector<std::string> expected = installed;
        std::string time = "2026-01-15 10:00:00.000";
        for (const std::string& item : road.installed) {
            for (const std::string& added : kChanges.at(item).added) {
                const std::string line = std::string(kProduct) + "/" + added;
                if (std::find(expected.begin(), expected.end(), line) == expected.end()) expected.push_back(line);
            }
            if (item != "sounds") time = item == "1.1" ? "2026-03-01 12:00:00.000" : "2026-04-01 12:00:00.000";
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Tree(sandbox)) << outcome.output;
        // Files of an update that a later one brings anew are the later one's.
        const bool both = road.installed.size() > 1 && road.installed[1] == "1.2";
        for (const std::string& item : road.installed) {
            for (const auto& [file, source] : kChanges.at(item).files) {
                if (item == "1.1" && both && file != "settings.xml") continue;
                EXPECT_EQ(ytest::ReadFile(kUpdatePayload + source), ytest::ReadFile(product + "/" + file)) << file;
            }
        }
        std::string stateTime;
        std::vector<std::string> packages;
        EXPECT_EQ(std::vector<std::string>{}, StateMismatches(sandbox, stateTime, packages));
        EXPECT_EQ(time, stateTime);
        const bool sounds = std::find(road.installed.begin(), road.installed.end(), "sounds") != road.installed.end();
        EXPECT_EQ(sounds ? std::vector<std::string>{"Sample Sounds"} : std::vector<std::string>{}, packages);
        // 1.2 runs the product when it is in.
        const bool ran = std::find(road.installed.begin(), road.installed.end(), "1.2") != road.installed.end() &&
                         road.held.empty();
        EXPECT_EQ(ran, fs::exists(ytest::TempDir() + "/ran.txt")) << outcome.output;
    }
}

}  // namespace
