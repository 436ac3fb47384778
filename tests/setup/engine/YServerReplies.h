#pragma once

#include <string>
#include <vector>

#include "core/YTypes.h"
#include "crypto/YMD5Stream.h"
#include "tests/setup/engine/YSetupTestText.h"
#include "tests/support/YTestHttpServer.h"

// What the loopback test server answers as a download mirror, and what it
// was asked.

inline const std::string kOk = "HTTP/1.0 200 OK\r\n\r\n";

// The MD5 of the bytes in upper-case hexadecimal, as the mirrors send it.
inline std::string Md5Hex(const std::string& bytes) {
    YMD5Stream md5(0);
    md5.Write(bytes.data(), int32(bytes.size()));
    md5.Finish();
    return ytest::Utf8(YMD5StreamHex(md5));
}

// The file information; an empty name or MD5 leaves its attribute out.
inline std::string InfoReply(int64 size, const std::string& name, const std::string& md5) {
    std::string xml = "<file size=\"" + std::to_string(size) + "\"";
    if (!name.empty()) xml += " filename=\"" + name + "\"";
    if (!md5.empty()) xml += " md5=\"" + md5 + "\"";
    return kOk + xml + "/>";
}

// A range of the file followed by its MD5.
inline std::string DataReply(const std::string& bytes) { return kOk + bytes + Md5Hex(bytes); }

// The request line of each request the server read.
inline std::vector<std::string> RequestLines(ytest::HttpServer& server) {
    std::vector<std::string> out;
    for (const std::string& request : server.Requests()) out.push_back(request.substr(0, request.find('\n')));
    return out;
}
