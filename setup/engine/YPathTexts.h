#pragma once

#include <string>

#include "core/YException.h"
#include "core/YString.h"
#include "core/YTypes.h"

// The texts of a run's paths that the lock and the person's decisions need
// below the rest of a run's rooms: a path's system form, a product folder's
// one identity, and the failures that name a path.
namespace YRun {

// The text in its system form (UTF-8).
std::string SystemText(const YString& text);
// The system text of the folder path without a trailing '/'; a path that is
// not absolute is refused (throws).
std::string WholeFolder(const YString& path);
// The one text of a product's folder, whatever text names it: the part that
// exists with its links resolved, ".", ".." and repeated '/' removed. A
// path that is not absolute is refused, as by WholeFolder; so is one whose
// links loop.
std::string Identity(const YString& path);
std::string Identity(const std::string& path);

[[noreturn]] void Fail(const char* pattern, const std::string& path, int32 code = YException::kGeneral);
[[noreturn]] void FailLink(const std::string& path);

}  // namespace YRun
