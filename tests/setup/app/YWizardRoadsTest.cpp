// The roads a person takes through the sample's wizard, each played by a
// script of the test's own into this build's setup.bin in a sandbox of the
// test's folder: what the sandbox holds afterwards (files, modes, links,
// "setup.state") is compared with what the sample's definition says, and a
// picture of every page is saved in the test's folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/YLargeResourceLibrary.h"
#include "io/YXmlItem.h"
#include "tests/setup/app/YCommandRun.h"
#include "tests/setup/engine/YServerReplies.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YTestSupport.h"
#include "tests/support/YUpdateServer.h"

namespace {

namespace fs = std::filesystem;
using ytest::Text;
using ytest::Utf8;

// The test form: the roads set its test hooks.
const std::string kProgram = YTEST_FORM_BUNDLE "/Contents/MacOS/setup.bin";
const char* const kProduct = "root/Applications/Sample Product";
// Folders every start of a window program makes for its style repository.
const char* const kStyleFolders[] = {"Library", "Library/Application Support",
                                     "Library/Application Support/Sorvanta",
                                     "Library/Application Support/Sorvanta/ystylerepository"};

using commandrun::Outcome;

std::string Attr(const YXmlItem& item, const char* name) { return commandrun::Attr(item, name, ""); }

bool Named(const YXmlItem& item, const char* name) { return YXmlItem::CompareNames(item.Name(), YString(name)) == 0; }

// One entry of a tree: "d 755", "f 644 <md5>", "l <target>".
using Tree = std::map<std::string, std::string>;

bool IsStyleFolder(const std::string& path) {
    for (const char* prefix : {"", "root/"}) {
        for (const char* folder : kStyleFolders)
            if (path == std::string(prefix) + folder) return true;
        // The repository itself, whole.
        if (path.rfind(std::string(prefix) + kStyleFolders[3] + "/", 0) == 0) return true;
    }
    return false;
}

// The sandbox below folder: every entry with its kind, mode and bytes (the
// installer's own copy only by kind and mode, for speed).
Tree Snapshot(const std::string& folder, bool bytes = true) {
    Tree tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().lexically_relative(folder).string();
        // The system's /run of the sandbox is made for the installer's lock.
        if (path == "screens" || path.rfind("screens/", 0) == 0 || IsStyleFolder(path) || path == "root/run") continue;
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        char mode[8];
        snprintf(mode, sizeof mode, "%o", unsigned(st.st_mode & 07777));
        if (S_ISLNK(st.st_mode)) {
            tree[path] = "l " + fs::read_symlink(it->path()).string();
        } else if (S_ISDIR(st.st_mode)) {
            tree[path] = std::string("d ") + mode;
        } else if (!bytes || path.find("/setup.app/") != std::string::npos) {
            tree[path] = std::string("f ") + mode;
        } else {
            tree[path] = std::string("f ") + mode + " " + Md5Hex(ytest::ReadFile(it->path().string()));
        }
    }
    return tree;
}

// The lines that differ between two trees, "-" for expected only, "+" for
// found only.
std::string Difference(const Tree& expected, const Tree& found) {
    std::string out;
    for (const auto& [path, entry] : expected) {
        auto at = found.find(path);
        if (at == found.end() || at->second != entry) out += "- " + path + " " + entry + "\n";
    }
    for (const auto& [path, entry] : found) {
        auto at = expected.find(path);
        if (at == expected.end() || at->second != entry) out += "+ " + path + " " + entry + "\n";
    }
    return out;
}

// The sample's definition as the build wrote it, or another library the
// build wrote (an update's package).
class SampleDefinition {
public:
    explicit SampleDefinition(const std::string& path = YSAMPLE_SETUP_DAT) { library_.OpenFile(Text(path)); }

    YXmlItem& Root() { return library_; }

    // A "files" element or a "copy" element inside one, by name.
    YXmlItem* Component(const std::string& name) {
        for (int32 i = 0; i < library_.ChildCount(); ++i) {
            YXmlItem& files = *library_.Child(i);
            if (!Named(files, "files")) continue;
            if (Attr(files, "name") == name) return &files;
            for (int32 k = 0; k < files.ChildCount(); ++k)
                if (Named(*files.Child(k), "copy") && Attr(*files.Child(k), "name") == name) return files.Child(k);
        }
        return nullptr;
    }

    // Where a destination lies below the sandbox: the directories' defaults
    // with the applications folder for "{programfiles}".
    std::string Folder(const std::string& destination) {
        std::string path = destination;
        for (int32 pass = 0; pass < 4; ++pass) {
            for (int32 i = 0; i < library_.ChildCount(); ++i) {
                YXmlItem& directory = *library_.Child(i);
                if (!Named(directory, "directory")) continue;
                const std::string macro = "{" + Attr(directory, "id") + "}";
                const size_t at = path.find(macro);
                if (at != std::string::npos) path.replace(at, macro.size(), Attr(directory, "default"));
            }
            const size_t at = path.find("{programfiles}");
            if (at != std::string::npos) path.replace(at, 14, "root/Applications");
        }
        return path;
    }

