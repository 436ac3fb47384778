#pragma once

#include "core/YString.h"

// An installation, update or uninstallation with administrator rights does
// nothing below a folder of the administrator's that a group or others may
// write to (without the sticky bit): anyone of them could swap a name there
// under the run. Throws YException naming that folder, before the run
// writes anything, when the main folder lies below one or is one; nothing
// happens in a run that acts as a person or has no administrator rights.
void YRefuseSharedFolder(const YString& mainFolder);
