#include "setup/engine/YRunPrograms.h"

#include "core/YException.h"
#include "core/YPathText.h"
#include "io/YFile.h"
#include "io/YPath.h"
#include "setup/engine/YInstallVocabulary.h"
#include "setup/engine/YSetupFeedback.h"
#include "setup/engine/YSetupPathMacros.h"

YXmlItem* YInfoPageCursor::RunPrograms(const YSetupPathMacros& macros, YSetupFeedback& feedback) {
    if (element == nullptr) return nullptr;
    for (; next < element->ChildCount(); ++next) {
        YXmlItem& child = *element->Child(next);
        if (YIsInstallElement(child, "info")) {
            ++next;
            return &child;
        }
        if (!YIsInstallElement(child, "execute")) continue;
        const YString path = macros.ExpandPathMacros(child.GetRequiredAttribute(YString("destination")));
        if (!YInstallFlag(child, "enabled", "1") || !(YFile::Exists(path) || YIsUrl(path))) continue;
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
