#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"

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
// "setup.state.backup", beside it: the last whole state, the same text.
YString YSetupStateBackupName();
// "setup.app", the name of the installer's copy in the main folder.
YString YSetupCopyName();

// The product a setup definition or an installation state names: its
// "id", or its "name" without one (what a maker's signature binds).
YString YInstallProductOf(const YXmlItem& definition);

// The element is named name.
bool YIsInstallElement(const YXmlItem& item, const char* name);
// The operation word is word.
bool YIsInstallOp(const YString& op, const char* word);
// The attribute, or defaultValue when missing, read as a decimal number.
int64 YInstallNumber(const YXmlItem& item, const char* name, const char* defaultValue);
// The attribute, or defaultValue when missing, is a number other than 0.
bool YInstallFlag(const YXmlItem& item, const char* name, const char* defaultValue);

// The name an install log item stands for: its "name" (required); when that
// is empty, the last component of the "path" (required) of the element that
// holds it. The result has passed YCheckInstallName.
YString YInstallItemName(const YXmlItem& item, const YXmlItem& container);

// The mode of an installed file: 0755 for a program (the item's "execute"
// flag, or a file in a bundle's "MacOS" folder), otherwise 0644.
uint16 YInstallFileMode(const YString& path, const YXmlItem& item);
