#pragma once

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <system_error>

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
    }
    void SetInfoText(const YString& text, bool markup) override {
        if (next_ != nullptr) next_->SetInfoText(text, markup);
    }
    void SetFileBar(int64 minimum, int64 maximum, int64 position) override {
        if (next_ != nullptr) next_->SetFileBar(minimum, maximum, position);
    }
    void SetTotalBar(int64 minimum, int64 maximum, int64 position) override {
        if (next_ != nullptr) next_->SetTotalBar(minimum, maximum, position);
        if (at_ == kCopied && maximum > 0 && position >= maximum) Fail();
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

}  // namespace enginetest
