#pragma once

#include <netinet/in.h>

#include <cstddef>

#include "core/YString.h"
#include "core/YTypes.h"

// One IPv4 endpoint: a host's name, its address and a port, and the socket
// address built from them. Resolution failures throw YException code 512.
class YNetEntity {
public:
    YNetEntity();

    // Looks the name up in the host database: the first IPv4 address and the
    // official name. "Could not resolve network name \"{0}\"." when none.
    void Resolve(const YString& name);
    // "a.b.c.d" sets the address directly; any other text is resolved.
    void SetHost(const YString& text);
    // Resolves this machine's own name.
    void ResolveLocalHost();
    // Stores the address (network byte order); the name comes from a reverse
    // look-up, empty when there is none. Never throws.
    void SetAddress(uint32 networkAddress);
    // Stores a non-zero port and rebuilds the socket address; 0 keeps the
    // port stored before.
    void SetPort(uint16 port);

    // The address in dotted form, first byte first.
    YString GetDottedAddress() const;

    int32 valid = 0;
    YString hostName;
    uint32 address = 0;  // network byte order
    uint16 port = 0;     // host byte order
    sockaddr_in socketAddress;
};

// Where ResolveLocalHost takes this machine's name from. The source writes a
// NUL-terminated name into the buffer and answers true, or answers false when
// the name is not available. Null restores the system's own (gethostname).
typedef bool (*YHostNameSource)(char* buffer, size_t size);
void YSetHostNameSource(YHostNameSource source);

// Throws a YException of the network domain (code 512) with the translated
// message.
[[noreturn]] void YThrowNetworkError(const YString& message);
