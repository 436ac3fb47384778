#pragma once

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "platform/YUserAccounts.h"

// Runs the program at path with the arguments under administrator rights
// (YLIB_ELEVATION chooses how, platform/YElevation.h) and copies everything
// it writes to its standard output onto this process's standard output, in
// pieces of at most 128 bytes, until the program closes it; then waits for
// its end, and answers the program's exit status. Throws YException (code 0) with "Cannot create authorization
// rights." when there is no way to the rights, "Cannot get admin rights."
// when the user refuses them (or YLIB_ELEVATION is "refuse"), "Cannot
// run " followed by the path when the program cannot be started, and what
// an administrator can do instead where someone else may change the
// program (it is not run).
int32 YRelaunchWithAdminRights(const YString& path, const YList<YString>& arguments);
// The same with the single argument.
int32 YRelaunchWithAdminRights(const YString& path, const char* argument);

// In the relaunched run ("root" first in arguments): takes the person's
// session given after "root" (platform/YPersonsRun.h) out of arguments and
// makes it the run's, entering its working folder; a run started for a
// person takes one even when none was given, so nothing of its own
// environment stands for the person's. Empty, or the message that says
// what was refused, and the run must end before it makes anything.
YString YTakeRelaunchSession(YList<YString>& arguments);

// In a run with administrator rights: empty when PKEXEC_UID is unset or
// names an account whose home is the session's HOME (both with their links
// resolved),
// with that account in *invoker (uid 0 where there is none); otherwise the
// message that says they disagree, and the run must end before it makes
// anything.
YString YInvokingPersonDisagreement(YPlatform::UserAccount* invoker = nullptr);

// In a run with administrator rights started for a person: true, with the
// person the run works for (decided once at its start, where it was); false
// in any other run.
bool YInvokingPerson(YPlatform::UserAccount* person);
