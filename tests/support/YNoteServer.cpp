#include "tests/support/YNoteServer.h"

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
        notes_.push_back(Note{request.body, ParseForm(request.body)});
        answer = answer_;
        text = text_;
    }
    if (answer == kEmpty) connection.Reply("200 OK", "");
    if (answer == kText) connection.Reply("200 OK", text);
}

}  // namespace ytest
