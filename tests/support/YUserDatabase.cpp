#include "tests/support/YUserDatabase.h"

#include "tests/support/YTestSupport.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace ytest {

namespace {

// The uid field of a database line; false when the line is not one.
bool UidOf(const std::string& line, std::string* uid) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ':');) fields.push_back(field);
    if (!line.empty() && line.back() == ':') fields.push_back("");
    if (fields.size() != 7 || fields[0].empty() || fields[2].empty() ||
        fields[2].find_first_not_of("0123456789") != std::string::npos)
        return false;
    *uid = fields[2];
    return true;
}

}  // namespace

std::string UserDatabaseRefused() {
    static const std::string refused = [] {
        if (geteuid() != 0) return std::string("a mount namespace needs root");
        const pid_t child = fork();
        if (child < 0) return std::string("fork: ") + std::strerror(errno);
        if (child == 0) _exit(SeeUserDatabase("/etc/passwd"));
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status)) return std::string("the namespace's trial ended without a status");
        if (WEXITSTATUS(status) != 0)
            return std::string("a private mount namespace is refused here: ") + std::strerror(WEXITSTATUS(status));
        return std::string();
    }();
    return refused;
}

std::string SystemDatabaseWith(const std::string& accounts) {
    std::ifstream given(accounts);
    if (!given) return "";
    std::map<std::string, std::string> replacing;  // uid: the test's line
    std::vector<std::string> order;
    for (std::string line; std::getline(given, line);) {
        std::string uid;
        if (!UidOf(line, &uid)) return "";
        if (replacing.emplace(uid, line).second) order.push_back(uid);
    }
    std::string database;
    std::ifstream system("/etc/passwd");
    for (std::string line; std::getline(system, line);) {
        std::string uid;
        if (UidOf(line, &uid) && replacing.count(uid) != 0) continue;
        database += line + "\n";
    }
    for (const std::string& uid : order) database += replacing[uid] + "\n";
    const std::string path = accounts + ".passwd";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << database;
    out.close();
    if (!out || chmod(path.c_str(), 0644) != 0) return "";
    return path;
}

int SeeUserDatabase(const char* database) {
    if (unshare(CLONE_NEWNS) != 0) return errno;
    // Private first: the bind below must not reach the system's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    if (mount(database, "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return errno;
    return 0;
}

std::string RunSeeingUserDatabase(const std::string& database, const std::function<std::string()>& body) {
    const auto see = [&database]() -> std::string {
        const int error = SeeUserDatabase(database.c_str());
        return error == 0 ? "" : std::string("cannot mount the user database: ") + std::strerror(error);
    };
    return RunInChild(see, body);
}

}  // namespace ytest
