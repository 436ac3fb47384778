#pragma once

#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"

class YInstallRun;
class YSetupPathMacros;

// Shortcuts are symbolic links described by the "shortcut" children of an
// element ("name", "destination" with path macros, or "preset" "uninstall" /
// "update" for the installed "setup.app"; "desktop" puts the link on the
// desktop), grouped into sub-folders by nested "shortcutdirectory"
// elements.

// Links every shortcut whose target exists or is a URL into folder (or onto
// the desktop), then creates each sub-folder and fills it the same way.
// Targets that are missing are passed over; a link that cannot be made is
// left out, and named with its reason ("<link>: <message>") in left when
// given. A missing required attribute or a sub-folder that cannot be
// created throws. adminRights chooses the machine-wide desktop. Folders and
// links are made through the run (recorded there), or through a run of the
// call's own: never through a symbolic link.
void YCreateShortcuts(const YSetupPathMacros& macros, const YString& mainFolder, int32 adminRights,
                      const YString& folder, YXmlItem& element, YInstallRun* run = nullptr,
                      std::vector<YString>* left = nullptr);

// Removes the links that YCreateShortcuts made from the same element and
// folder, and the sub-folders once empty. Failures of single links and
// folders are ignored; a "shortcutdirectory" without its "name" throws.
void YRemoveShortcuts(int32 adminRights, const YString& folder, YXmlItem& element, YInstallRun* run = nullptr);

// The paths of the links YCreateShortcuts may make from the element into
// folder (or onto the desktop), added to links; shortcuts without a sound
// name are passed over. With preset, only those of that "preset" word.
void YShortcutLinks(int32 adminRights, const YString& folder, const YXmlItem& element, std::vector<YString>& links,
                    const char* preset = nullptr);
// The links of the "preset" word that start the product's installed copy,
// as the state's root names them, in both menu folders of its rights
// ("adminrights").
std::vector<YString> YPresetLinks(const YXmlItem& root, const char* preset);
// Those that start the product's uninstaller.
std::vector<YString> YUninstallerLinks(const YXmlItem& root);
// The "preset" word of the link through which the installed copy copy (its
// path as the system resolves it) was started, started being the bundle's
// path as started, no link followed: a link carries no arguments, so its
// word stands for them. Only a link the copy's state records as the
// product made it, at the place it made it, for that word, and that leads
// to this very copy has one; anything else (no state, a damaged one, a
// link of the person's own) gives the empty text.
YString YPresetOfStartingLink(const YString& started, const YString& copy);
// One of those links is there (the link itself, wherever it leads).
bool YUninstallerLinkThere(const YXmlItem& root);
