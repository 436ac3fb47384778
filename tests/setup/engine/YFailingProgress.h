#pragma once

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <system_error>

#include "app/YThread.h"
#include "setup/engine/YInstallLog.h"
#include "tests/setup/engine/YSetupTestText.h"

namespace enginetest {

// A worker's progress sink that throws, once, at one point of the run what
// a failing process throws there; the rest goes on to the sink it stands in
// front of, if any.
class FailingProgress : public YInstallProgress {
public:
    enum Point {
        kNowhere,
        kChecking,   // the first status text, before anything is made
        kCopied,     // the total bar at its end: every file copied
        kShortcuts,  // "Creating shortcuts...": the files are in place
        kRecording,  // "Updating installation state...": an update's files are written
        kUnderway,   // the total bar past its start: part of the work is done
    };
    // What is thrown.
    static void OutOfMemory() { throw std::bad_alloc(); }
    static void NoThread() { throw std::system_error(EAGAIN, std::system_category()); }
    static void NoExceptionClass() { throw 7; }

    FailingProgress(Point at, std::function<void()> failure, YInstallProgress* next = nullptr)
        : at_(at), failure_(std::move(failure)), next_(next) {}

    void SetStatusText(const YString& text) override {
        if (next_ != nullptr) next_->SetStatusText(text);
        const std::string said = ytest::Utf8(text);
        if ((at_ == kChecking && said == "Checking installation...") ||
            (at_ == kShortcuts && said == "Creating shortcuts..."))
            Fail();
    }
    void SetItemText(const YString& text) override {
        if (next_ != nullptr) next_->SetItemText(text);
        if (at_ == kRecording && ytest::Utf8(text) == "Updating installation state...") Fail();
    }
    void SetInfoText(const YString& text, bool markup) override {
        if (next_ != nullptr) next_->SetInfoText(text, markup);
    }
    void SetFileBar(int64 minimum, int64 maximum, int64 position) override {
        if (next_ != nullptr) next_->SetFileBar(minimum, maximum, position);
    }
    void SetTotalBar(int64 minimum, int64 maximum, int64 position) override {
        if (next_ != nullptr) next_->SetTotalBar(minimum, maximum, position);
        if ((at_ == kCopied && maximum > 0 && position >= maximum) || (at_ == kUnderway && position > minimum))
            Fail();
    }

    bool failed = false;

private:
    void Fail() {
        if (failed) return;
        failed = true;
        failure_();
    }

    Point at_;
    std::function<void()> failure_;
    YInstallProgress* next_;
};

// One case of a table of failures: where the run fails, how, and the message
// the window is expected to show.
struct FailureCase {
    const char* name;
    FailingProgress::Point at;
    void (*failure)();
    const char* message;
};

// Runs body while the system refuses to make any thread, as it does when
// the address space is used up.
template <class Body>
void WithoutThreads(Body body) {
    const YThreadCreateFunction previous =
        YSetThreadCreateFunction([](pthread_t*, void* (*)(void*), void*) { return EAGAIN; });
    body();
    YSetThreadCreateFunction(previous);
}

}  // namespace enginetest
