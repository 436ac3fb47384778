#include "gui/window/YInputScript.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "core/YSharedBuffer.h"
#include "gui/window/YControl.h"
#include "gui/window/YWindowAutomation.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonAutomation.h"
#include "platform/YPersonsRun.h"

namespace {

using YWindowAutomation::Failure;
using YWindowAutomation::FromUtf8;
using YWindowAutomation::ToUtf8;

// A script is lines typed by hand: far more than any holds is refused.
constexpr size_t kScriptLimit = size_t(16) << 20;

// How long "wait-window" and "wait-shown" wait, in seconds, unless
// YLIB_WS_SCRIPT_WAIT says otherwise: a slow or crowded machine, or a
// sanitizer build, may take longer to open a window.
constexpr int32_t kDefaultWaitSeconds = 30;
constexpr int32_t kLongestWaitSeconds = 86400;

// Splits a line into words; a word in double quotes keeps its spaces and
// takes \" and \\ as escapes.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                word.push_back(c);
            }
            if (!closed)
                throw Failure("a quoted text is not closed");
            // A quoted word is marked so that it can be told from a bare one.
            words.push_back("\"" + word);
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            word.push_back(line[i++]);
        words.push_back(word);
    }
    return words;
}

bool IsQuoted(const std::string& word) { return !word.empty() && word[0] == '"'; }
std::string Unquoted(const std::string& word) { return IsQuoted(word) ? word.substr(1) : word; }

bool ParseInt(const std::string& word, int32_t& value) {
    if (word.empty() || IsQuoted(word))
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < -1000000 || parsed > 1000000)
        return false;
    value = int32_t(parsed);
    return true;
}

void Expect(bool condition, const char* usage) {
    if (!condition)
        throw Failure(std::string("expected ") + usage);
}

// The limit of the script's waits, read when a wait step is made.
int32_t WaitSeconds() {
    const char* text = YPlatform::SessionValue("YLIB_WS_SCRIPT_WAIT");
    if (text == nullptr || *text == '\0') return kDefaultWaitSeconds;
    int32_t seconds = 0;
    if (!ParseInt(text, seconds) || seconds < 1 || seconds > kLongestWaitSeconds)
        throw Failure("YLIB_WS_SCRIPT_WAIT=\"" + std::string(text) + "\" is no whole number of seconds from 1 to " +
                      std::to_string(kLongestWaitSeconds));
    return seconds;
}

// A step that waits up to WaitSeconds() for the condition, failing with
// "<failure> within <n> seconds". What it waits for may wait on other
// threads and processes, which run in real time while the headless clock
// is virtual: both must pass.
YInputScript::Step WaitUntil(const std::string& failure, std::function<bool()> condition) {
    const int32_t seconds = WaitSeconds();
    const std::string message =
        failure + " within " + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
    auto deadline = std::make_shared<double>(-1);
    auto realDeadline = std::make_shared<std::chrono::steady_clock::time_point>();
    return [message, seconds, condition, deadline, realDeadline] {
        const double now = YCarbon::GetCurrentEventTime();
        const auto realNow = std::chrono::steady_clock::now();
        if (*deadline < 0) {
            *deadline = now + seconds;
            *realDeadline = realNow + std::chrono::seconds(seconds);
        }
        if (condition()) return true;
        if (now >= *deadline && realNow >= *realDeadline) throw Failure(message);
        return false;
    };
}

// Whether the window, or the control in a shown window, is shown now.
bool IsShown(const YString& id) {
    YControl* control = YWindowAutomation::Find(id);
    if (control == nullptr) return false;
    if (control->IsWindow()) return YWindowAutomation::IsWindowShown(control);
    return YWindowAutomation::IsWindowShown(control->ownerWindow) && control->IsDisplayed();
}

