#include "tests/support/YOwnMachine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tests/support/YTestSupport.h"

namespace {

// What making a file at path says inside: "made", or the error. A file
// made is removed at once, wherever it lies.
std::string Make(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(path.c_str());
    return "made";
}

// A program the test starts in the machine writes nothing of the
// machine's: every folder of it is a refusal, and the writes that are the
// test's (its own folder, the run folder and system folders it gives) go
// where the test sees them.
TEST(YOwnMachineTest, AProgramInTheMachineWritesOnlyWhereTheTestGivesIt) {
    if (geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    const ytest::OwnMachine machine(ytest::TempDir() + "/machine");
    const std::string probe = "/ytest-own-machine-probe." + std::to_string(getpid());
    const struct {
        std::string path;
        std::string said;
    } cases[] = {
        {"/etc" + probe, std::strerror(EROFS)},
        {"/root" + probe, std::strerror(EROFS)},
        {"/var/tmp" + probe, std::strerror(EROFS)},
        {"/tmp" + probe, std::strerror(EROFS)},
        {"/usr/local" + probe, std::strerror(EROFS)},
        {"/dev/shm" + probe, std::strerror(EROFS)},
        {ytest::TempDir() + probe, "made"},
        {"/run" + probe, "made"},
        {probe, "made"},
    };
    const std::string seen = ytest::RunInChild(
        [&] {
            const int entered = machine.Enter();
            return entered == 0 ? std::string() : std::string("cannot enter: ") + std::strerror(entered);
        },
        [&] {
            std::string said;
            for (const auto& c : cases) said += c.path + ": " + Make(c.path) + "\n";
            // A device is written as ever.
            const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
            said += std::string("/dev/null: ") + (null >= 0 && write(null, "x", 1) == 1 ? "written" : "refused") + "\n";
            if (null >= 0) close(null);
            return said;
        });
    std::string expected;
    for (const auto& c : cases) expected += c.path + ": " + c.said + "\n";
    EXPECT_EQ(expected + "/dev/null: written\n", seen);
}

}  // namespace
