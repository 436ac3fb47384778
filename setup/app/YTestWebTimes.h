#pragma once

#include "core/YTypes.h"

// The times a child run takes from the test hook
// YLIB_TEST_WEB_TIMES=<pause>,<request deadline>,<range deadline>[,<answer
// deadline>] (milliseconds); false where it gives none. The answer
// deadline (0 where not given) replaces the 30 s of the web downloader's
// signed statement and the 2 minutes of each of the update installer's
// requests.
struct YTestWebTimes {
    int32 pause = 0;
    int32 request = 0;
    int32 range = 0;
    int32 answer = 0;
};
bool YReadTestWebTimes(YTestWebTimes* times);
