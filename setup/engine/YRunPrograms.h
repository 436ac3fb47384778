#pragma once

#include "core/YTypes.h"
#include "io/YXmlItem.h"
#include "platform/YUserAccounts.h"

class YSetupFeedback;
class YSetupPathMacros;

// Where an information page of the wizard stands in its sequence of "info"
// texts and the "execute" elements between them: the page's element of the
// setup definition and the index of the next child to look at.
struct YInfoPageCursor {
    YXmlItem* element = nullptr;
    int32 next = 0;

    // Runs the "execute" children from the cursor on ("destination" with path
    // macros, started when "enabled" (default 1) is set and it exists or is a
    // URL, waited for when "wait" is set; a URL goes to the desktop's opener,
    // which reports nothing) up to the next "info", which it
    // returns with the cursor moved past it; none at the end, where the
    // cursor stays. A program that cannot be started is reported in an error
    // box over the page and the sequence goes on; a missing "destination"
    // throws. With a person (the one a run with administrator rights was
    // started for), each program is looked for and started as that person,
    // whoever else may change it; one whose rights cannot be taken on is
    // not started, and the box says so.
    YXmlItem* RunPrograms(const YSetupPathMacros& macros, YSetupFeedback& feedback,
                          const YPlatform::UserAccount* person = nullptr);
};
