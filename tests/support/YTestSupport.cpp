/*
 * Gives each test its own folder and environment, and offers helpers for files, child processes,
 * credentials and time. main records the start folder and registers a listener that sets g_tempDir
 * before a test and clears it afterwards, so the folder helpers are meaningful only while a test
 * runs. RunWithMemoryLimit and RunAsUser both build on RunInChild: they pass it a prepare step
 * that restricts the forked child, which leaves the test process itself unrestricted.
 */
#include "tests/support/YTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <cerrno>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ytest {

namespace {
std::string g_tempDir;
std::string g_startDir;

// An absolute path passes unchanged; anything else, the empty string included, lands below
// g_tempDir.
std::string Resolve(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : g_tempDir + "/" + path;
}

class TempFolderListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    char pattern[] = "/tmp/ytest.XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) throw std::runtime_error("cannot create a temporary test folder");
    g_tempDir = dir;
    fs::create_directories(HomeDir());
    fs::create_directories(RootDir());
    setenv("HOME", HomeDir().c_str(), 1);
    setenv("YLIB_ROOT", RootDir().c_str(), 1);
    if (chdir(g_tempDir.c_str()) != 0) throw std::runtime_error("cannot enter the test folder");
  }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (chdir(g_startDir.c_str()) != 0) { /* the start folder may be gone; stay put */ }
    // With an error_code remove_all reports a failed removal there instead of throwing, so
    // leftovers do not disturb the test run.
    std::error_code ec;
    // Keep the folder of a failed test for inspection when asked to.
    if (!(info.result()->Failed() && std::getenv("YTEST_KEEP"))) fs::remove_all(g_tempDir, ec);
    g_tempDir.clear();
  }
};
}  // namespace

const std::string& TempDir() { return g_tempDir; }
std::string HomeDir() { return g_tempDir + "/home"; }
std::string RootDir() { return g_tempDir + "/root"; }

