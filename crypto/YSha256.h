#pragma once

#include <cstddef>
#include <memory>
#include <string>

// SHA-256 through OpenSSL, fed in pieces.
class YSha256 {
public:
    static constexpr size_t kSize = 32;

    YSha256();
    ~YSha256();
    YSha256(const YSha256&) = delete;
    YSha256& operator=(const YSha256&) = delete;

    void Add(const void* data, size_t size);
    // The 32 bytes of the digest; the object takes no more bytes after it.
    std::string Finish();

    // The digest of bytes in one call.
    static std::string Of(const void* data, size_t size);
    // Bytes as lowercase hexadecimal digits, two a byte.
    static std::string Hex(const std::string& bytes);

private:
    struct Context;
    std::unique_ptr<Context> context_;
};
