/*
 * Starts programs, opens bundles and URLs, makes links, and reads or builds the text that goes
 * with them: command lines, shell lines and PATH. Texts pass through ToSystem on their way to the
 * platform layer and through FromSystem on their way back. ExecuteCommandLine splits its text and
 * leaves the start to Execute, whose failures ThrowStart turns into a message; YSendMail builds a
 * URL and hands it to YOpenURL.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "io/YFile.h"
#include "io/YFileSupport.h"
#include "io/YStream.h"
#include "platform/YFileSystem.h"
#include "platform/YProcess.h"

using YFileSupport::FromSystem;
using YFileSupport::Throw;
using YFileSupport::ToSystem;

namespace {

const char kExecuteFailed[] = "Could not execute file \"{0}\".";
const char kSeveralChangers[] =
    "Could not execute file \"{0}\": besides the administrator, more than one person, or a group, may change it, "
    "so there is nobody whose rights it could run with. It was not started.";
const char kOtherPersons[] =
    "Could not execute file \"{0}\": another person may change it, not the one whose rights this work is done "
    "with. It was not started.";
const char kRightsRefused[] =
    "Could not execute file \"{0}\": it must run with the rights of the person who may change it, and these could "
    "not be taken on. It was not started.";

// The reason a start failed, in the message the caller shows.
[[noreturn]] void ThrowStart(const YString& path, const YPlatform::SpawnResult& result) {
    // A stage without a message of its own, None included, falls through to the general one.
    const char* message = result.stage == YPlatform::SpawnStage::Changers      ? kSeveralChangers
                          : result.stage == YPlatform::SpawnStage::OtherPerson ? kOtherPersons
                          : result.stage == YPlatform::SpawnStage::Rights      ? kRightsRefused
                                                                               : kExecuteFailed;
    Throw(message, path, YException::kGeneral);
}

std::vector<std::string> SystemTexts(const YList<YString>* list) {
    std::vector<std::string> texts;
    if (list != nullptr)
        for (int32 i = 0; i < list->count; ++i) texts.push_back(ToSystem((*list)[i]));
    return texts;
}

}  // namespace

int32 YFile::Execute(const YString& path, const YList<YString>* arguments, const YString& folder, bool wait) {
    const YString absolute = GetAbsolutePath(path);
    if (IsDirectory(absolute)) {
        // An application bundle is opened, not waited for.
        YPlatform::SpawnResult result;
        if (YPlatform::OpenBundle(ToSystem(absolute), &result) != 0) ThrowStart(path, result);
        return 0;
    }
    YPlatform::SpawnResult result;
    // The program as the caller named it: a bare name is searched along PATH.
    const int error = YPlatform::Spawn(ToSystem(path), SystemTexts(arguments), ToSystem(folder), wait, &result);
    // Either sign counts as a failed start: a stage other than None is enough even where the error
    // is 0.
    if (error != 0 || result.stage != YPlatform::SpawnStage::None) ThrowStart(path, result);
    // Without wait the status is not read, and 0 says no more than that the program was started.
    return wait ? result.status : 0;
}

int32 YFile::ExecuteCommandLine(const YString& path, const YString& text, const YString& folder, bool wait) {
    static const char16 kBlank = ' ';
    YList<YString> arguments;
    // Quotation marks do not group: -t "a b" becomes the three arguments -t, "a and b". An
    // argument with a blank inside has to go to Execute in a list.
    text.Split(&kBlank, arguments);
    return Execute(path, &arguments, folder, wait);
}

void YFile::CreateLink(const YString& target, const YString& link) {
    // Target and link are passed down as given, not made absolute. The message names the link
    // first, the reverse of the parameter order.
    if (YPlatform::CreateSymlink(ToSystem(target), ToSystem(link)) != 0)
        Throw("Could not create file link at \"{0}\" to \"{1}\".", link, target, YException::kGeneral);
}

void YFile::WriteShellCommand(YStream& stream, const YString& program, const YList<YString>* arguments,
                              const YString& folder) {
    // The cd line has to come first, so that the command after it runs in that folder.
    if (folder.Length() > 0) stream.WriteLine(FromSystem("cd " + YPlatform::ShellQuote(ToSystem(folder))));
    stream.WriteLine(FromSystem(YPlatform::ShellCommandLine(ToSystem(program), SystemTexts(arguments))));
}

void YGetSearchPath(YList<YString>& list) {
    const char* value = std::getenv("PATH");
    // With PATH unset the list stays as the caller passed it.
    if (value == nullptr) return;
    FromSystem(value).Split(&YPathListSeparator, list);
}

void YSetSearchPath(const YList<YString>& list) {
    std::string text;
    for (int32 i = 0; i < list.count; ++i) {
        if (i > 0) text += ':';
        text += ToSystem(list[i]);
    }
    // The last argument replaces a value already set. The change holds for this process and the
    // children that inherit its environment; an empty list sets PATH to an empty text.
    setenv("PATH", text.c_str(), 1);
}

void YOpenURL(const YString& url) { YPlatform::OpenURL(ToSystem(url)); }

void YSendMail(const YString& address, const YString& subject) {
    YString url = YString("mailto: ") + address;
    if (subject.Length() > 0) {
        // Percent-encoded UTF-8, so blanks, '&' and '#' stay inside the subject.
        static const char kHex[] = "0123456789ABCDEF";
        std::string encoded;
        // The byte is unsigned so that c >> 4 stays within 0 to 15 above 127 too. "A&ü" has the
        // bytes 41, 26, C3 and BC in hexadecimal and becomes A%26%C3%BC.
        for (unsigned char c : ToSystem(subject)) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
                encoded += static_cast<char>(c);
            } else {
                encoded += '%';
                encoded += kHex[c >> 4];
                encoded += kHex[c & 15];
            }
        }
        url.AppendText("?subject=");
        url.Append(FromSystem(encoded));
    }
    YOpenURL(url);
}

YString YBuildCommandLine(const YString& program, const YList<YString>* arguments) {
    YString line = program;
    if (arguments == nullptr) return line;
    for (int32 i = 0; i < arguments->count; ++i) {
        const YString& argument = (*arguments)[i];
        line.AppendText(" ");
        // The program tool with the arguments a b and c gives: tool "a b" c.
        if (argument.Find(' ', 0) >= 0 && argument.Find('"', 0) < 0) {
            line.AppendText("\"");
            line.Append(argument);
            line.AppendText("\"");
        } else {
            line.Append(argument);
        }
    }
    return line;
}
