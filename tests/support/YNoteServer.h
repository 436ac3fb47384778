#pragma once

#include <condition_variable>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/YLoopbackServer.h"

namespace ytest {

// The note endpoint on loopback: POST "/submitnoteprog.php", a form body
// (name=value pairs joined by '&'). Each note is stored twice: the raw body
// as received, and its fields in order with %XX decoded (a client that sends
// values unencoded gets them split at every '&' it sent). Any other path or
// method gets 404 and stores nothing.
//
// Ports: NoteServer() listens on an ephemeral port; NoteServer(port) on a
// fixed one. A test names Address() as the definition's "noteaddress" or
// Url("/submitnoteprog.php") as the note's URL.
//
// Answers (SetAnswer): kEmpty, 200 with an empty body (the note is
// accepted); kText, 200 with the text of SetAnswerText as the body (the
// client reports it as the server's message); kNone, the connection is
// closed without any reply.
class NoteServer : public LoopbackServer {
public:
    enum Answer { kEmpty, kText, kNone };

    struct Note {
        std::string body;
        std::vector<std::pair<std::string, std::string>> fields;
    };

    explicit NoteServer(uint16_t port = 0, int idleLimitMs = kNoIdleLimit);
    ~NoteServer() override;

    void SetAnswer(Answer answer);
    void SetAnswerText(const std::string& text);
    // The notes posted so far, in order.
    std::vector<Note> Notes();

protected:
    void Serve(const LoopbackRequest& request, int index, Connection& connection) override;

private:
    std::mutex mutex_;
    Answer answer_ = kEmpty;
    std::string text_ = "The note was refused.";
    std::vector<Note> notes_;
};

// The note server that an uninstaller reports to before it starts its
// work: it stops the uninstaller's process as the note comes (once that
// process holds a whole-file lock, the installer's, so that another
// process's note stops nothing) and answers only once let go, so that the
// uninstaller waits there, holding its product, for as long as the test
// needs. Its idle limit is an hour.
class HoldingNoteServer : public NoteServer {
public:
    HoldingNoteServer();
    // Holds the next note of process pid.
    void Hold(pid_t pid);
    // Waits until the held note came; false when the process ended first.
    bool WaitForNote(pid_t pid);
    void LetGo();

protected:
    void Serve(const LoopbackRequest& request, int index, Connection& connection) override;

private:
    std::mutex holdMutex_;
    std::condition_variable changed_;
    pid_t pid_ = -1;
    bool noted_ = false;
    bool let_ = false;
};

}  // namespace ytest
