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

// Refuses a name that would lead outside the folder it is joined to: an
// empty name, an absolute one, or one with a "." or ".." component (both
// '/' and '\' separate). Throws YException.
void YCheckInstallName(const YString& name);
// The name an install log item stands for: its "name" (required); when that
// is empty, the last component of the "path" (required) of the element that
// holds it. The result has passed YCheckInstallName.
YString YInstallItemName(const YXmlItem& item, const YXmlItem& container);

// Sets the root's "mainpath" and "adminrights" and writes the document, in
// indented form and UTF-8, as mainPath joined with "setup.state". The file is
// replaced only once it is written whole.
void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights);