void WriteFile(const std::string& path, const std::string& bytes) {
  std::string full = Resolve(path);
  fs::create_directories(fs::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  out.write(bytes.data(), (std::streamsize)bytes.size());
  if (!out) throw std::runtime_error("cannot write " + full);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(Resolve(path), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + Resolve(path));
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string RunInChild(const std::function<std::string()>& prepare, const std::function<std::string()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return "cannot create a pipe";
  // Output still buffered here would be copied into the child and could appear twice if body
  // flushes it.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "cannot fork";
  if (child == 0) {
    close(channel[0]);
    std::string result = prepare();
    // An error text from prepare takes the place of body's result, and body does not run.
    if (result.empty()) {
      try {
        result = body();
      } catch (const std::exception& e) {
        result = std::string("exception: ") + e.what();
      } catch (...) {
        result = "unknown exception";
      }
    }
    const char* at = result.data();
    size_t left = result.size();
    while (left > 0) {
      const ssize_t n = write(channel[1], at, left);
      if (n <= 0) break;
      at += n;
      left -= size_t(n);
    }
    // _exit skips the exit handlers and static destructors the child inherited from the test
    // program.
    _exit(0);
  }
  // The parent's copy of the write end must go, or read would never see the end of the data.
  // Reading also has to come before waitpid: a child with more output than the pipe holds would
  // block, and both would wait for ever.
  close(channel[1]);
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
  close(channel[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child ended abnormally (status " + std::to_string(status) + "): " + out;
  return out;
}

// The caller must have closed its own copy of the write end first, or the loop never ends. The
// text is appended to output, whose earlier content stays.
int CollectChild(pid_t child, int fd, std::string* output) {
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) output->append(buffer, size_t(n));
  close(fd);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string RunWithMemoryLimit(const std::function<std::string()>& body, size_t extraBytes) {
  unsigned long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages == 0) return "cannot read the address space size";
  // Runs in the child, so the parent keeps its own limit. The size was measured before the fork,
  // in pages: 10000 pages of 4096 bytes plus the default 268435456 give a bound of 309395456
  // bytes.
  const auto limit = [pages, extraBytes]() -> std::string {
    const rlim_t bytes = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + extraBytes;
    const rlimit bound{bytes, bytes};
    return setrlimit(RLIMIT_AS, &bound) == 0 ? "" : "cannot set the memory limit";
  };
  return RunInChild(limit, body);
}

std::string RunAsUser(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
  if (chmod(g_tempDir.c_str(), 0755) != 0) return "cannot open the test folder to other users";
  const auto become = [uid, gid]() -> std::string {
    // The order matters: the groups and the group id change while the process still has the
    // privilege to do so, and the user id goes last because leaving root gives that up.
    if (setgroups(1, &gid) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0)
      return "cannot become user " + std::to_string(uid);
    if (geteuid() != uid || getegid() != gid) return "not user " + std::to_string(uid) + " after all";
    return "";
  };
  return RunInChild(become, body);
}

std::string Credentials(uid_t uid, gid_t gid, std::vector<gid_t> groups) {
  // Order and duplicates in the argument do not matter: {5, 3, 5} is listed as "3 5".
  std::sort(groups.begin(), groups.end());
  groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
  const std::string u = std::to_string(uid), g = std::to_string(gid);
  std::string lines = "Uid:\t" + u + "\t" + u + "\t" + u + "\t" + u + "\nGid:\t" + g + "\t" + g + "\t" + g + "\t" + g +
                      "\nGroups:\t";
  for (size_t i = 0; i < groups.size(); ++i) lines += (i > 0 ? " " : "") + std::to_string(groups[i]);
  // The kernel ends the list with a blank.
  return lines + " \n";
}

std::string CredentialsScript(const std::string& file) {
  // The .done file is made only after grep has ended, so a test that waits for it can then read
  // the whole of the first file. The name goes in unquoted, so the shell expands it.
  return "#!/bin/sh\ngrep -E '^(Uid|Gid|Groups):' /proc/self/status > " + file + "\n: > " + file + ".done\n";
}

std::string ModeAndOwner(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "none";
  char text[32];
  // The mask keeps the set-user-ID, set-group-ID and sticky bits: a sticky folder open to all and
  // owned by root gives "1777 0".
  std::snprintf(text, sizeof text, "%04o %u", unsigned(st.st_mode & 07777), unsigned(st.st_uid));
  return text;
}

bool WaitUntil(const std::function<bool()>& condition) {
    // The steady clock keeps the deadline right when the system time is set during the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        const timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

// Readings are to be subtracted from one another on the same thread, since each thread has its own
// count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double AbsoluteSeconds(const std::string& utc) {
    struct tm broken = {};
    char end = 0;
    // The final %c catches anything after the seconds: "2001-01-02 00:00:00Z" converts 7 items and
    // is refused, as is a text that ends early with fewer than 6.
    if (std::sscanf(utc.c_str(), "%d-%d-%d %d:%d:%d%c", &broken.tm_year, &broken.tm_mon, &broken.tm_mday,
                    &broken.tm_hour, &broken.tm_min, &broken.tm_sec, &end) != 6)
        throw std::runtime_error("no UTC time: " + utc);
    // struct tm counts years from 1900 and months from 0. For 2001-01-02 00:00:00 timegm then
    // gives 978393600, and the result is 86400.
    broken.tm_year -= 1900;
    broken.tm_mon -= 1;
    // The absolute clock counts from 2001-01-01, 978307200 s after 1970.
    return double(timegm(&broken)) - 978307200.0;
}

std::string AbsoluteTimeHook(const std::string& utc) {
    return "YLIB_TEST_ABSOLUTE_TIME=" + std::to_string(AbsoluteSeconds(utc));
}

}  // namespace ytest

#if defined(__SANITIZE_ADDRESS__)
// This compiler's sanitizer runtime guesses the bounds of a run-time loaded
// module's thread-local block from the bytes before it; now and then the guess
// is a made-up range that the exit-time leak check scans and dies on. Those
// blocks are heap blocks of the loader, which the leak check handles anyway.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  char cwd[4096];
  // Has to be recorded before the first test changes the working folder, because OnTestEnd returns
  // here before it removes the test's folder.
  ytest::g_startDir = getcwd(cwd, sizeof cwd) ? cwd : "/";
  ::testing::UnitTest::GetInstance()->listeners().Append(new ytest::TempFolderListener);
  // The input scripts of the programs the tests start wait for a window as
  // long as a machine ten times slower than a person's needs: a crowded
  // machine runs a sanitizer build.
  setenv("YLIB_WS_SCRIPT_WAIT", "300", 1);
  return RUN_ALL_TESTS();
}