    // What the component adds to the sandbox: its folders and the files it
    // creates or updates, with the mode and the bytes the definition gives;
    // in its destination, or in the folder given (an update's component
    // names none).
    void Add(const std::string& name, Tree& tree, const std::string& into = "") {
        YXmlItem* component = Component(name);
        ASSERT_NE(component, nullptr) << name;
        const bool copy = Named(*component, "copy");
        YXmlItem& files = copy ? *component->Parent() : *component;
        std::string from, to;
        if (copy) {
            for (int32 k = 0; k < component->ChildCount(); ++k)
                if (Named(*component->Child(k), "extension")) {
                    from = "." + Attr(*component->Child(k), "src");
                    to = "." + Attr(*component->Child(k), "dst");
                }
        }
        const std::string folder = into.empty() ? Folder(Attr(*component, "destination")) : into;
        AddFolders(folder, tree);
        AddChildren(files, folder, from, to, tree);
    }

    // The bytes the component's files take, as the definition gives them.
    long long Bytes(const std::string& name) {
        YXmlItem* component = Component(name);
        if (component == nullptr) return 0;
        YXmlItem& files = Named(*component, "copy") ? *component->Parent() : *component;
        YXmlItem::ItemPointers items;
        files.CollectSubItemsRecursive(YString("file"), items);
        long long total = 0;
        for (int32 i = 0; i < items.count; ++i) {
            const std::string op = Attr(*items[i], "op");
            if (op == "create" || op == "update") total += std::stoll(Attr(*items[i], "filesize"));
        }
        return total;
    }

private:
    static void AddFolders(const std::string& folder, Tree& tree) {
        for (size_t at = folder.find('/'); at != std::string::npos; at = folder.find('/', at + 1))
            if (folder.compare(0, at, "root") != 0) tree.emplace(folder.substr(0, at), "d 755");
        tree.emplace(folder, "d 755");
    }

    void AddChildren(YXmlItem& parent, const std::string& folder, const std::string& from, const std::string& to,
                     Tree& tree) {
        for (int32 i = 0; i < parent.ChildCount(); ++i) {
            YXmlItem& item = *parent.Child(i);
            const std::string op = Attr(item, "op");
            std::string name = Attr(item, "name");
            if (Named(item, "dir") && op == "create") {
                tree.emplace(folder + "/" + name, "d 755");
                AddChildren(item, folder + "/" + name, from, to, tree);
            } else if (Named(item, "file") && (op == "create" || op == "update")) {
                if (!from.empty() && name.size() > from.size() &&
                    name.compare(name.size() - from.size(), from.size(), from) == 0)
                    name = name.substr(0, name.size() - from.size()) + to;
                const char* mode = Attr(item, "execute") == "1" ? "f 755 " : "f 644 ";
                tree[folder + "/" + name] = mode + Attr(item, "md5");
            }
        }
    }

    YLargeResourceLibrary library_;
};

// The offered components in the order of the components page's boxes.
const char* const kBoxes[] = {"Examples", "Examples as Markdown", "Docs", "Presets"};

// A road through the wizard and what it leaves behind.
struct Road {
    const char* name;
    std::vector<std::string> steps;       // the script after the wizard opened
    std::vector<std::string> components;  // installed besides "Core"; none: nothing installed
    bool installs;
    int status;
    std::string output;       // a line the run printed (empty: nothing asked)
    const char* freeBytes;    // YLIB_TEST_FREE_BYTES, or null
    bool blockedProduct;      // a plain file where the product folder goes
};

