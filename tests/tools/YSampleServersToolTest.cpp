// ysample-servers as the run command starts it: it prints the addresses of
// its servers, serves the build's update index and the downloader's file,
// and ends by itself after its idle time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "net/YHTTPStream.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"
#include "tools/YSampleProduct.h"

#ifdef YSAMPLE_SERVERS

namespace {

using ytest::Text;
using ytest::Utf8;

std::string Get(const std::string& url) {
    YHTTPStream http;
    http.GetURL(Text(url));
    http.SetTimeouts(10000, 10000);
    if (!http.Execute(5)) return "status " + std::to_string(http.GetStatus());
    std::string body;
    char buffer[65536];
    int32 n;
    while ((n = http.Read(buffer, sizeof(buffer))) > 0) body.append(buffer, size_t(n));
    return body;
}

TEST(YSampleServersToolTest, PrintsItsServersServesTheSampleAndEndsWhenIdle) {
    const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + YSAMPLE_SERVERS +
                                " --ephemeral --idle 1 --mirror-delay 0";
    FILE* tool = ::popen(command.c_str(), "r");
    ASSERT_NE(tool, nullptr);
    std::vector<std::string> lines;
    char line[512];
    while (lines.size() < 4 && std::fgets(line, sizeof(line), tool) != nullptr) {
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        lines.push_back(text);
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("update http://127.0.0.1:", 0), 0u) << lines[0];
    EXPECT_EQ(lines[3].rfind("note http://127.0.0.1:", 0), 0u) << lines[3];

    const std::string index = Get(lines[0].substr(7) + "mac/?op=getindex");
    EXPECT_EQ(index, ytest::ReadFile(std::string(YSAMPLE_BUILD_DIR) + "/server/updates/index.xml"));
    const std::string file = ytest::ReadFile(std::string(YSAMPLE_BUILD_DIR) + "/server/mirror/downloads/SampleProduct.dat");
    const std::string chunk = Get(lines[1].substr(7) + "?filename=downloads%2FSampleProduct.dat&start=0&size=16");
    EXPECT_EQ(chunk.substr(0, 16), file.substr(0, 16));
    EXPECT_EQ(chunk.size(), 16u + 32u);

    std::string rest;
    while (std::fgets(line, sizeof(line), tool) != nullptr) rest += line;
    EXPECT_EQ(::pclose(tool), 0);
    EXPECT_NE(rest.find("update: GET /sampleupdatemac/?op=getindex"), std::string::npos) << rest;
    EXPECT_NE(rest.find("stopped"), std::string::npos);
}

// Holds a loopback port as another run's servers would, once whoever holds
// it now (a run of the sample's) has let it go.
class PortHolder {
public:
    explicit PortHolder(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // As the servers bind: a closed connection's remains do not count.
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        for (int tries = 0; tries < 6000; ++tries) {
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 1) == 0) {
                held_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~PortHolder() { Release(); }
    bool Held() const { return held_; }
    void Release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

private:
    int fd_;
    bool held_ = false;
};

// The whole of a file that another process writes, once it holds the text;
// empty when it has not come within the limit.
std::string WaitForText(const std::string& path, const std::string& text, int limitSeconds) {
    for (int waited = 0; waited < limitSeconds * 20; ++waited) {
        std::ifstream file(path);
        std::stringstream whole;
        whole << file.rdbuf();
        if (whole.str().find(text) != std::string::npos) return whole.str();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string();
}

TEST(YSampleServersToolTest, ServersOnTheFixedPortsWaitForARunThatHoldsThemOrSayWhyNot) {
    const std::string base = std::string("ASAN_OPTIONS=detect_leaks=0 ") + YSAMPLE_SERVERS + " --idle 1 --quiet";
    const std::string errors = ytest::TempDir() + "/errors.txt";
    PortHolder held(YSampleProduct::kNotePort);
    ASSERT_TRUE(held.Held());
    // Without a wait it gives up at once and names the port (this one, or
    // one that a run of the sample's holds now).
    EXPECT_NE(std::system((base + " --wait 0 >/dev/null 2>'" + errors + "'").c_str()), 0);
    EXPECT_EQ(ytest::ReadFile(errors).rfind("ysample-servers: loopback server: cannot listen on 127.0.0.1:1848", 0), 0u)
        << ytest::ReadFile(errors);
    // With one it says so, and starts once the port is free.
    FILE* tool = ::popen((base + " --wait 600 2>'" + errors + "'").c_str(), "r");
    ASSERT_NE(tool, nullptr);
    EXPECT_NE(WaitForText(errors, "; waiting up to 600 s for the ports\n", 300), "");
    held.Release();
    std::string lines;
    char line[512];
    while (std::fgets(line, sizeof(line), tool) != nullptr) lines += line;
    EXPECT_EQ(::pclose(tool), 0);
    EXPECT_EQ(lines.rfind("update http://127.0.0.1:18481/sampleupdate\nmirror http://127.0.0.1:18482/mirror\n"
                          "mirror 127.0.0.1:18483\nnote http://127.0.0.1:18484/submitnoteprog.php\n",
                          0),
              0u)
        << lines;
}

}  // namespace

#endif
