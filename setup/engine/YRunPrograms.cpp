/*
 * Walks the children of an info page's element and starts the programs its execute elements name,
 * under the rights of a person where one is given. The cursor keeps its place between calls, so
 * each call goes on to the next info element, or to the end. A refused or failed start is shown
 * through the feedback and the walk continues.
 */
#include "setup/engine/YRunPrograms.h"

#include <memory>
#include <sys/stat.h>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "core/YPathText.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "platform/YActingUser.h"
#include "setup/engine/YAdminRelaunch.h"
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

YPersonsStart::YPersonsStart() {
    YPlatform::UserAccount person;
    if (YInvokingPerson(&person)) acting_.reset(new YPlatform::ActingUser(person));
}

YPersonsStart::YPersonsStart(const YPlatform::UserAccount* person) {
    // With null, acting_ stays empty and programs start with the rights the thread already has.
    if (person != nullptr) acting_.reset(new YPlatform::ActingUser(*person));
}

YPersonsStart::~YPersonsStart() {}

YString YPersonsStart::Refusal(const YString& path) const {
    // Neither constructor looks at Error(), so rights that could not be taken on show up only
    // here.
    if (acting_ == nullptr || acting_->Error() == 0) return YString();
    return YFormat::Create(YTranslate(YString("Could not execute file \"{0}\": the rights of the person who started the "
                                              "installer could not be taken on. It was not started.")))
        .Arg(path)
        .GetResult();
}

int32 YPersonsStart::Execute(const YString& path, const YList<YString>* arguments, const YString& folder,
                             bool wait) const {
    // Asked again for callers that did not ask first: nothing starts with the wrong rights.
    const YString refusal = Refusal(path);
    if (refusal.Length() > 0) throw YException("", refusal, YException::kGeneral);
    return YFile::Execute(path, arguments, folder, wait);
}

YXmlItem* YInfoPageCursor::RunPrograms(const YSetupPathMacros& macros, YSetupFeedback& feedback,
                                        const YPlatform::UserAccount* person) {
    if (element == nullptr) return nullptr;
    for (; next < element->ChildCount(); ++next) {
        YXmlItem& child = *element->Child(next);
        if (YIsInstallElement(child, "info")) {
            // Moved on before returning, or the next call would hand back the same element. With
            // execute, info, execute, the first call returns child 1 and leaves next at 2.
            ++next;
            return &child;
        }
        if (!YIsInstallElement(child, "execute")) continue;
        const YString path = macros.ExpandPathMacros(child.GetRequiredAttribute(YString("destination")));
        if (!YInstallFlag(child, "enabled", "1")) continue;
        // What the person asks for goes as if they had started it.
        const YPersonsStart start(person);
        // An address never passes through Execute, so only this check stops it when the rights are
        // missing.
        const YString refusal = start.Refusal(path);
        if (refusal.Length() > 0) {
            feedback.ShowError(refusal, YSetupFeedback::kOverWindow);
            continue;
        }
        // The file layer refuses even a look below a folder others may
        // change; such a program is tried all the same, and its start
        // refuses it with the reason, which the page shows.
        struct stat there;
        // A program that none of the three tests finds is skipped without a message.
        if (!(YFile::Exists(path) || YIsUrl(path) || stat(YRun::SystemText(path).c_str(), &there) == 0)) continue;
        try {
            // An address goes to the desktop's opener, which is not waited for.
            if (YIsUrl(path))
                YOpenURL(path);
            else
                start.Execute(path, nullptr, YPath::GetParent(path), YInstallFlag(child, "wait", "0"));
        } catch (const YException& e) {
            feedback.ShowError(e.Message(), YSetupFeedback::kOverWindow);
        }
    }
    return nullptr;
}
