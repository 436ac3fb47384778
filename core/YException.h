#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

// The one exception type. Thrown by value, caught by reference.
// The code's high byte is the domain, the low byte the detail.
class YException {
public:
    enum Code : int32 {
        kGeneral = 0,
        kNotImplemented = 0x001,
        kInvalidArgument = 0x002,
        kDataFailure = 0x100,
        kCannotCreate = 0x101,
        kNotInitialized = 0x102,
        kNetworkFailure = 0x200,
        kHttpHeaderMissing = 0x201,
    };

    YException(const YString& context, const YString& message, int32 code);
    YException(const YException& other) = default;
    YException& operator=(const YException& other) = default;
    virtual ~YException();

    const YString& Context() const { return context_; }
    const YString& Message() const { return message_; }
    int32 Code() const { return code_; }

private:
    YString context_;
    YString message_;
    int32 code_;
};
