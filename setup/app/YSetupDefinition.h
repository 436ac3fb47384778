#pragma once

#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"

class YXmlItem;

// The rules by which every reader takes keys from the setup definition.
// Names compare without regard to case (the XML items do that); an attribute
// whose name ends in "mac" is this platform's variant of its plain twin and
// wins whenever it is present, even with an empty value; integers are
// decimal text read as signed 64-bit values.
namespace YSetupDefinition {

// The platform variant's name of an attribute: the name followed by "mac".
YString PlatformName(const YString& name);
// Whether the element has the attribute under either name.
bool HasPlatformAttribute(YXmlItem& item, const YString& name);
// The variant's value when present, else the plain attribute's, else the
// default.
YString GetPlatformAttribute(YXmlItem& item, const YString& name, const YString& defaultValue);
// The same for a required key: when neither is present, throws "Could not
// find required attribute ({0})." with the plain name.
YString GetRequiredPlatformAttribute(YXmlItem& item, const YString& name);

// Decimal text as a signed 64-bit value: an optional "-" and the digits up to
// the first other character; no digits give 0. Throws when the value does
// not fit.
int64 ParseInteger(const YString& text);
// The attribute read as an integer, or the default when it is missing.
int64 GetInteger(YXmlItem& item, const YString& name, int64 defaultValue);
// The same, the platform variant winning.
int64 GetPlatformInteger(YXmlItem& item, const YString& name, int64 defaultValue);

// Whether the element belongs to this platform: its "mac" (default 1) is
// not 0.
bool IsOnPlatform(YXmlItem& item);

// Refuses a definition whose paths name a folder that nothing defines, so
// that it fails when it is loaded rather than at the end of an install. The
// "default" (or "defaultmac") and the "defaultmac" alternatives of every
// "directory" the wizard shows may use the system folders' macros only; the
// "destination" of every "files" and "copy" element of this platform may
// use those and the ids of the shown directories. Throws a YException that
// names the macro, the key and the element.
void CheckPathMacros(YXmlItem& root);

// path, where the run's later steps take a relative one from the
// installer's folder (base), absolute and in one form; empty stays empty.
YString FromInstallersFolder(const YString& base, const YString& path);
// The definition's first "directory", the main folder's, where it is this
// platform's; else null.
YXmlItem* MainDirectory(YXmlItem& definition);
// The folders a definition installs into unless the person chooses another,
// expanded and absolute (a relative one from base, the installer's folder),
// the main folder's default first; one that cannot be named is left out.
std::vector<YString> DefaultFolders(YXmlItem& definition, const YString& base);

}  // namespace YSetupDefinition