// Script pieces. Each page is waited for, and its picture taken, before the
// step that leaves it.
std::vector<std::string> Page(const std::string& page, const std::string& picture) {
    return {"wait-shown YSetupWindow_" + page, "screenshot " + picture};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::string kNext = "click YSetupWindow_Buttons_Next";
const std::string kPrev = "click YSetupWindow_Buttons_Prev";
const std::string kExit = "click YSetupWindow_Buttons_Exit";

// From the opened wizard to the configuration page, the licence accepted.
std::vector<std::string> ToConfiguration(const std::string& pictures) {
    return Page("onstart", pictures + "-1-welcome.png") + std::vector<std::string>{kNext} +
           Page("onstart", pictures + "-2-before.png") + std::vector<std::string>{kNext} +
           Page("licence", pictures + "-3-licence.png") +
           std::vector<std::string>{"click YSetupWindow_licence_licenceagree", kNext} +
           Page("configuration", pictures + "-4-configuration.png");
}

// Chooses the configuration and goes on.
std::vector<std::string> Choose(const std::string& configuration) {
    return {"click YSetupWindow_configuration_" + configuration, kNext};
}

// Clicks the components page's boxes and goes on to the end of the
// installation, then takes the success page's steps and leaves it.
std::vector<std::string> Install(const std::string& pictures, const std::vector<int>& clicks, bool componentsPage,
                                 const std::vector<std::string>& onSuccess = {}) {
    std::vector<std::string> steps;
    if (componentsPage) {
        steps = Page("components", pictures + "-5-components.png");
        for (int box : clicks) steps.push_back("click YSetupWindow_components_CheckBox" + std::to_string(box));
        steps.push_back("screenshot " + pictures + "-6-ticked.png");
        steps.push_back(kNext);
    }
    return steps + Page("onsuccess", pictures + "-7-success.png") + onSuccess + std::vector<std::string>{kExit};
}

// Exit on the page: No stays there, Yes leads to the abort page, whose Exit
// ends the wizard.
std::vector<std::string> ExitOn(const std::string& page, const std::string& pictures) {
    return std::vector<std::string>{kExit, "wait-window messagebox", "screenshot " + pictures + "-question.png",
                                    "click messagebox_Button2"} +
           Page(page, pictures + "-stayed.png") +
           std::vector<std::string>{kExit, "wait-window messagebox", "click messagebox_Button1"} +
           Page("onabort", pictures + "-abort.png") + std::vector<std::string>{kExit};
}

// The error box closed, the error page left.
std::vector<std::string> Failure(const std::string& pictures) {
    return {"wait-window messagebox", "screenshot " + pictures + "-box.png", "click messagebox_Button1",
            "wait-shown YSetupWindow_onerror", "screenshot " + pictures + "-error.png", kExit};
}

class YWizardRoadsTest : public ::testing::Test {
protected:
    std::string Sandbox() const { return ytest::TempDir() + "/sandbox"; }
    // Where the sample's program notes each of its runs.
    std::string Marker() const { return ytest::TempDir() + "/ran.txt"; }

    // What a run of setup.bin shows: the wizard, or the installed copy's
    // uninstaller or update search.
    enum class Window { kWizard, kUninstaller, kUpdate };

    // Plays the steps into the relaunched run ("root") of setup.bin in the
    // sandbox: the wizard's (of the given program), or the installed copy's.
    Outcome Play(const std::vector<std::string>& steps, const char* freeBytes, Window window = Window::kWizard,
                 const std::string& wizard = kProgram) {
        std::vector<std::string> script;
        if (window != Window::kUpdate)
            script.push_back(window == Window::kWizard ? "wait-window YSetupWindow" : "wait-window uninstaller");
        const std::string program =
            window == Window::kWizard ? wizard : Sandbox() + "/" + kProduct + "/setup.app/Contents/MacOS/setup.bin";
        return Start(script + steps, program, window == Window::kUpdate ? "root update" : "root", freeBytes);
    }

    // Plays the script into the program, started in the sandbox with the
    // arguments (words for the shell).
    // environment, when given, goes before the program ("NAME=value ").
    Outcome Start(const std::vector<std::string>& steps, const std::string& program, const std::string& arguments,
                  const char* freeBytes = nullptr, const std::string& environment = std::string()) {
        std::string script;
        for (const std::string& step : steps) script += step + "\n";
        const std::string file = ytest::TempDir() + "/road.ysc";
        ytest::WriteFile(file, script);
        // The system's /run there holds the lock of the installer's folder.
        fs::create_directories(Sandbox() + "/root/run");
        std::string command = "cd '" + Sandbox() + "' && HOME='" + Sandbox() + "' YLIB_ROOT='" + Sandbox() +
                              "/root' YLIB_ELEVATION=direct YLIB_WS=headless YLIB_WS_SCRIPT='" + file + "' SAMPLE_MARKER='" +
                              Marker() + "' ";
        if (freeBytes != nullptr) command += std::string("YLIB_TEST_FREE_BYTES=") + freeBytes + " ";
        command += environment + "'" + program + "' " + arguments + " 2>&1";
        return commandrun::Capture(command);
    }

    // What an installation of the components from the bundle adds to the
    // tree before.
    Tree Installed(Tree tree, const std::vector<std::string>& components,
                   const std::string& bundle = YTEST_FORM_BUNDLE) {
        for (const std::string& name : std::vector<std::string>{"Core"} + components) definition.Add(name, tree);
        const std::string product = kProduct;
        tree[product + "/setup.state"] = Snapshot(Sandbox())[product + "/setup.state"];
        // The last whole state beside it: the same text.
        tree[product + "/setup.state.backup"] = tree[product + "/setup.state"];
        // The installer's copy: the bundle without its definition.
        for (const auto& [path, entry] : Snapshot(bundle, false))
            if (path != "Contents/Resources/setup.dat") tree[product + "/setup.app/" + path] = entry;
        tree[product + "/setup.app"] = "d 755";
        // The shortcuts the definition names whose targets exist.
        const std::string root = Sandbox() + "/root/";
        const std::string menu = "root/Library/Application Support/Sorvanta/Menu";
        tree["Desktop"] = "d 755";
        tree["Desktop/Sample Product"] = "l " + root + "Applications/Sample Product/run-sample.sh";
        tree[menu] = "d 755";
        tree[menu + "/Sample Product"] = "d 755";
        tree[menu + "/Sample Product/Read me"] = "l " + root + "Applications/Sample Product/readme.txt";
        tree[menu + "/Sample Product/Uninstall Sample Product"] = "l " + root + "Applications/Sample Product/setup.app";
        tree[menu + "/Sample Product/Sample Product web site"] =
            "l " + Attr(*definition.Root().FindSubItem(YString("onstart"))->FindSubItem(YString("execute")),
                        "destination");
        tree[menu + "/Sample Product/Tools"] = "d 755";
        tree[menu + "/Sample Product/Tools/Check for updates"] =
            "l " + root + "Applications/Sample Product/setup.app";
        return tree;
    }

    // What the sample's program noted of its runs.
    std::string Ran() const { return fs::exists(Marker()) ? ytest::ReadFile(Marker()) : "(not run)"; }

    SampleDefinition definition;
};

TEST_F(YWizardRoadsTest, EveryRoadLeavesWhatTheDefinitionSays) {
    const std::string pictures = ytest::TempDir() + "/screens/";
    const std::vector<std::string> custom = {"Examples", "Examples as Markdown", "Presets"};
    // Room for the files of "Minimal" with the check's margin, and a little
    // more, but not for the installer's copy as well.
    const long long minimal = definition.Bytes("Core") + definition.Bytes("Examples as Markdown");
    const std::string roomForTheFilesAlone = std::to_string(minimal + minimal / 20 + 4096);
    // The boxes of "Custom" start as Examples, its Markdown copy and the
    // presets ticked, the guide not: clicks from there.
    const Road roads[] = {
        {"Full", ToConfiguration(pictures + "full") + Choose("full") + Install(pictures + "full", {}, true),
         {"Examples", "Examples as Markdown"}, true, 0, "", nullptr, false},
        {"Minimal passes the components page over",
         ToConfiguration(pictures + "minimal") + Choose("minimal") + Install(pictures + "minimal", {}, false),
         {"Examples as Markdown"}, true, 0, "", nullptr, false},
        {"Custom", ToConfiguration(pictures + "custom") + Choose("custom") + Install(pictures + "custom", {}, true),
         custom, true, 0, "", nullptr, false},
        {"64-bit tools", ToConfiguration(pictures + "x64") + Choose("x64") + Install(pictures + "x64", {}, true),
         {"Examples as Markdown"}, true, 0, "", nullptr, false},
        {"Custom, Examples alone",
         ToConfiguration(pictures + "examples") + Choose("custom") + Install(pictures + "examples", {1, 3}, true),
         {"Examples"}, true, 0, "", nullptr, false},
        {"Custom, the Markdown copy alone",
         ToConfiguration(pictures + "markdown") + Choose("custom") + Install(pictures + "markdown", {0, 3}, true),
         {"Examples as Markdown"}, true, 0, "", nullptr, false},
        {"Custom, the guide alone",
         ToConfiguration(pictures + "docs") + Choose("custom") + Install(pictures + "docs", {0, 1, 2, 3}, true),
         {"Docs"}, true, 0, "", nullptr, false},
        {"Custom, the presets alone",
         ToConfiguration(pictures + "presets") + Choose("custom") + Install(pictures + "presets", {0, 1}, true),
         {"Presets"}, true, 0, "", nullptr, false},
        {"Custom, all ticked",
         ToConfiguration(pictures + "all") + Choose("custom") + Install(pictures + "all", {2}, true),
         {"Examples", "Examples as Markdown", "Docs", "Presets"}, true, 0, "", nullptr, false},
        {"Custom, none ticked",
         ToConfiguration(pictures + "none") + Choose("custom") + Install(pictures + "none", {0, 1, 3}, true), {},
         true, 0, "", nullptr, false},
        // Back to the first page and forward again: the licence stays
        // accepted (Next goes on without a click on it) and the configuration
        // stays chosen; the components page, entered forwards, preselects for
        // that configuration again.
        {"Previous to the first page and forward again",
         ToConfiguration(pictures + "back") + Choose("custom") + Page("components", pictures + "back-5.png") +
             std::vector<std::string>{"click YSetupWindow_components_CheckBox2", kPrev} +
             Page("configuration", pictures + "back-4.png") + std::vector<std::string>{kPrev} +
             Page("licence", pictures + "back-3.png") + std::vector<std::string>{kPrev} +
             Page("onstart", pictures + "back-1.png") + std::vector<std::string>{kNext} +
             Page("onstart", pictures + "back-2.png") + std::vector<std::string>{kNext} +
             Page("licence", pictures + "back-3b.png") + std::vector<std::string>{kNext} +
             Page("configuration", pictures + "back-4b.png") + std::vector<std::string>{kNext} +
             Install(pictures + "back", {}, true),
         custom, true, 0, "", nullptr, false},
        // Next stays disabled until the licence is accepted: clicking it
        // leaves the licence page shown.
        {"Next waits for the licence",
         Page("onstart", pictures + "licence-1.png") + std::vector<std::string>{kNext, kNext} +
             Page("licence", pictures + "licence-3.png") + std::vector<std::string>{kNext, kNext} +
             Page("licence", pictures + "licence-3b.png") +
             std::vector<std::string>{"click YSetupWindow_licence_licenceagree", kNext} +
             Page("configuration", pictures + "licence-4.png") + Choose("full") +
             Install(pictures + "licence", {}, true),
         {"Examples", "Examples as Markdown"}, true, 0, "", nullptr, false},
        // Exit on every page before the installation.
        {"Exit on the first page", Page("onstart", pictures + "exit1.png") + ExitOn("onstart", pictures + "exit1"),
         {}, false, 4, "", nullptr, false},
        {"Exit on the licence page",
         Page("onstart", pictures + "exit3-1.png") + std::vector<std::string>{kNext, kNext} +
             Page("licence", pictures + "exit3.png") + ExitOn("licence", pictures + "exit3"),
         {}, false, 4, "", nullptr, false},
        {"Exit on the configuration page", ToConfiguration(pictures + "exit4") + ExitOn("configuration", pictures + "exit4"),
         {}, false, 4, "", nullptr, false},
        {"Exit on the components page",
         ToConfiguration(pictures + "exit5") + Choose("custom") + Page("components", pictures + "exit5.png") +
             ExitOn("components", pictures + "exit5"),
         {}, false, 4, "", nullptr, false},
        // Failures while processing: the error page, nothing left behind.
        {"Too little free space",
         ToConfiguration(pictures + "full-disk") + Choose("minimal") + Failure(pictures + "full-disk"), {}, false, 5,
         "Error: Error writing to file \"" + Sandbox() + "/" + kProduct + "\". Probably disk full.", "100000",
         false},
        {"Room for the product's files but not for the installer's copy",
         ToConfiguration(pictures + "no-room-for-copy") + Choose("minimal") + Failure(pictures + "no-room-for-copy"),
         {}, false, 5, "Error: Error writing to file \"" + Sandbox() + "/" + kProduct + "\". Probably disk full.",
         roomForTheFilesAlone.c_str(), false},
        {"A product folder that cannot be written",
         ToConfiguration(pictures + "blocked") + Choose("minimal") + Failure(pictures + "blocked"), {}, false, 5,
         "Error: ", nullptr, true},
    };
    for (const Road& road : roads) {
        fs::remove_all(Sandbox());
        fs::remove(Marker());
        fs::create_directories(Sandbox() + "/root/Users/Shared");
        ytest::WriteFile(Sandbox() + "/root/Users/Shared/kept.txt", "the user's");
        if (road.blockedProduct) ytest::WriteFile(Sandbox() + "/" + kProduct, "in the way");
        fs::create_directories(pictures);
        const Tree before = Snapshot(Sandbox());

        const Outcome outcome = Play(road.steps, road.freeBytes);
        EXPECT_EQ(outcome.status, road.status) << road.name << "\n" << outcome.output;
        if (!road.output.empty()) {
            EXPECT_NE(outcome.output.find(road.output), std::string::npos) << road.name << "\n" << outcome.output;
        }

        const Tree after = Snapshot(Sandbox());
        const bool installed = road.installs && outcome.status == 0;
        const Tree expected = installed ? Installed(before, road.components) : before;
        EXPECT_EQ(Difference(expected, after), "") << road.name;
        // Exit on the success page runs the ticked "Start Sample Product
        // now": the installed program, once; no other road runs it.
        EXPECT_EQ(installed ? "Sample Product ran \n" : "(not run)", Ran()) << road.name;
        if (!installed) continue;
        // The state records the product's folder and every component's
        // choice.
        YXmlItem state;
        state.LoadFile(Text(Sandbox() + "/" + kProduct + "/setup.state"));
        EXPECT_EQ(Attr(state, "mainpath"), Sandbox() + "/" + kProduct) << road.name;
        for (const char* box : kBoxes) {
            const bool chosen =
                std::find(road.components.begin(), road.components.end(), box) != road.components.end();
            std::string enabled = "(missing)";
            for (int32 i = 0; i < state.ChildCount(); ++i) {
                YXmlItem& files = *state.Child(i);
                if (!Named(files, "files")) continue;
                if (Attr(files, "name") == box) enabled = Attr(files, "enabled");
                for (int32 k = 0; k < files.ChildCount(); ++k)
                    if (Named(*files.Child(k), "copy") && Attr(*files.Child(k), "name") == box)
                        enabled = Attr(*files.Child(k), "enabled");
            }
            EXPECT_EQ(enabled, chosen ? "1" : "0") << road.name << ": " << box;
        }
    }
}

// Installing again over the installed product, before and after an update,
// then uninstalling it: the product is whole after each step, and the
// uninstall leaves the sandbox as it was before the first installation, but
// for the presets, which "rewritable" 0 keeps (with the folders that hold
// them, and the state and the installed copy with its links, which stay
// while anything the product made is left).
// On the way, the success page's boxes: "Search for updates" ticked opens the
// update window over this test's server, which installs what it offers;
// "Start Sample Product now" unticked runs nothing, left ticked runs the
// installed program. A package ticked in the update window stays installed
// and listed in the state through the installations after it, so that the
// update window no longer offers it, and goes with the uninstall.
TEST_F(YWizardRoadsTest, InstallingAgainKeepsTheProductWholeAndTheUninstallLeavesWhatWasThere) {
    const std::string pictures = ytest::TempDir() + "/screens/again-";
    const std::string updatesFolder = YSAMPLE_BUILD_DIR "/server/updates/";
    ytest::UpdateServer updates;
    // The sample maker's server: what it serves comes signed.
    updates.SignWith(YSampleProduct::SecretKey());
    updates.AddPackage("sample-1.1.dat", ytest::ReadFile(updatesFolder + "sample-1.1.dat"));
    ytest::NoteServer notes(0, 3600000);
    const std::string bundle = ytest::TempDir() + "/bundle";
    const std::string program =
        commandrun::ServedBundle(bundle, "127.0.0.1:" + std::to_string(updates.Port()) + "/sampleupdate",
                                 "127.0.0.1:" + std::to_string(notes.Port()));
    SampleDefinition update(updatesFolder + "sample-1.1.dat");
    SampleDefinition sounds(updatesFolder + "sample-sounds.dat");
    updates.AddPackage("sample-sounds.dat", ytest::ReadFile(updatesFolder + "sample-sounds.dat"));
    const std::string offer1_1 = R"(<update filename="sample-1.1.dat" name="Sample Product 1.1" size="2048" )"
                                 R"(time="2026-03-01 12:00:00.000">A new read-me and settings.</update>)";
    const std::string offerSounds = R"(<update filename="sample-sounds.dat" name="Sample Sounds" package="1" )"
                                    R"(size="10485760" time="2026-05-01 12:00:00.000">Generated sounds.</update>)";

    struct Installation {
        const char* configuration;
        bool componentsPage;
        std::vector<std::string> components;
        bool searchUpdates = false;  // "Search for updates" ticked: the update is installed
        bool startProduct = true;    // "Start Sample Product now" left ticked
        bool tickPackage = false;    // the update window offers the package too, and it is ticked
    };
    struct Case {
        const char* name;
        std::vector<Installation> installations;
        bool presetsStay;
    } cases[] = {
        {"Minimal twice", {{"minimal", false, {"Examples as Markdown"}}, {"minimal", false, {"Examples as Markdown"}}},
         false},
        {"Custom, then Full",
         {{"custom", true, {"Examples", "Examples as Markdown", "Presets"}},
          {"full", true, {"Examples", "Examples as Markdown", "Presets"}}},
         true},
        {"Full, updated from its success page without starting it, then Full again",
         {{"full", true, {"Examples", "Examples as Markdown"}, true, false},
          {"full", true, {"Examples", "Examples as Markdown"}}},
         false},
        {"Full, updated with the package ticked, then Full again",
         {{"full", true, {"Examples", "Examples as Markdown"}, true, false, true},
          {"full", true, {"Examples", "Examples as Markdown"}}},
         false},
    };
    const std::vector<std::string> uninstall = {"click uninstaller_option0", "screenshot " + pictures + "reasons.png",
                                                "click uninstaller_okbutton", "wait-window messagebox",
                                                "screenshot " + pictures + "done.png", "click messagebox_Button1"};
    for (const Case& c : cases) {
        fs::remove_all(Sandbox());
        fs::create_directories(Sandbox() + "/root/Users/Shared");
        ytest::WriteFile(Sandbox() + "/root/Users/Shared/kept.txt", "the user's");
        fs::create_directories(ytest::TempDir() + "/screens");
        const Tree before = Snapshot(Sandbox());
        int index = 0;
        bool updated = false;
        bool packaged = false;
        for (const Installation& installation : c.installations) {
            const std::string at = pictures + std::to_string(++index);
            // The boxes as an earlier success page showed them: the update
            // box above the program's.
            std::vector<std::string> onSuccess, afterwards;
            if (installation.searchUpdates || !installation.startProduct) {
                const std::vector<std::string> boxes = commandrun::CheckBoxClicks(pictures + "1-7-success.png", 14);
                ASSERT_EQ(boxes.size(), 2u) << c.name;
                if (installation.searchUpdates) onSuccess.push_back(boxes[0]);
                if (!installation.startProduct) onSuccess.push_back(boxes[1]);
                onSuccess.push_back("screenshot " + at + "-7-ticked.png");
            }
            if (installation.searchUpdates) {
                updates.SetBoundIndex(commandrun::SampleIndexRoot(),
                                      offer1_1 + (installation.tickPackage ? offerSounds : ""));
                afterwards = {"wait-window updateinstaller", "wait-shown updateinstaller_settings", "wait 500", "screenshot " + at + "-8-update.png"};
                // The package's row is the list's first: Return ticks it.
                if (installation.tickPackage)
                    afterwards = afterwards + std::vector<std::string>{"click updateinstaller_settings_PackagesListBox",
                                                                       "key Home", "key Return", "wait 300",
                                                                       "screenshot " + at + "-8-ticked.png"};
                afterwards = afterwards + std::vector<std::string>{"click updateinstaller_Process",
                                                                   "wait-window messagebox", "wait 300",
                                                                   "screenshot " + at + "-9-done.png", "key Return"};
            }
            fs::remove(Marker());
            const Outcome outcome = Play(ToConfiguration(at) + Choose(installation.configuration) +
                                             Install(at, {}, installation.componentsPage, onSuccess) + afterwards,
                                         nullptr, Window::kWizard, program);
            ASSERT_EQ(outcome.status, 0) << c.name << "\n" << outcome.output;
            // The product as the installation makes it; what an update
            // brought stays, but for the files the installation writes again.
            Tree expected = Installed(before, installation.components, bundle + "/Setup.app");
            if (updated) {
                Tree brought;
                update.Add("Core", brought, kProduct);
                expected.insert(brought.begin(), brought.end());
            }
            if (installation.searchUpdates) update.Add("Core", expected, kProduct);
            updated = updated || installation.searchUpdates;
            const bool again = packaged;
            packaged = packaged || installation.tickPackage;
            if (packaged) sounds.Add("Core", expected, kProduct);
            EXPECT_EQ(Difference(expected, Snapshot(Sandbox())), "") << c.name << " " << index;
            YXmlItem state;
            state.LoadFile(Text(Sandbox() + "/" + kProduct + "/setup.state"));
            EXPECT_EQ(Attr(state, "time"), installation.searchUpdates ? "2026-03-01 12:00:00.000"
                                                                       : "2026-01-15 10:00:00.000")
                << c.name << " " << index;
            EXPECT_EQ(Ran(), installation.startProduct ? "Sample Product ran \n" : "(not run)") << c.name << " " << index;
            std::vector<std::string> packages;
            for (int32 i = 0; i < state.ChildCount(); ++i)
                if (Named(*state.Child(i), "package")) packages.push_back(Attr(*state.Child(i), "name"));
            EXPECT_EQ(packages, packaged ? std::vector<std::string>{"Sample Sounds"} : std::vector<std::string>{})
                << c.name << " " << index;
            if (!again) continue;
            // The update window of the installed copy, asked again for the
            // package alone, has nothing to offer.
            updates.SetBoundIndex(commandrun::SampleIndexRoot(), offerSounds);
            const Outcome search = Play({"wait-window messagebox", "screenshot " + at + "-10-search.png",
                                         "expect-text messagebox_Info \"No updates or packages are available at the "
                                         "moment.\"",
                                         "key Return"},
                                        nullptr, Window::kUpdate);
            EXPECT_EQ(search.status, 0) << c.name << " " << index << "\n" << search.output;
        }
        const Outcome removed = Play(uninstall, nullptr, Window::kUninstaller);
        EXPECT_EQ(removed.status, 0) << c.name << "\n" << removed.output;
        Tree expected = before;
        const Tree after = Snapshot(Sandbox());
        // The presets, never removed, stay alone with their folders: the
        // state, the installed copy and its links go all the same.
        if (c.presetsStay) definition.Add("Presets", expected);
        EXPECT_EQ(Difference(expected, after), "") << c.name;
    }
}

// The installed product started through a link, as the platform opens a
// bundle (the program below the link, no arguments): the menu's link to the
// installed copy, and the copy named through a link to a folder on its way.
// The copy finds its state beside the bundle the link leads to and
// relaunches itself. The menu's uninstaller link carries its word: the run
// asks whether to update, and No uninstalls the product, also where an
// uninstallation did not finish. Any other link, one of the person's own
// with the name of the product's update link too, carries none: the
// uninstaller opens at once; so does the relaunched run ("root") started
// through the update link, which takes its words from its arguments alone.
// Either way the sandbox ends as it was before.
TEST_F(YWizardRoadsTest, TheInstalledCopyStartedThroughALinkUninstallsTheProduct) {
    const std::string pictures = ytest::TempDir() + "/screens/link-";
    const std::string menu = Sandbox() + "/root/Library/Application Support/Sorvanta/Menu/Sample Product";
    const std::string copy = Sandbox() + "/" + kProduct + "/setup.app";
    const struct {
        const char* name;
        std::string link, target, program;
        bool asks;         // the question whether to update comes first
        bool unfinished;   // an uninstallation that did not finish comes before
        const char* arguments = "";
        int status = 1;    // 1: the relaunched run did the job
    } cases[] = {
        {"the menu's uninstaller", "", "", menu + "/Uninstall Sample Product/Contents/MacOS/setup.bin", true, false},
        {"the menu's uninstaller, after an unfinished uninstallation", "", "",
         menu + "/Uninstall Sample Product/Contents/MacOS/setup.bin", true, true},
        {"a link to the applications folder", Sandbox() + "/apps", Sandbox() + "/root/Applications",
         Sandbox() + "/apps/Sample Product/setup.app/Contents/MacOS/setup.bin", false, false},
        {"the person's own link named as the update link", Sandbox() + "/Check for updates", copy,
         Sandbox() + "/Check for updates/Contents/MacOS/setup.bin", false, false},
        {"the update link, started as the relaunched run", "", "",
         menu + "/Tools/Check for updates/Contents/MacOS/setup.bin", false, false, "root", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Sandbox());
        fs::create_directories(Sandbox() + "/root/Users/Shared");
        ytest::WriteFile(Sandbox() + "/root/Users/Shared/kept.txt", "the user's");
        fs::create_directories(ytest::TempDir() + "/screens");
        const Tree before = Snapshot(Sandbox());
        const Outcome installed =
            Play(ToConfiguration(pictures) + Choose("minimal") + Install(pictures, {}, false), nullptr);
        ASSERT_EQ(installed.status, 0) << installed.output;
        ASSERT_TRUE(fs::is_symlink(menu + "/Uninstall Sample Product"));
        if (!c.link.empty()) fs::create_directory_symlink(c.target, c.link);
        const std::vector<std::string> uninstall = {"wait-window uninstaller", "click uninstaller_option0",
                                                    "click uninstaller_okbutton", "wait-window messagebox"};
        if (c.unfinished) {
            // The read-me may not be deleted: the uninstallation ends 5, its
            // box names the uninstaller's shortcut as the road to its end.
            const Outcome refused =
                Start(uninstall + std::vector<std::string>{"screenshot " + pictures + "unfinished.png",
                                                           "click messagebox_Button1"},
                      copy + "/Contents/MacOS/setup.bin", "root", nullptr,
                      "YLIB_TEST_FILE_FAULT=rename,30,'" + Sandbox() + "/" + kProduct + "/readme.txt' ");
            ASSERT_EQ(refused.status, 5) << refused.output;
            ASSERT_NE(ytest::ReadFile(Sandbox() + "/" + kProduct + "/setup.state").find("uninstallation=\"unfinished\""),
                      std::string::npos);
            ASSERT_TRUE(fs::is_symlink(menu + "/Uninstall Sample Product"));
        }

        std::vector<std::string> steps;
        if (c.asks)
            steps = {"wait-window messagebox", "screenshot " + pictures + "question.png",
                     "expect-text messagebox_Info \"Do you want to update the software?\"", "click messagebox_Button2"};
        const Outcome removed = Start(steps + uninstall + std::vector<std::string>{"screenshot " + pictures + "done.png",
                                                                                   "click messagebox_Button1"},
                                      c.program, c.arguments);
        EXPECT_EQ(removed.status, c.status) << removed.output;
        if (!c.link.empty()) fs::remove(c.link);
        EXPECT_EQ(Difference(before, Snapshot(Sandbox())), "");
    }
}

// The menu's "Check for updates", a link to the installed copy started as
// the platform opens a bundle, carries its word: the copy searches for
// updates on the product's update server, which offers none, and the
// product stays as it was.
TEST_F(YWizardRoadsTest, TheMenusUpdateLinkSearchesForUpdates) {
    const std::string pictures = ytest::TempDir() + "/screens/check-";
    const std::string checker =
        Sandbox() + "/root/Library/Application Support/Sorvanta/Menu/Sample Product/Tools/Check for updates";
    ytest::UpdateServer updates;
    updates.SignWith(YSampleProduct::SecretKey());
    updates.SetBoundIndex(commandrun::SampleIndexRoot(), "");
    const std::string program = commandrun::ServedBundle(
        ytest::TempDir() + "/bundle", "127.0.0.1:" + std::to_string(updates.Port()) + "/sampleupdate", "");
    fs::remove_all(Sandbox());
    fs::create_directories(Sandbox() + "/root/Users/Shared");
    fs::create_directories(ytest::TempDir() + "/screens");
    const Outcome installed = Play(ToConfiguration(pictures) + Choose("minimal") + Install(pictures, {}, false),
                                   nullptr, Window::kWizard, program);
    ASSERT_EQ(installed.status, 0) << installed.output;
    ASSERT_TRUE(fs::is_symlink(checker));
    const Tree product = Snapshot(Sandbox());

    const Outcome searched =
        Start({"wait-window messagebox", "screenshot " + pictures + "search.png",
               "expect-text messagebox_Info \"No updates or packages are available at the moment.\"", "key Return"},
              checker + "/Contents/MacOS/setup.bin", "");
    EXPECT_EQ(searched.status, 1) << searched.output;
    const std::vector<ytest::LoopbackRequest> asked = updates.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].Field("op"), "getindex");
    EXPECT_EQ(asked[1].Field("op"), "getindexsignature");
    EXPECT_EQ(Difference(product, Snapshot(Sandbox())), "");
}

