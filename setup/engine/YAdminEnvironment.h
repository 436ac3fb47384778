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
