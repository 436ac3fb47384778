#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ytest {

// A successful answer that carries body whole in a form whose end cannot be
// told, so that every reader refuses it, and the words that name what it
// announced.
struct RefusedReply {
    const char* name;
    std::string bytes;
    std::string words;
};

// A length that is no length ("+N"), and the chunked transfer coding beside
// a length that counts the bytes as sent (read as plain bytes, the chunk's
// framing would pass for the body).
inline std::vector<RefusedReply> RefusedReplies(const std::string& body) {
    const std::string length = std::to_string(body.size());
    char chunkSize[24];
    std::snprintf(chunkSize, sizeof chunkSize, "%zx", body.size());
    const std::string chunked = chunkSize + ("\r\n" + body + "\r\n0\r\n\r\n");
    return {
        {"a length that is no length", "HTTP/1.0 200 OK\r\nContent-Length: +" + length + "\r\n\r\n" + body,
         "The server announced the length of its answer as \"+" + length +
             "\", which is no length (a length is decimal digits): the answer is refused."},
        {"a transfer coding beside a length",
         "HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: " + std::to_string(chunked.size()) +
             "\r\n\r\n" + chunked,
         "The server sent its answer in the transfer coding \"chunked\", so where it ends cannot be told: the answer "
         "is refused."},
    };
}

}  // namespace ytest
