#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/YRootsSockets.h"

// A person's look (the style tests' module beside this) that a run loads as
// its windows start, and that acts on the sockets root's side left in the
// run (ytest::ActOnRootsSockets) as it loads: with the byte that "<module>.do" beside it starts with, or closing
// them for "c". It then notes in "<module>.done" how many it acted on.
namespace {

__attribute__((constructor)) void ActAsLoaded() {
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&ActAsLoaded), &info) == 0 || info.dli_fname == nullptr)
        return;
    const std::string module(info.dli_fname);
    std::ifstream in(module + ".do");
    char word = 0;
    if (!in.get(word))
        return;
    const int acted = ytest::ActOnRootsSockets(word == 'c' ? 0 : word);
    const std::string line = "acted on " + std::to_string(acted) + "\n";
    const int fd = open((module + ".done").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, line.data(), line.size()) < 0) {
    }
    close(fd);
}

}  // namespace
