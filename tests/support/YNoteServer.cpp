/*
 * Records form posts on loopback for a test and can freeze the posting process in the middle of
 * its request. NoteServer's Serve stores the note and sends the configured answer; the holding
 * server's Serve runs before it, stops the process and waits. A test calls Hold, then WaitForNote,
 * then LetGo, which meet Serve in the state under holdMutex_.
 */
#include "tests/support/YNoteServer.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace ytest {

NoteServer::NoteServer(uint16_t port, int idleLimitMs) : LoopbackServer(port, idleLimitMs) { Start(); }

NoteServer::~NoteServer() { Stop(); }

void NoteServer::SetAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
}

void NoteServer::SetAnswerText(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
}

std::vector<NoteServer::Note> NoteServer::Notes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return notes_;
}

void NoteServer::Serve(const LoopbackRequest& request, int, Connection& connection) {
    if (request.method != "POST" || request.path != "/submitnoteprog.php") {
        connection.Reply("404 Not Found", "Not found.");
        return;
    }
    Answer answer;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored before the answer is looked at, so a note answered with kNone is kept too.
        notes_.push_back(Note{request.body, ParseForm(request.body)});
        answer = answer_;
        text = text_;
    }
    if (answer == kEmpty) connection.Reply("200 OK", "");
    if (answer == kText) connection.Reply("200 OK", text);
}

namespace {

// Whether process pid holds a whole-file lock (the installer's lock), as
// the kernel lists them.
bool HoldsALock(pid_t pid) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access;
        long owner = 0;
        // A holder's line reads "1: FLOCK ADVISORY WRITE 1234 ...". A waiter's has "->" as its
        // second field, so it does not count.
        if (fields >> number >> kind >> mode >> access >> owner && kind == "FLOCK" && owner == long(pid)) return true;
    }
    return false;
}

}  // namespace

HoldingNoteServer::HoldingNoteServer() : NoteServer(0, 3600000) {}

void HoldingNoteServer::Hold(pid_t pid) {
    std::lock_guard<std::mutex> lock(holdMutex_);
    pid_ = pid;
    noted_ = let_ = false;
}

bool HoldingNoteServer::WaitForNote(pid_t pid) {
    std::unique_lock<std::mutex> lock(holdMutex_);
    while (!noted_) {
        siginfo_t ended{};
        // WNOWAIT leaves the exit status for the test to collect. With WNOHANG si_pid stays 0
        // while the child runs, hence the comparison.
        if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid) return false;
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void HoldingNoteServer::LetGo() {
    std::lock_guard<std::mutex> lock(holdMutex_);
    let_ = true;
    changed_.notify_all();
}

void HoldingNoteServer::Serve(const LoopbackRequest& request, int index, Connection& connection) {
    {
        std::unique_lock<std::mutex> lock(holdMutex_);
        if (pid_ > 0 && HoldsALock(pid_)) {
            kill(pid_, SIGSTOP);
            noted_ = true;
            // The waits below release holdMutex_, which lets WaitForNote and LetGo in.
            changed_.notify_all();
            while (!let_ && Running()) changed_.wait_for(lock, std::chrono::milliseconds(20));
            // Continued before the reply, and pid_ cleared, so one Hold stops one request.
            kill(pid_, SIGCONT);
            pid_ = -1;
        }
    }
    NoteServer::Serve(request, index, connection);
}

}  // namespace ytest