YInputScript::Step MakeStep(const std::vector<std::string>& words) {
    // Only spaces and tabs make a blank line; other white space is no step.
    if (words.empty())
        throw Failure("expected a step");
    const std::string& verb = words[0];
    const size_t args = words.size() - 1;
    if (verb == "click") {
        int32_t x = 0;
        int32_t y = 0;
        if (args == 2 && ParseInt(words[1], x) && ParseInt(words[2], y))
            return [x, y] {
                YWindowAutomation::ClickAt(x, y);
                return true;
            };
        Expect(args == 1, "click <qualified id> or click <x> <y>");
        const YString id = FromUtf8(Unquoted(words[1]));
        return [id] {
            YWindowAutomation::Click(YWindowAutomation::Require(id));
            return true;
        };
    }
    if (verb == "key") {
        Expect(args == 1, "key <name>");
        YCarbon::NamedKey key;
        if (!YCarbon::LookupKeyName(words[1], key))
            throw Failure("unknown key \"" + words[1] + "\"");
        const std::string name = words[1];
        return [name] {
            YWindowAutomation::PressKey(name);
            return true;
        };
    }
    if (verb == "type") {
        Expect(args == 1 && IsQuoted(words[1]), "type \"<text>\"");
        const YString text = FromUtf8(Unquoted(words[1]));
        return [text] {
            YWindowAutomation::TypeText(text);
            return true;
        };
    }
    if (verb == "wait") {
        int32_t ms = 0;
        Expect(args == 1 && ParseInt(words[1], ms) && ms >= 0, "wait <milliseconds>");
        auto deadline = std::make_shared<double>(-1);
        return [ms, deadline] {
            const double now = YCarbon::GetCurrentEventTime();
            if (*deadline < 0)
                *deadline = now + ms / 1000.0;
            return now >= *deadline;
        };
    }
    if (verb == "wait-window") {
        Expect(args == 1, "wait-window <id>");
        const YString id = FromUtf8(Unquoted(words[1]));
        return WaitUntil("the window did not open", [id] {
            YControl* window = YWindowAutomation::Find(id);
            return window != nullptr && window->IsWindow() && YWindowAutomation::IsWindowShown(window);
        });
    }
    if (verb == "wait-shown") {
        // Several ids: whichever is shown first, when the road may go either way.
        Expect(args >= 1, "wait-shown <qualified id>...");
        std::vector<YString> ids;
        for (size_t i = 1; i < words.size(); ++i) ids.push_back(FromUtf8(Unquoted(words[i])));
        return WaitUntil(ids.size() == 1 ? "the control was not shown" : "none of the controls was shown",
                         [ids] {
                             for (const YString& id : ids)
                                 if (IsShown(id)) return true;
                             return false;
                         });
    }
    if (verb == "wait-text") {
        // What another thread puts into a control, a run's progress say.
        Expect(args == 2 && IsQuoted(words[2]), "wait-text <qualified id> \"<text>\"");
        const YString id = FromUtf8(Unquoted(words[1]));
        const std::string expected = Unquoted(words[2]);
        return WaitUntil("the text was not shown", [id, expected] {
            YControl* control = YWindowAutomation::Find(id);
            return control != nullptr && ToUtf8(YWindowAutomation::Text(*control)) == expected;
        });
    }
    if (verb == "screenshot") {
        Expect(args == 1, "screenshot <file.png>");
        const YString path = FromUtf8(Unquoted(words[1]));
        return [path] {
            // With the rights of the person the script is read for: a
            // folder or file they may not write to is refused.
            const YPlatform::InvokingPersonsRights rights;
            if (rights.Error() != 0)
                throw Failure("cannot write \"" + ToUtf8(path) + "\" with the rights of the person the run is for");
            YWindowAutomation::SavePng(YWindowAutomation::ActiveWindow(), path);
            return true;
        };
    }
    if (verb == "expect-text") {
        Expect(args == 2 && IsQuoted(words[2]), "expect-text <id> \"<text>\"");
        const YString id = FromUtf8(Unquoted(words[1]));
        const std::string expected = Unquoted(words[2]);
        return [id, expected] {
            const std::string shown = ToUtf8(YWindowAutomation::Text(YWindowAutomation::Require(id)));
            if (shown != expected)
                throw Failure("the text is \"" + shown + "\", not \"" + expected + "\"");
            return true;
        };
    }
    throw Failure("unknown step \"" + verb + "\"");
}

}  // namespace

YInputScript::YInputScript() : onFailure_(&YInputScript::ExitWithFailure) {}

YInputScript::~YInputScript() { Stop(); }

void YInputScript::Add(Step step, const std::string& text, int32_t line) {
    steps_.push_back(Entry{std::move(step), text, line});
}

