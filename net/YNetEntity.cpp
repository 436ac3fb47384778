/*
 * Fills an IPv4 endpoint from a name, a dotted address or this machine's own name. SetHost chooses
 * between the direct address and the look-up, and ResolveLocalHost ends in the same look-up. These
 * steps store address and host name but leave socketAddress alone; SetPort builds it from the
 * stored address and so has to come after them.
 */
#include "net/YNetEntity.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "core/YDataText.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"

namespace {

bool SystemHostName(char* buffer, size_t size) {
    if (gethostname(buffer, size) != 0) return false;
    buffer[size - 1] = 0;
    return true;
}

std::atomic<YHostNameSource> gHostNameSource{nullptr};

YString FromUtf8Text(const char* text) {
    YSharedBuffer bytes;
    const int32 n = static_cast<int32>(std::strlen(text));
    bytes.Resize(n);
    if (n > 0) std::memcpy(bytes.Writable().Data(), text, static_cast<size_t>(n));
    YString result;
    result.AssignUtf8(bytes);
    return result;
}

}  // namespace

void YSetHostNameSource(YHostNameSource source) {
    gHostNameSource.store(source);
}

void YThrowNetworkError(const YString& message) {
    throw YException("", message, YException::kNetworkFailure);
}

YNetEntity::YNetEntity() {
    std::memset(&socketAddress, 0, sizeof(socketAddress));
}

void YNetEntity::Resolve(const YString& name) {
    const YSharedBuffer utf8 = name.ToUtf8(true);
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    const char* text = reinterpret_cast<const char*>(utf8.Data());
    // An empty name fails without a look-up. The fields are written further down, after success,
    // so a failed Resolve changes none of them.
    if (name.Length() == 0 || getaddrinfo(text, nullptr, &hints, &found) != 0 || found == nullptr) {
        if (found != nullptr) freeaddrinfo(found);
        YThrowNetworkError(
            YFormat::Create(YTranslate("Could not resolve network name \"{0}\".")).Arg(name).GetResult());
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    hostName = found->ai_canonname != nullptr ? FromUtf8Text(found->ai_canonname) : YString::Copy(name);
    valid = 1;
    freeaddrinfo(found);
}

void YNetEntity::SetHost(const YString& text) {
    uint32 quad = 0;
    if (YParseVersion(quad, text) == 0)
        SetAddress(htonl(quad));
    else
        Resolve(text);
}

void YNetEntity::ResolveLocalHost() {
    char buffer[256];
    std::memset(buffer, 0, sizeof(buffer));
    YHostNameSource source = gHostNameSource.load();
    if (source == nullptr) source = SystemHostName;
    if (!source(buffer, sizeof(buffer))) YThrowNetworkError(YTranslate("Could not resolve host network name."));
    // Bounds the strlen in FromUtf8Text even when a source filled all 256 bytes.
    buffer[sizeof(buffer) - 1] = 0;
    const YString name = FromUtf8Text(buffer);
    // Set before the look-up, so the plain name remains when Resolve throws; on success Resolve
    // overwrites it.
    hostName = name;
    Resolve(name);
}

void YNetEntity::SetAddress(uint32 networkAddress) {
    address = networkAddress;
    valid = 1;
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = networkAddress;
    char name[NI_MAXHOST];
    // NI_NAMEREQD makes a missing reverse entry an error; without it the call would hand back the
    // digits as a name.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&sa), sizeof(sa), name, sizeof(name), nullptr, 0, NI_NAMEREQD) ==
        0) {
        hostName = FromUtf8Text(name);
    } else {
        hostName.Clear();
    }
}

void YNetEntity::SetPort(uint16 newPort) {
    socketAddress.sin_family = AF_INET;
    // With 0 the socket address is still rebuilt, from the old port and the current address.
    if (newPort != 0) port = newPort;
    socketAddress.sin_port = htons(port);
    socketAddress.sin_addr.s_addr = address;
}

YString YNetEntity::GetDottedAddress() const {
    return YVersionToText(ntohl(address));
}
