#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace ytest {

struct ChildResult {
    int exitCode = -1000;  // the exit status, or -1000 when it did not exit
    std::string output;    // what it wrote to standard output
};

// Runs program with the given argv[0] and further arguments in folder,
// PATH replaced when path is not null, and collects its standard output.
inline ChildResult RunChild(const std::string& program, const std::string& argv0,
                            const std::vector<std::string>& arguments, const std::string& folder,
                            const char* path = nullptr) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        if (path == nullptr || std::string(*e).rfind("PATH=", 0) != 0)
            environment.push_back(*e);
    }
    if (path != nullptr)
        environment.push_back(std::string("PATH=") + path);
    std::vector<char*> envp, argv;
    for (std::string& e : environment)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> words{argv0};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);

    int out[2];
    ChildResult result;
    if (pipe2(out, O_CLOEXEC) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(120);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(121);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

}  // namespace ytest
