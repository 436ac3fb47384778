/*
 * Steers a forked process, and one that may outlive it, over three pipes made before the fork. The
 * process may call StartOutliving, then End, which reports over ready_ and blocks on go_. The test
 * calls Told first, then Go, then Let for a process that lives on; EndOutliving closes stay_ to
 * release the survivor.
 */
#include "tests/support/YProcessEnds.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "tests/support/YHeldDescriptors.h"
#include "tests/support/YTestSupport.h"

namespace ytest {

namespace {

// Says a line, then reads one: what the process executes.
char* const kWaits[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>("echo; read line"),
                        nullptr};
// Reads until its input ends: the outliving program.
char* const kReads[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>("cat >/dev/null"),
                        nullptr};

// The -1 lets the destructor pass over ends closed earlier.
void Close(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ProcessEnds::ProcessEnds() {
    if (pipe(ready_) != 0 || pipe(go_) != 0 || pipe(stay_) != 0) ready_[0] = -1;
}

ProcessEnds::~ProcessEnds() {
    for (int* fd : {&ready_[0], &ready_[1], &go_[0], &go_[1], &stay_[0], &stay_[1], &outliving_}) Close(*fd);
}

pid_t ProcessEnds::StartOutliving(bool program) {
    // Ends, closed by the exec, once the program runs: what the process
    // held open but closed across exec is then gone from it.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(started[0]);
        if (dup2(stay_[0], 0) != 0) _exit(1);
        // A write end kept here would keep the survivor's own input from ending.
        close(stay_[1]);
        if (program) execv("/bin/sh", kReads);
        close(started[1]);
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(started[1]);
    char byte;
    // Nothing is ever written to started: the read returns 0 once the last write end closes, by
    // exec or by hand.
    while (pid > 0 && read(started[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(started[0]);
    return pid;
}

void ProcessEnds::End(char end, pid_t outliving) {
    char byte = 0;
    if (write(ready_[1], &outliving, sizeof outliving) != sizeof outliving || read(go_[0], &byte, 1) != 1) _exit(1);
    const auto execute = [this] {
        // The shell's echo becomes the byte Go reads, and its read takes the line Let writes.
        if (dup2(go_[0], 0) == 0 && dup2(ready_[1], 1) == 1) execv("/bin/sh", kWaits);
        _exit(1);
    };
    if (end == 'x') execute();
    // A successful exec replaces all threads, so join never returns.
    if (end == 'X') std::thread(execute).join();
    // The raw exit call ends one thread where _exit would end them all; the main thread then shows
    // as 'Z', which Go waits for.
    if (end == 'm') {
        std::thread([this] {
            char line[2];
            if (write(ready_[1], "\n", 1) == 1 && read(go_[0], line, 2) > 0) _exit(0);
            _exit(1);
        }).detach();
        // This thread alone; the process lives on in the other.
        syscall(SYS_exit, 0);
    }
    _exit(0);
}

pid_t ProcessEnds::Told() {
    // Otherwise the test's own write end would keep the read below waiting after the process died.
    Close(ready_[1]);
    Close(go_[0]);
    Close(stay_[0]);
    pid_t told = -1;
    if (read(ready_[0], &told, sizeof told) != sizeof told) return -1;
    // The descriptor stays with this process even if its number is reused, and polls readable once
    // it ends.
    if (told > 0) outliving_ = int(syscall(SYS_pidfd_open, told, 0));
    return told;
}

bool ProcessEnds::Go(char end, pid_t process) {
    if (write(go_[1], "g", 1) != 1) return false;
    if (end != 'x' && end != 'X' && end != 'm') return true;
    char said = 0;
    if (read(ready_[0], &said, 1) != 1) return false;
    return end != 'm' || WaitUntil([&] { return ProcessState(process) == 'Z'; });
}

bool ProcessEnds::Let() { return write(go_[1], "e\n", 2) == 2; }

bool ProcessEnds::EndOutliving(pid_t outliving) {
    struct pollfd ended = {outliving_, POLLIN, 0};
    const bool lived = outliving_ >= 0 && outliving > 0 && poll(&ended, 1, 0) == 0;
    // The survivor sees the end only when no process holds this end, so its starter must be gone
    // too.
    Close(stay_[1]);
    const bool gone = outliving_ >= 0 && poll(&ended, 1, 120 * 1000) == 1;
    Close(outliving_);
    return lived && gone;
}

}  // namespace ytest
