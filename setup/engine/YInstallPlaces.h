#pragma once

#include <vector>

#include "core/YString.h"
#include "io/YXmlItem.h"

class YInstallRecord;

// Nothing read from a setup definition, a "setup.state" or an update
// package is trusted as a path: these rules say which names and places a
// run may write to or delete.

// One path component: not empty, ".", "..", and holding no '/', '\\' or
// NUL.
bool YIsInstallName(const YString& name);
// Refuses anything else. Throws YException "Invalid file name "{0}" in
// the installation log.".
void YCheckInstallName(const YString& name);
// A relative path of such components ("bin/tool"); the same failure.
void YCheckInstallRelativePath(const YString& path);
// The failure of both checks.
[[noreturn]] void YThrowInvalidInstallName(const YString& name);

// The same text, character for character.
bool YSameText(const YString& a, const YString& b);
// path is absolute, has no empty, "." or ".." component, and is folder or
// lies below it.
bool YIsPathInside(const YString& path, const YString& folder);
// Where a product may write and an uninstallation may delete: inside the
// main folder, or strictly inside one of the system folders (a component
// or copy in the documents or plug-in folders), never a system folder
// itself or anything elsewhere.
bool YIsInstallPlace(const YString& path, const YString& mainPath);
// The folders outside mainPath that the product made or installed into, as
// its state shows them: the recorded folders and the "currentpath" of every
// enabled component and copy, each an install place.
// A recorded folder held as lying in one listed already (see YInstallRecord)
// is left out: what lies in it lies in that one.
std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath);
// The same with the root's record, read already.
std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath, const YInstallRecord& record);
// path lies in mainPath or in one of folders.
bool YIsProductPlace(const YString& path, const YString& mainPath, const std::vector<YString>& folders);
// path lies strictly inside one of the menu or desktop folders.
bool YIsShortcutPlace(const YString& path);
// A folder on the way to the main folder or to a folder that receives
// shortcuts (menus, desktops), that folder included: a run records the ones
// it makes there, and they go only once they are empty. Only those where a
// run may have made them: inside the root or home folder that holds the
// folder (YRun::AnchorOf), that one included, never "/".
bool YIsInstallAncestor(const YString& path, const YString& mainPath);
// The two texts name one folder: their identities (YRun::Identity) are the
// same. False for a text that has none (relative, links looping).
bool YSameFolder(const YString& a, const YString& b);
// Reads a loaded "setup.state"'s paths as this run names them, before
// anything looks at them:
// - an earlier version wrote a main folder given with repeated '/' as it
//   was: "mainpath" and every "currentpath" are read with them as one, and
//   without the trailing '/' that the checks allowed;
// - a state written under another text of the root or home folder (the
//   folder through a link, or the link's target) has "mainpath", every
//   "currentpath" and its record's paths read under the text the run has
//   now, the folders' identities telling that they are the same. Nothing
//   below those folders is resolved.
// Nothing else is changed: "." and ".." stay for the checks to refuse, and
// a path under no text of those folders stays as it is.
void YReadStatePaths(YXmlItem& root);
// Checks a "setup.state" loaded from stateFolder before anything is done
// with it: its "mainpath" must be that folder (YSameFolder), and the
// "currentpath" of every enabled component and copy must be an install
// place. Throws the invalid name failure naming the offending path.
void YCheckInstallationState(const YXmlItem& root, const YString& stateFolder);
