#pragma once

#include <memory>

#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YXmlItem.h"
#include "platform/YUserAccounts.h"

namespace YPlatform {
class ActingUser;
}

class YSetupFeedback;
class YSetupPathMacros;

// How every program the person starts from a page or control of the
// installer (a page's program, an address, a link, the downloaded
// installer) is started: as if the person a run with administrator rights
// was started for had started it. A program that does the run's own work
// (an older product's uninstaller, the update's program) is not started so. For the scope's time the thread acts as that person, so
// what it looks at is looked at with their rights and what it starts runs
// as them with their environment (YPlatform::Spawn), whoever else may
// change the program; in any other run nothing changes, and a program
// starts with the rights of whoever may change it.
class YPersonsStart {
public:
    // The person the run works for (YInvokingPerson).
    YPersonsStart();
    // That person; none: the run's own rights.
    explicit YPersonsStart(const YPlatform::UserAccount* person);
    ~YPersonsStart();
    YPersonsStart(const YPersonsStart&) = delete;
    YPersonsStart& operator=(const YPersonsStart&) = delete;

    // Empty, or why the program at path is not started: the person's
    // rights could not be taken on.
    YString Refusal(const YString& path) const;
    // Starts the program as YFile::Execute does; throws the refusal, or
    // YFile::Execute's error.
    int32 Execute(const YString& path, const YList<YString>* arguments, const YString& folder, bool wait) const;

private:
    std::unique_ptr<YPlatform::ActingUser> acting_;
};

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
    // started for), each program is looked for and started as that person
    // (YPersonsStart); one whose rights cannot be taken on is not started,
    // and the box says so.
    YXmlItem* RunPrograms(const YSetupPathMacros& macros, YSetupFeedback& feedback,
                          const YPlatform::UserAccount* person = nullptr);
};
