/*
 * Lets a test play the user of a setup run. The test sets answers, defaultAnswer and cancelFrom
 * beforehand, passes the object on as a YSetupFeedback, and afterwards compares the recorded
 * calls, in order, with what it expects. Utf8 turns each shown text into a std::string for the
 * record, and Text converts the other way. Questions and cancel checks use up state, so a second
 * run with the same object carries on where the first stopped.
 */
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "setup/engine/YSetupFeedback.h"

namespace ytest {

// The length comes from the buffer and not from a terminator, so a zero byte inside the text does
// not cut the result short.
inline std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

inline YString Text(const std::string& text) {
    YSharedBuffer bytes;
    bytes.Resize(int32(text.size()));
    // The cast keeps the byte value where char is signed: the byte 0xC3, read as -61, is stored as
    // 195. AssignUtf8 then decodes the sequence as a whole.
    for (size_t i = 0; i < text.size(); ++i) bytes.Writable().Data()[i] = uint8(text[i]);
    YString out;
    out.AssignUtf8(bytes);
    return out;
}

// Answers the modes from a script and records what they showed, one line
// per call: "open|text|min|max|cancel", "progress|text|min|max|position",
// "position|n", "show", "hide", "close", "ask|owner|markup|text",
// "info|owner|markup|text", "error|owner|text", "clipboard|text", "text|prompt|text".
class ScriptedFeedback : public YSetupFeedback {
public:
    // Answers to the questions in turn; when they run out, defaultAnswer.
    std::deque<bool> answers;
    bool defaultAnswer = true;
    // IsCancelled answers true from its n-th call on (counting from 0).
    int cancelFrom = -1;

    std::vector<std::string> calls;
    // Counts the checks made while cancelFrom is 0 or more; with -1 it stays at 0.
    int cancelChecks = 0;
    bool open = false;

    void OpenProgress(const YString& text, int64 minimum, int64 maximum, bool cancellable) override {
        open = true;
        calls.push_back("open|" + Utf8(text) + "|" + std::to_string(minimum) + "|" + std::to_string(maximum) + "|" +
                        (cancellable ? "1" : "0"));
    }
    void SetProgress(const YString& text, int64 minimum, int64 maximum, int64 position) override {
        calls.push_back("progress|" + Utf8(text) + "|" + std::to_string(minimum) + "|" + std::to_string(maximum) +
                        "|" + std::to_string(position));
    }
    void SetPosition(int64 position) override { calls.push_back("position|" + std::to_string(position)); }
    void ShowProgress() override { calls.push_back("show"); }
    void HideProgress() override { calls.push_back("hide"); }
    void CloseProgress() override {
        // A close is recorded only after an open, so closing twice leaves a single "close" in the
        // record.
        if (open) calls.push_back("close");
        open = false;
    }
    // The count is compared before it is raised: with cancelFrom 2, the first two checks see 0 and
    // 1 and answer false, and the third sees 2 and answers true.
    bool IsCancelled() override { return cancelFrom >= 0 && cancelChecks++ >= cancelFrom; }
    bool AskYesNo(const YString& question, Owner owner, bool markup) override {
        // The question is recorded before an answer is picked, so unscripted ones show up too. The
        // owner is written as the number of its enumerator.
        calls.push_back("ask|" + std::to_string(int(owner)) + "|" + (markup ? "1" : "0") + "|" + Utf8(question));
        if (answers.empty()) return defaultAnswer;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowInformation(const YString& text, Owner owner, bool markup) override {
        calls.push_back("info|" + std::to_string(int(owner)) + "|" + (markup ? "1" : "0") + "|" + Utf8(text));
    }
    void ShowError(const YString& text, Owner owner) override {
        calls.push_back("error|" + std::to_string(int(owner)) + "|" + Utf8(text));
    }
    void SetClipboardText(const YString& text) override { calls.push_back("clipboard|" + Utf8(text)); }
    void ShowText(const YString& prompt, const YString& text) override {
        calls.push_back("text|" + Utf8(prompt) + "|" + Utf8(text));
    }

    // The calls that begin with prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        // A call shorter than the prefix simply does not match, and an empty prefix returns every
        // call. Ending the prefix with the bar, as in "open|", ties it to the whole name.
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
        return out;
    }
};

}  // namespace ytest