void YInputScript::Parse(const std::string& script) {
    std::vector<Entry> parsed;
    // Places by name, and the jumps to them with their lines.
    std::map<std::string, size_t> labels;
    std::vector<std::pair<std::string, size_t>> jumps;
    std::istringstream lines(script);
    std::string line;
    int32_t number = 0;
    const auto fail = [&](const std::string& text, const std::string& reason) {
        return YWindowAutomation::Failure("script line " + std::to_string(number) + ": " + text + ": " + reason);
    };
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::string text = line.substr(first);
        try {
            const std::vector<std::string> words = Words(text);
            if (!words.empty() && words[0] == "label") {
                Expect(words.size() == 2 && !IsQuoted(words[1]), "label <name>");
                if (!labels.emplace(words[1], parsed.size()).second)
                    throw YWindowAutomation::Failure("the label \"" + words[1] + "\" is there already");
                continue;
            }
            if (!words.empty() && words[0] == "if-shown") {
                Expect(words.size() == 4 && words[2] == "goto" && !IsQuoted(words[3]),
                       "if-shown <qualified id> goto <label>");
                const YString id = FromUtf8(Unquoted(words[1]));
                jumps.emplace_back(words[3], parsed.size());
                Entry entry{[] { return true; }, text, number};
                entry.jumpIf = [id] { return IsShown(id); };
                parsed.push_back(std::move(entry));
                continue;
            }
            parsed.push_back(Entry{MakeStep(words), text, number});
        } catch (const YWindowAutomation::Failure& failure) {
            throw fail(text, failure.what());
        }
    }
    const size_t base = steps_.size();
    for (const auto& [label, at] : jumps) {
        const auto found = labels.find(label);
        if (found == labels.end()) {
            number = parsed[at].line;
            throw fail(parsed[at].text, "there is no label \"" + label + "\"");
        }
        parsed[at].target = base + found->second;
    }
    for (Entry& entry : parsed)
        steps_.push_back(std::move(entry));
}

void YInputScript::Start(double interval) {
    if (timer_ != nullptr)
        return;
    YCarbon::InstallEventLoopTimer(interval, interval, &YInputScript::Tick, this, &timer_);
}

void YInputScript::Stop() {
    if (timer_ == nullptr)
        return;
    YCarbon::RemoveEventLoopTimer(timer_);
    timer_ = nullptr;
}

void YInputScript::Tick(YCarbon::EventLoopTimer*, void* self) {
    auto* script = static_cast<YInputScript*>(self);
    script->RunNext();
    if (!script->Finished())
        return;
    script->Stop();
    // Played to its end, it waits for nothing more, and no input comes but
    // its own: a window left waiting for input waits in vain, and the
    // loop's guard ends it as soon as it would end any loop that never ends.
    if (script->guardsLoop_ && !script->Failed())
        YCarbon::Headless::SetLoopGuard(YCarbon::Headless::kLoopGuardVirtualSeconds,
                                        YCarbon::Headless::kLoopGuardRealSeconds);
}

bool YInputScript::RunNext() {
    // A step that shows a window of its own must not run the next one.
    if (running_ || Finished())
        return false;
    running_ = true;
    // A copy: a step may add steps.
    const Entry entry = steps_[next_];
    bool done = false;
    try {
        done = entry.step();
    } catch (const YWindowAutomation::Failure& failure) {
        running_ = false;
        Fail(entry, failure.what());
        return false;
    } catch (const std::exception& e) {
        running_ = false;
        Fail(entry, e.what());
        return false;
    }
    running_ = false;
    if (!done)
        return false;
    next_ = entry.jumpIf && entry.jumpIf() ? entry.target : next_ + 1;
    return true;
}

void YInputScript::Fail(const Entry& entry, const std::string& reason) {
    const Failure failure{entry.line, entry.text, reason};
    failed_ = true;
    next_ = steps_.size();
    Stop();
    if (onFailure_)
        onFailure_(failure);
}

void YInputScript::ExitWithFailure(const Failure& failure) {
    std::fprintf(stderr, "script line %d: %s: %s\n", int(failure.line), failure.step.c_str(),
                 failure.reason.c_str());
    std::fflush(stderr);
    _exit(3);
}

void YInputScript::StartFromEnvironment() {
    static bool started = false;
    const char* path = YPlatform::SessionValue("YLIB_WS_SCRIPT");
    if (started || path == nullptr || *path == '\0')
        return;
    started = true;
    // With the rights of the person a run with administrator rights was
    // started for: a file they may not read is refused unseen.
    std::string text;
    if (YPlatform::ReadAsInvokingPerson(path, kScriptLimit, &text) != 0) {
        ExitWithFailure(Failure{0, path, "the script cannot be read"});
        return;
    }
    // Lives as long as the process, like the loop it plays into.
    static YInputScript* player = new YInputScript();
    try {
        player->Parse(text);
        // The headless loop's guard ends a run whose windows wait for input
        // that never comes; it must not end one of the script's waits first.
        YCarbon::Headless::SetLoopGuard(YCarbon::Headless::kLoopGuardVirtualSeconds,
                                        std::max(YCarbon::Headless::kLoopGuardRealSeconds, 2.0 * WaitSeconds()));
        player->guardsLoop_ = true;
    } catch (const YWindowAutomation::Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        std::fflush(stderr);
        _exit(3);
    }
    player->Start();
}
