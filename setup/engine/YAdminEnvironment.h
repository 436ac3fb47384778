#pragma once

#include "core/YString.h"

// In a run with administrator rights started for a person (PKEXEC_UID):
// empty when the environment moves nothing of the run's; otherwise the
// message that says why not, and the run must end before it makes
// anything. YLIB_ROOT is taken only where it is an absolute path whose
// folder and every folder above it (links followed, each a link of the
// administrator's) belong to the administrator and none but the
// administrator may write to them; a sticky folder above it, such as
// /tmp, is fine. Empty in any other run.
YString YAdminEnvironmentRefusal();

// Whether the calling thread works with administrator rights: the process
// has them and the thread does not act as a person.
bool YActsWithAdministratorRights();

// An installation, update or uninstallation with administrator rights does
// nothing below a folder of the administrator's that a group or others may
// write to (without the sticky bit): anyone of them could swap a name there
// under the run. Throws YException naming that folder, before the run
// writes anything, when the main folder lies below one or is one; nothing
// happens in a run that acts as a person or has no administrator rights.
void YRefuseSharedFolder(const YString& mainFolder);
