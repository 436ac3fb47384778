/*
 * Handles both sides of a restart under administrator rights. The starting side launches the
 * program elevated, relays its output until that ends, then collects its exit status; failures to
 * start or to get the rights become exceptions. The relaunched side first takes the person's
 * session out of its arguments, and then checks that the person and the home folder it was given
 * agree, since that check reads the session's values. Those two steps report a refusal as text,
 * with an empty string meaning the run may go on.
 */
#include "setup/engine/YAdminRelaunch.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFileSupport.h"
#include "platform/YElevation.h"
#include "platform/YPersonsRun.h"
#include "platform/YRootRights.h"
#include "platform/YUserAccounts.h"
#include "setup/engine/YRunPerson.h"

namespace {

std::string SystemText(const YString& text) {
    const YSharedBuffer bytes = text.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Being noreturn, this lets each failing case of the switch below stand without a break.
[[noreturn]] void Fail(const YString& message) { throw YException("", message, YException::kGeneral); }

// A write may take fewer bytes than offered: if 100 of 128 are taken, the next turn offers the
// remaining 28. An interrupted write is repeated; any other failure drops the rest silently, so
// the caller still drains the program's output and gets its status.
void WriteAll(const char* data, ssize_t count) {
    while (count > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        count -= written;
    }
}

}  // namespace

// A null argument is passed on as one empty argument, not as none.
int32 YRelaunchWithAdminRights(const YString& path, const char* argument) {
    YList<YString> arguments;
    arguments.Add(YString(argument ? argument : ""));
    return YRelaunchWithAdminRights(path, arguments);
}

int32 YRelaunchWithAdminRights(const YString& path, const YList<YString>& arguments) {
    std::vector<std::string> texts;
    for (int32 i = 0; i < arguments.count; ++i) texts.push_back(SystemText(arguments[i]));
    YPlatform::ElevatedProcess process;
    int error = 0;
    switch (YPlatform::StartElevated(SystemText(path), texts, &process, &error)) {
    case YPlatform::ElevationStage::Unavailable:
        Fail(YTranslate("Cannot create authorization rights."));
    case YPlatform::ElevationStage::Refused:
        Fail(YTranslate("Cannot get admin rights."));
    case YPlatform::ElevationStage::Start:
        Fail(YString::Concat(YTranslate("Cannot run "), path));
    case YPlatform::ElevationStage::Changeable:
        Fail(YFormat::Create(YTranslate("\"{0}\" may be changed by someone other than the administrator, so it is "
                                        "not run with administrator rights. An administrator can run an installer "
                                        "that only the administrator may change, with every folder on its way"))
                 .Arg(path)
                 .GetResult());
    default:
        break;
    }
    bool sawOutput = false;
    char block[128];
    for (;;) {
        // Returns as soon as some bytes are there, so short output is passed on without waiting
        // for a full block. Zero is the end of the output; an error other than an interruption
        // also ends the loop.
        const ssize_t read = ::read(process.output, block, sizeof block);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) break;
        sawOutput = true;
        WriteAll(block, read);
    }
    int status = 0;
    // A refusal can also show only now, after a start that seemed to succeed. Reading to the end
    // comes first, because a program blocked on output that nobody reads would never exit.
    if (YPlatform::FinishElevated(process, sawOutput, &status) == YPlatform::ElevationStage::Refused)
        Fail(YTranslate("Cannot get admin rights."));
    return int32(status);
}

bool YInvokingPerson(YPlatform::UserAccount* person) {
    if (YRunPerson::WorksFor(person)) return true;
    uid_t uid = 0;
    // The order matters: uid is filled by the second call before the third looks it up.
    return YPlatform::HasRootRights() && YPlatform::InvokingUid(&uid) && YPlatform::FindUserAccount(uid, person);
}

