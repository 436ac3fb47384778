/*
 * Carries the installer's messages, questions and progress over the terminal. Boxes become lines
 * that PutLine flushes at once, and a question loops over ReadAnswer until the answer is
 * understood. Progress remembers its last text so that repeats stay silent, and while a
 * cancellable one is open a SIGINT handler sets a flag that IsCancelled polls.
 */
#include "setup/app/YSetupConsoleFeedback.h"

#include <signal.h>

#include <cstdio>
#include <string>

#include "core/YSharedBuffer.h"
#include "gui/window/YWindowSystemCarbon.h"

namespace {

// Written from the signal handler, hence volatile sig_atomic_t. It is cleared when catching
// starts, so an earlier Ctrl+C does not cancel the next progress.
volatile sig_atomic_t g_interrupted = 0;
struct sigaction g_previous;

void OnInterrupt(int) { g_interrupted = 1; }

std::string Utf8(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

void PutLine(const char* label, const YString& text) {
    std::fputs(label, stdout);
    std::fputs(Utf8(text).c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The answer line without its line end and surrounding blanks, in lower case.
std::string ReadAnswer() {
    char buffer[256];
    // The end of the input or a read error gives an empty answer, which AskYesNo takes as Yes, so
    // a run without input does not ask forever.
    if (std::fgets(buffer, sizeof buffer, stdin) == nullptr) return std::string();
    std::string answer(buffer);
    while (!answer.empty() && (unsigned char)answer.back() <= ' ') answer.pop_back();
    size_t start = 0;
    while (start < answer.size() && (unsigned char)answer[start] <= ' ') ++start;
    answer.erase(0, start);
    for (char& c : answer)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return answer;
}

}  // namespace

YSetupConsoleFeedback::~YSetupConsoleFeedback() { CatchInterrupt(false); }

void YSetupConsoleFeedback::CatchInterrupt(bool on) {
    // A second switch-on must not reach sigaction: it would store OnInterrupt itself in
    // g_previous, and the former handling could not be put back.
    if (on == catching_) return;
    catching_ = on;
    if (!on) {
        sigaction(SIGINT, &g_previous, nullptr);
        return;
    }
    g_interrupted = 0;
    struct sigaction action = {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Lets slow system calls that the signal interrupts, such as a read, resume instead of failing
    // with EINTR; the run learns of the interrupt by polling.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previous);
}

void YSetupConsoleFeedback::OpenProgress(const YString& text, int64, int64, bool cancellable) {
    CatchInterrupt(cancellable);
    progressText_ = Utf8(text);
    PutLine("Progress: ", text);
}

void YSetupConsoleFeedback::SetProgress(const YString& text, int64, int64, int64) {
    // Only a changed text prints a line; a moved position alone prints nothing, or it would flood
    // the terminal.
    if (Utf8(text) == progressText_) return;
    progressText_ = Utf8(text);
    PutLine("Progress: ", text);
}

void YSetupConsoleFeedback::SetPosition(int64) {}

void YSetupConsoleFeedback::ShowProgress() {}

void YSetupConsoleFeedback::HideProgress() {}

void YSetupConsoleFeedback::CloseProgress() {
    CatchInterrupt(false);
    progressText_.clear();
}

bool YSetupConsoleFeedback::IsCancelled() { return catching_ && g_interrupted != 0; }

bool YSetupConsoleFeedback::AskYesNo(const YString& question, Owner, bool) {
    PutLine("Question: ", question);
    for (;;) {
        const std::string answer = ReadAnswer();
        if (answer.empty() || answer == "y" || answer == "yes") {
            PutLine("Answer: ", YString("Yes"));
            return true;
        }
        if (answer == "n" || answer == "no") {
            PutLine("Answer: ", YString("No"));
            return false;
        }
        PutLine("", YString("Please answer yes or no."));
    }
}

void YSetupConsoleFeedback::ShowInformation(const YString& text, Owner, bool) { PutLine("Information: ", text); }

void YSetupPrintError(const YString& text) { PutLine("Error: ", text); }

void YSetupPrintNote(const YString& text) { PutLine("", text); }

void YSetupConsoleFeedback::ShowError(const YString& text, Owner) { YSetupPrintError(text); }

void YSetupConsoleFeedback::SetClipboardText(const YString& text) { YWindowSystemCarbon::SetClipboardText(text); }

void YSetupConsoleFeedback::ShowText(const YString& prompt, const YString& text) {
    PutLine("", prompt);
    PutLine("", text);
}
