#pragma once

#include <string>

#include "core/YDateTime.h"
#include "core/YString.h"
#include "core/YTypes.h"

// Shared by the file classes of this folder; not for other users.
namespace YFileSupport {

// The UTF-8 bytes handed to the system.
std::string ToSystem(const YString& text);
// A system text (UTF-8) as a string.
YString FromSystem(const std::string& text);

// The translated pattern, its placeholders filled with the texts in order.
YString Message(const char* pattern, const YString& a);
YString Message(const char* pattern, const YString& a, const YString& b);

// Throws YException with that message and the code.
[[noreturn]] void Throw(const char* pattern, int32 code);
[[noreturn]] void Throw(const char* pattern, const YString& a, int32 code);
[[noreturn]] void Throw(const char* pattern, const YString& a, const YString& b, int32 code);

// Whole seconds since 1970-01-01 UTC and the date-time of the same instant
// (UTC, whole seconds).
YDateTime FromUnixSeconds(int64 seconds);
int64 ToUnixSeconds(const YDateTime& time);

}  // namespace YFileSupport