YString YInvokingPersonDisagreement(YPlatform::UserAccount* invoker) {
    // Cleared first, so a caller sees a person only from the two branches that find agreement.
    if (invoker != nullptr) *invoker = YPlatform::UserAccount();
    const char* uidText = std::getenv("PKEXEC_UID");
    if (!YPlatform::HasRootRights() || uidText == nullptr) return YString();
    const char* homeText = YPlatform::SessionValue("HOME");
    const std::string home = homeText != nullptr ? homeText : "";
    const std::string uid = uidText;
    YPlatform::UserAccount person;
    YString why;
    uid_t named = 0;
    if (!YPlatform::InvokingUid(&named)) {
        why = YFormat::Create(YTranslate("PKEXEC_UID is \"{0}\", which names no user")).Arg(YString::FromText(uid.c_str())).GetResult();
    } else if (!YPlatform::FindUserAccount(named, &person)) {
        why = YFormat::Create(YTranslate("PKEXEC_UID names user {0}, who has no account")).Arg(YString::FromText(uid.c_str())).GetResult();
    } else if (YPlatform::TookEmptySession() && !person.home.empty() && person.home[0] == '/') {
        // Given no session, the run's "~" is the one the person's account
        // names; a session without HOME disagrees.
        if (invoker != nullptr) *invoker = person;
        return YString();
    } else if (home.empty() || home[0] != '/' || person.home.empty() || person.home[0] != '/' ||
               YPlatform::ResolvedAsFarAsExists(home) != YPlatform::ResolvedAsFarAsExists(person.home)) {
        // Reached when either home is empty or not absolute, or when the two resolve to different
        // folders. If /home/ann is a link to /data/ann, the two count as the same.
        why = YFormat::Create(YTranslate("PKEXEC_UID names {0} (user {1}), whose home folder is \"{2}\", but HOME is \"{3}\""))
                  .Arg(YFileSupport::FromSystem(person.name))
                  .Arg(YString::FromText(uid.c_str()))
                  .Arg(YFileSupport::FromSystem(person.home))
                  .Arg(YFileSupport::FromSystem(home))
                  .GetResult();
    } else {
        if (invoker != nullptr) *invoker = person;
        return YString();
    }
    return YString::Concat(
        YTranslate("The person who started the installer and the home folder it was given disagree: "),
        YString::Concat(why, YTranslate(". Setup made no change. Start the installer again from your own account.")));
}

YString YTakeRelaunchSession(YList<YString>& arguments) {
    std::vector<std::string> session;
    // The first argument stays, and each deletion moves the next one to index 1: "root", two
    // session arguments and a file leave "root" and the file. The first argument of another form
    // ends the search, so later ones are left alone.
    while (arguments.count > 1 && YPlatform::IsSessionArgument(SystemText(arguments[1]))) {
        session.push_back(SystemText(arguments[1]));
        arguments.Delete(1);
    }
    // A run started for a person takes nothing of the person's from its own
    // environment, which is root's.
    if (session.empty() && !YPlatform::StartedForPerson()) return YString();
    std::string bad;
    if (YPlatform::TakeSession(session, &bad) != 0)
        return YFormat::Create(YTranslate("The installer was started with \"{0}\", which it does not take. Setup "
                                          "made no change."))
            .Arg(YFileSupport::FromSystem(bad))
            .GetResult();
    // Whatever started the run for the person, its own environment is root's.
    if (YPlatform::StartedForPerson()) YPlatform::TakeOwnEnvironment();
    // Without a PWD in the session the working folder stays as it is.
    const char* folder = YPlatform::SessionValue("PWD");
    if (folder != nullptr && chdir(folder) != 0)
        return YFormat::Create(YTranslate("The installer cannot enter the folder \"{0}\" it was started in: {1}. "
                                          "Setup made no change."))
            .Arg(YFileSupport::FromSystem(folder))
            .Arg(YFileSupport::FromSystem(std::strerror(errno)))
            .GetResult();
    return YString();
}
