#pragma once
#include <sys/types.h>

// The ends of a forked process that holds something a test looks at, other
// than its plain end: it executes a program (from its main thread or
// another), its main thread ends while another lives on, or a process it
// started outlives it. The test and the process talk through pipes made
// before the fork; the process's side uses system calls alone.
namespace ytest {

class ProcessEnds {
public:
    ProcessEnds();
    ~ProcessEnds();
    ProcessEnds(const ProcessEnds&) = delete;
    ProcessEnds& operator=(const ProcessEnds&) = delete;

    // In the forked process: starts a process that lives until the test
    // lets it end (EndOutliving): a program where program (returning once
    // it runs), else a copy of this one. Its process, or -1.
    pid_t StartOutliving(bool program);
    // In the forked process, once it holds what the test looks at: tells
    // the test outliving (or 0), waits for its word, then ends as end says.
    // 'x' executes a program, 'X' does so from another thread, 'm' ends its
    // main thread and lives on in another: each says so, then ends once the
    // test lets it (Let). Anything else ends it at once.
    [[noreturn]] void End(char end, pid_t outliving);

    // In the test: what the process told (End), 0 for none, -1 for nothing.
    pid_t Told();
    // In the test: gives the word; for 'x', 'X' and 'm' returns once the
    // process lives on as told (its main thread ended, for 'm'). False
    // where it did not say so.
    bool Go(char end, pid_t process);
    // In the test: lets a process that lives on as told end.
    bool Let();
    // In the test: lets the outliving process end and waits for its end;
    // false where it had ended before or did not end.
    bool EndOutliving(pid_t outliving);

private:
    int ready_[2] = {-1, -1};  // the process to the test
    int go_[2] = {-1, -1};     // the test to the process
    int stay_[2] = {-1, -1};   // read by the outliving process until the test closes it
    int outliving_ = -1;       // a descriptor of the outliving process, in the test
};

}  // namespace ytest
