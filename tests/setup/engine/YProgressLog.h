/*
 * Gives a run a progress sink that keeps what it is told in memory for a test to compare
 * afterwards. Texts of all kinds share one list, so their relative order survives.
 */
#pragma once

#include <string>
#include <vector>

#include "setup/engine/YInstallLog.h"
#include "tests/support/YTestSupport.h"

namespace enginetest {

// Records the texts, and the bars' last positions in compact form.
class ProgressLog : public YInstallProgress {
public:
    std::vector<std::string> texts;
    int bars = 0;
    std::string lastTotal;
    void SetStatusText(const YString& text) override { texts.push_back("status " + ytest::Utf8(text)); }
    void SetItemText(const YString& text) override { texts.push_back("item " + ytest::Utf8(text)); }
    void SetInfoText(const YString& text, bool markup) override {
        texts.push_back(std::string(markup ? "markup " : "info ") + ytest::Utf8(text));
    }
    void SetFileBar(int64, int64, int64) override { ++bars; }
    void SetTotalBar(int64 minimum, int64 maximum, int64 position) override {
        // Shares the counter with SetFileBar, so moving both bars once adds two.
        ++bars;
        lastTotal = std::to_string(minimum) + ".." + std::to_string(maximum) + " at " + std::to_string(position);
    }
};

}  // namespace enginetest
