// ysample-servers as the run command starts it: it prints the addresses of
// its servers, serves the build's update index and the downloader's file,
// and ends by itself after its idle time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/YException.h"
#include "net/YHTTPStream.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestSupport.h"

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

}  // namespace

#endif
