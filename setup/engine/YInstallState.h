#pragma once

#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"

class YInstallRun;

// The setup definition and the installation state share one document: the
// definition's index, with every component's install log tree ("files" >
// "dir"* > "file") and its copies ("files" > "copy" > "extension"). The
// state file "setup.state" in the product's main folder is that document
// after installation, amended with each installed component's "currentpath"
// and the root's "mainpath" and "adminrights".
//
// Element names, attribute names and operation words compare without regard
// to case. Flags and numbers are decimal text: a flag is set when its number
// is not 0, so "yes" or "true" read as not set.

// "setup.state", the state file's name in the main folder.
YString YSetupStateFileName();
// "setup.app", the name of the installer's copy in the main folder.
YString YSetupCopyName();

// The element is named name.
bool YIsInstallElement(const YXmlItem& item, const char* name);
// The operation word is word.
bool YIsInstallOp(const YString& op, const char* word);
// The attribute, or defaultValue when missing, read as a decimal number.
int64 YInstallNumber(const YXmlItem& item, const char* name, const char* defaultValue);
// The attribute, or defaultValue when missing, is a number other than 0.
bool YInstallFlag(const YXmlItem& item, const char* name, const char* defaultValue);

// Refuses anything but one path component: an empty name, ".", "..", or a
// name holding '/', '\\' or NUL. Throws YException "Invalid file name "{0}"
// in the installation log.".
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
std::vector<YString> YProductFolders(const YXmlItem& root, const YString& mainPath);
// path lies in mainPath or in one of folders.
bool YIsProductPlace(const YString& path, const YString& mainPath, const std::vector<YString>& folders);
// path lies strictly inside one of the menu or desktop folders.
bool YIsShortcutPlace(const YString& path);
// A folder on the way to the main folder or to a folder that receives
// shortcuts (menus, desktops), that folder included: a run records the ones
// it makes there, and they go only once they are empty.
bool YIsInstallAncestor(const YString& path, const YString& mainPath);
// Checks a "setup.state" loaded from stateFolder before anything is done
// with it: its "mainpath" must be that folder, and the "currentpath" of
// every enabled component and copy must be an install place. Throws the invalid
// name failure naming the offending path.
void YCheckInstallationState(const YXmlItem& root, const YString& stateFolder);
// Loads the "setup.state" at path. A file there that is no whole state (cut
// short, garbled, empty, without "name" or "mainpath", or
// with an install record that cannot be read) throws kDataFailure: "The
// installation state "{0}" is damaged. ..." with how to repair it. A
// missing file throws the loader's own failure.
void YLoadInstallationState(YXmlItem& root, const YString& path);
// The file at path is there and YLoadInstallationState refuses it.
bool YIsDamagedInstallationState(const YString& path);
// Refuses to install the definition into mainFolder when a "setup.state"
// there belongs to another product (its "name" differs): "Another product
// is installed in "{0}".". A damaged state is another product's only when
// the name it still shows differs.
void YCheckMainFolderFree(const YXmlItem& definition, const YString& mainFolder);
// The name an install log item stands for: its "name" (required); when that
// is empty, the last component of the "path" (required) of the element that
// holds it. The result has passed YCheckInstallName.
YString YInstallItemName(const YXmlItem& item, const YXmlItem& container);

// The mode of an installed file: 0755 for a program (the item's "execute"
// flag, or a file in a bundle's "MacOS" folder), otherwise 0644.
uint16 YInstallFileMode(const YString& path, const YXmlItem& item);

// Sets the root's "mainpath" and "adminrights" and writes the document, in
// indented form and UTF-8, as mainPath joined with "setup.state". The file is
// replaced only once it is written whole.
void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights);
// The same through a run: the file is replaced atomically, its old form kept
// until the run commits.
void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights, YInstallRun& run);