// The sample's older products, installed: "Sample Product Classic" where
// its element's "Execute" names it (the applications folder's macro), and
// "Sample Product Preview" in the family's folder. The wizard offers both
// before it opens; Yes starts each one's uninstaller with "uninstall" and
// waits for it, No starts none; the wizard opens either way.
TEST_F(YWizardRoadsTest, TheOlderProductsInstalledAreOfferedAndTheirUninstallersStarted) {
    const std::string pictures = ytest::TempDir() + "/screens/older-";
    const std::string started = ytest::TempDir() + "/older.txt";
    const std::string classic = Sandbox() + "/root/Applications/Sample Product Classic/setup.app";
    const std::string preview = Sandbox() + "/root/Applications/Sorvanta/Sample Product Preview";
    const struct {
        const char* name;
        const char* button;
        std::string started;
    } cases[] = {
        {"Yes", "click messagebox_Button1",
         classic + "/Contents/MacOS/setup.bin uninstall\n" + preview + "/setup.app/Contents/MacOS/setup.bin uninstall\n"},
        {"No", "click messagebox_Button2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Sandbox());
        fs::create_directories(ytest::TempDir() + "/screens");
        ytest::WriteFile(started, "");
        ytest::WriteFile(preview + "/setup.state", "<setup name=\"Sample Product Preview\"/>");
        for (const std::string& program :
             {classic + "/Contents/MacOS/setup.bin", preview + "/setup.app/Contents/MacOS/setup.bin"}) {
            ytest::WriteFile(program, "#!/bin/sh\necho \"$0 $*\" >> '" + started + "'\n");
            ASSERT_EQ(0, chmod(program.c_str(), 0755));
        }
        const Tree before = Snapshot(Sandbox());
        const std::vector<std::string> steps = std::vector<std::string>{"wait-window messagebox",
                                                                        "screenshot " + pictures + c.name + ".png",
                                                                        c.button, "wait-window YSetupWindow"} +
                                               Page("onstart", pictures + c.name + "-welcome.png") +
                                               ExitOn("onstart", pictures + c.name);
        const Outcome outcome = Start(steps, kProgram, "root");
        EXPECT_EQ(outcome.status, 4) << outcome.output;
        EXPECT_EQ(ytest::ReadFile(started), c.started);
        EXPECT_EQ(Difference(before, Snapshot(Sandbox())), "");
    }
}

}  // namespace
