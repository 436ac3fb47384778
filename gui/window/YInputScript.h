#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/YString.h"

namespace YCarbon {
struct EventLoopTimer;
}

// Steps of input played into a running program, one at a time from a
// timer of the event loop, so that they run inside whatever loop runs,
// modal ones included. Steps come from a script text (the file that
// YLIB_WS_SCRIPT names) or from code (the tests' UI driver).
//
// Script lines, one step each (blank lines and lines starting with "#" are
// skipped):
//   click <qualified id>        click <x> <y>          key <name>
//   type "<text>"               wait <ms>              wait-window <id>
//   screenshot <file.png>       expect-text <id> "<text>"
//   wait-shown <qualified id>...
//   wait-text <qualified id> "<text>"
//   label <name>                if-shown <qualified id> goto <label>
// A quoted text takes \" and \\ as escapes. "screenshot" saves the active
// window, or the screen when no window of the program is active;
// "wait-window" waits up to 30 seconds (YLIB_WS_SCRIPT_WAIT seconds when
// set) for the window to be on the screen, "wait-shown" as long for the control (a page of a window, say), or for the
// first of several that is shown, or a window, "wait-text" as long for the
// control to show that text. "label" names the place of
// the next step; "if-shown" goes on there when the window or control is
// shown now, else with the next line: a script follows a road whose windows
// it cannot know in advance (a box that comes or not, boxes until a window
// closes).
class YInputScript {
public:
    // Answers true when done; false runs it again at the next tick. Throws
    // YWindowAutomation::Failure when it cannot run.
    using Step = std::function<bool()>;
    struct Failure {
        int32_t line = 0;
        std::string step;
        std::string reason;
    };
    using FailureHandler = std::function<void(const Failure&)>;

    YInputScript();
    ~YInputScript();
    YInputScript(const YInputScript&) = delete;
    YInputScript& operator=(const YInputScript&) = delete;

    // Adds a step; text and line name it in a failure.
    void Add(Step step, const std::string& text, int32_t line = 0);
    // Adds the steps of a script text; a line that is no step throws
    // YWindowAutomation::Failure naming the line, and nothing is added.
    void Parse(const std::string& script);

    // Plays the steps from the running event loop, every interval seconds.
    void Start(double interval = 0.01);
    void Stop();
    bool Finished() const { return next_ >= steps_.size(); }
    bool Failed() const { return failed_; }
    // Called once when a step fails; the remaining steps are dropped. The
    // default writes "script line N: <step>: <reason>" to the standard
    // error and ends the process with status 3.
    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    // Runs the next step now (the timer's work); true when one ran to its end.
    bool RunNext();

    // When YLIB_WS_SCRIPT names a file, a player of it starts and lives as
    // long as the process; a file that cannot be read or parsed ends the
    // process with status 3.
    static void StartFromEnvironment();

    static void ExitWithFailure(const Failure& failure);

private:
    struct Entry {
        Entry(Step s, std::string t, int32_t l) : step(std::move(s)), text(std::move(t)), line(l) {}
        Step step;
        std::string text;
        int32_t line;
        // A jump: once the step is done, the play goes on at target when
        // this answers true.
        std::function<bool()> jumpIf{};
        size_t target = 0;
    };
    static void Tick(YCarbon::EventLoopTimer* timer, void* self);
    void Fail(const Entry& entry, const std::string& reason);

    std::vector<Entry> steps_;
    size_t next_ = 0;
    bool failed_ = false;
    bool running_ = false;
    // The process's own player, whose waits the loop's guard spares.
    bool guardsLoop_ = false;
    YCarbon::EventLoopTimer* timer_ = nullptr;
    FailureHandler onFailure_;
};
