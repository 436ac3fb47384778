#include "tests/support/YUserDatabase.h"

#include "tests/support/YTestSupport.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
        // An empty folder over /etc: the system's files as they are.
        const std::string trial = TempDir() + "/.user-database-trial";
        if (mkdir(trial.c_str(), 0755) != 0 && errno != EEXIST)
            return std::string("the trial's folder: ") + std::strerror(errno);
        const pid_t child = fork();
        if (child < 0) return std::string("fork: ") + std::strerror(errno);
        if (child == 0) _exit(SeeUserDatabase(trial.c_str()));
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
    const std::string folder = accounts + ".etc";
    if ((mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) || chmod(folder.c_str(), 0755) != 0) return "";
    const std::string path = folder + "/passwd";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << database;
    out.close();
    if (!out || chmod(path.c_str(), 0644) != 0) return "";
    return folder;
}

int SeeUserDatabase(const char* database) {
    // The overlay's options, "lowerdir=<database>:/etc": the first layer
    // lies over the second. Built without the allocator, after a fork.
    static const char kLayers[] = "lowerdir=";
    static const char kSystem[] = ":/etc";
    char options[PATH_MAX + sizeof kLayers + sizeof kSystem];
    const size_t length = strlen(database);
    if (length == 0 || length >= PATH_MAX) return EINVAL;
    for (size_t i = 0; i < length; ++i)
        if (database[i] == ':' || database[i] == ',' || database[i] == '\\') return EINVAL;
    memcpy(options, kLayers, sizeof kLayers - 1);
    memcpy(options + sizeof kLayers - 1, database, length);
    memcpy(options + sizeof kLayers - 1 + length, kSystem, sizeof kSystem);
    if (unshare(CLONE_NEWNS) != 0) return errno;
    // Private first: the mount below must not reach the system's namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    // The whole folder, not its file: a rename over the system's file
    // would drop a mount on that file from this namespace.
    if (mount("overlay", "/etc", "overlay", MS_RDONLY, options) != 0) return errno;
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
