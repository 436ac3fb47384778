#pragma once

#include "core/YString.h"

// The message of whatever exception ended a worker's body, for the window
// that reports the end: a YException's own message, "Setup ran out of
// memory." for a failed allocation, "Setup failed: " and the text of any
// other standard exception, "Setup failed for an unknown reason." for the
// rest. Called in a catch block. It never throws and never comes back empty:
// when even the message cannot be made, the untranslated text of its kind,
// which takes no memory, is given.
YString YWorkerFailureText() noexcept;
