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
#include "setup/engine/YInstallPaths.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

YXmlItem* YInfoPageCursor::RunPrograms(const YSetupPathMacros& macros, YSetupFeedback& feedback,
                                        const YPlatform::UserAccount* person) {
    if (element == nullptr) return nullptr;
    for (; next < element->ChildCount(); ++next) {
        YXmlItem& child = *element->Child(next);
        if (YIsInstallElement(child, "info")) {
            ++next;
            return &child;
        }
        if (!YIsInstallElement(child, "execute")) continue;
        const YString path = macros.ExpandPathMacros(child.GetRequiredAttribute(YString("destination")));
        if (!YInstallFlag(child, "enabled", "1")) continue;
        // What the person asks for goes as if they had started it: the
        // thread acts as them, so the program runs as them (YFile::Execute).
        std::unique_ptr<YPlatform::ActingUser> acting;
        if (person != nullptr) {
            acting.reset(new YPlatform::ActingUser(*person));
            if (acting->Error() != 0) {
                feedback.ShowError(YFormat::Create(YTranslate(YString(
                                       "Could not execute file \"{0}\": the rights of the person who started the "
                                       "installer could not be taken on. It was not started.")))
                                       .Arg(path)
                                       .GetResult(),
                                   YSetupFeedback::kOverWindow);
                continue;
            }
        }
        // The file layer refuses even a look below a folder others may
        // change; such a program is tried all the same, and its start
        // refuses it with the reason, which the page shows.
        struct stat there;
        if (!(YFile::Exists(path) || YIsUrl(path) || stat(YRun::SystemText(path).c_str(), &there) == 0)) continue;
        try {
            // An address goes to the desktop's opener, which is not waited for.
            if (YIsUrl(path))
                YOpenURL(path);
            else
                YFile::Execute(path, nullptr, YPath::GetParent(path), YInstallFlag(child, "wait", "0"));
        } catch (const YException& e) {
            feedback.ShowError(e.Message(), YSetupFeedback::kOverWindow);
        }
    }
    return nullptr;
}
