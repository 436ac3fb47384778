// The sample's loopback servers for manual trials and the run command: the
// update server (the build's update packages and index), two download
// mirrors (the web downloader's file and its maker's signed statement; the
// second one slower) and the note
// endpoint, all on 127.0.0.1.
//
//   ysample-servers [--root <folder>] [--ephemeral] [--wait <seconds>]
//                   [--idle <seconds>] [--mirror-delay <ms>] [--corrupt <offset>]
//                   [--trickle <ms>] [--quiet]
//
// --root: the build's samples folder (default: this build's). --ephemeral:
// ports the system chooses instead of the fixed ones (18481 to 18484).
// --wait: while another program (another run's servers) holds a fixed
// port, try again for up to that many seconds (default 0: give up at once).
// --idle: stop after that many seconds without a request (default 600).
// --mirror-delay: the second mirror's delay (default 200 ms). --corrupt: the
// first mirror serves its data with the byte at that offset inverted.
// --trickle: the first mirror sends its data one byte every that many ms.
//
// It prints one line per server ("update http://127.0.0.1:18481/sampleupdate"),
// then one line per request it serves, and stops on SIGINT or SIGTERM or
// after the idle time.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/support/YMirrorServer.h"
#include "tests/support/YNoteServer.h"
#include "tests/support/YUpdateServer.h"
#include "tools/YSampleProduct.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

int Usage() {
    std::fprintf(stderr,
                 "usage: ysample-servers [--root <folder>] [--ephemeral] [--wait <seconds>] [--idle <seconds>] "
                 "[--mirror-delay <ms>] [--corrupt <offset>] [--trickle <ms>] [--quiet]\n");
    return 2;
}

struct Logged {
    const char* name;
    ytest::LoopbackServer* server;
    size_t printed;
};

}  // namespace

int main(int argc, char** argv) {
    std::string root = YSAMPLE_BUILD_DIR;
    bool ephemeral = false;
    bool quiet = false;
    long idleSeconds = 600;
    long waitSeconds = 0;
    int mirrorDelay = 200;
    long long corrupt = -1;
    int trickle = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--root" && hasValue) root = argv[++i];
        else if (a == "--idle" && hasValue) idleSeconds = std::atol(argv[++i]);
        else if (a == "--wait" && hasValue) waitSeconds = std::atol(argv[++i]);
        else if (a == "--mirror-delay" && hasValue) mirrorDelay = std::atoi(argv[++i]);
        else if (a == "--corrupt" && hasValue) corrupt = std::atoll(argv[++i]);
        else if (a == "--trickle" && hasValue) trickle = std::atoi(argv[++i]);
        else if (a == "--ephemeral") ephemeral = true;
        else if (a == "--quiet") quiet = true;
        else return Usage();
    }
    if (idleSeconds <= 0 || trickle < 0 || waitSeconds < 0) return Usage();

    // The servers never stop by themselves here: the idle time counts
    // requests across all of them.
    const int forever = ytest::LoopbackServer::kNoIdleLimit;
    std::unique_ptr<ytest::UpdateServer> update;
    std::unique_ptr<ytest::MirrorServer> mirror;
    std::unique_ptr<ytest::MirrorServer> slowMirror;
    std::unique_ptr<ytest::NoteServer> note;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    // All four ports or none, so that two runs waiting for each other never
    // hold half of them each; the pause between tries varies for the same
    // reason.
    const auto waitEnd = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
    std::srand(unsigned(getpid()));
    for (bool told = false;; told = true) {
        try {
            update.reset(new ytest::UpdateServer(ephemeral ? 0 : YSampleProduct::kUpdatePort, forever));
            mirror.reset(new ytest::MirrorServer(ephemeral ? 0 : YSampleProduct::kMirrorPort, forever));
            slowMirror.reset(new ytest::MirrorServer(ephemeral ? 0 : YSampleProduct::kSecondMirrorPort, forever));
            note.reset(new ytest::NoteServer(ephemeral ? 0 : YSampleProduct::kNotePort, forever));
            break;
        } catch (const std::exception& e) {
            update.reset();
            mirror.reset();
            slowMirror.reset();
            note.reset();
            if (stopRequested || std::chrono::steady_clock::now() >= waitEnd) {
                std::fprintf(stderr, "ysample-servers: %s\n", e.what());
                return 1;
            }
            if (!told) {
                std::fprintf(stderr, "ysample-servers: %s; waiting up to %ld s for the ports\n", e.what(), waitSeconds);
                std::fflush(stderr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + std::rand() % 100));
        }
    }
    if (!update->ServeFolder(root + "/server/updates")) {
        std::fprintf(stderr, "ysample-servers: no update index in %s/server/updates (build sample_bundles)\n",
                     root.c_str());
        return 1;
    }
    mirror->ServeFolder(root + "/server/mirror");
    slowMirror->ServeFolder(root + "/server/mirror");
    slowMirror->SetDelay(mirrorDelay);
    mirror->SetCorruptOffset(corrupt);
    mirror->SetTrickle(trickle);

    std::printf("update %s\n", update->Url("/sampleupdate").c_str());
    std::printf("mirror %s\n", mirror->Url("/mirror").c_str());
    std::printf("mirror %s\n", slowMirror->Address().c_str());
    std::printf("note %s\n", note->Url("/submitnoteprog.php").c_str());
    std::fflush(stdout);

    std::vector<Logged> logged = {{"update", update.get(), 0},
                                  {"mirror", mirror.get(), 0},
                                  {"mirror", slowMirror.get(), 0},
                                  {"note", note.get(), 0}};
    long idleMs = 0;
    while (!stopRequested && idleMs < idleSeconds * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        idleMs += 100;
        for (Logged& l : logged) {
            const std::vector<ytest::LoopbackRequest> requests = l.server->Requests();
            for (; l.printed < requests.size(); ++l.printed) {
                idleMs = 0;
                if (!quiet) std::printf("%s: %s %s\n", l.name, requests[l.printed].method.c_str(),
                                        requests[l.printed].target.c_str());
            }
        }
        std::fflush(stdout);
    }
    std::printf("stopped\n");
    return 0;
}
