#pragma once

#include "io/YXmlItem.h"
#include "setup/engine/YInstallLog.h"

class YLargeResourceLibrary;

// Applies the install logs of root's "files" elements: the one way in for
// installing (root: the setup definition, library: its data), uninstalling
// (root: the loaded state file, library: null) and updating (root: the
// state file, library: the update package).
//
// First every component and copy is counted (file items and bytes) and,
// when installing, its folder is created; then every enabled component's
// tree is replayed into its "currentpath" and into the "currentpath" of each
// enabled copy for this platform ("mac" set), with the copy's extension
// mapping. Uninstalling passes over components whose "uninstall" is 0 and
// removes each replayed folder afterwards when the component's "createpath"
// is set. Sets the context's library and zeroes its counters; the scratch
// buffer stays as the caller sized it. context.failures then holds the
// failed deletions and folder removals; any other failure throws.
//
// With components not negative only the first that many "files" elements
// take part: an update package carries the trees of its own components,
// and the trees of the others point into another library.
void YInstallFiles(YInstallContext& context, YXmlItem& root, YLargeResourceLibrary* library, bool uninstall,
                   int32 components = -1);
