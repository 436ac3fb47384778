#include "setup/engine/YInstallState.h"

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YPathText.h"
#include "core/YTranslation.h"
#include "io/YFile.h"

YString YSetupStateFileName() { return YString("setup.state"); }

YString YSetupCopyName() { return YString("setup.app"); }

bool YIsInstallElement(const YXmlItem& item, const char* name) {
    return YXmlItem::CompareNames(item.Name(), YString(name)) == 0;
}

bool YIsInstallOp(const YString& op, const char* word) {
    return YString::CompareNoCase(op, 0, YString(word), 0, 0x7FFFFFFF) == 0;
}

int64 YInstallNumber(const YXmlItem& item, const char* name, const char* defaultValue) {
    return YString::ToInt64(item.GetAttribute(YString(name), YString(defaultValue)), 10);
}

bool YInstallFlag(const YXmlItem& item, const char* name, const char* defaultValue) {
    return YInstallNumber(item, name, defaultValue) != 0;
}

void YCheckInstallName(const YString& name) {
    if (name.Length() == 0)
        throw YException("", YTranslate("An install log item has an empty name."), YException::kInvalidArgument);
    bool bad = name[0] == u'/' || name[0] == u'\\';
    int32 start = 0;
    for (int32 i = 0; i <= name.Length() && !bad; ++i) {
        if (i < name.Length() && name[i] != u'/' && name[i] != u'\\') continue;
        const int32 length = i - start;
        bad = (length == 1 && name[start] == u'.') || (length == 2 && name[start] == u'.' && name[start + 1] == u'.');
        start = i + 1;
    }
    if (bad)
        throw YException("",
                         YFormat::Create(YTranslate("The name \"{0}\" leads outside its folder.")).Arg(name).GetResult(),
                         YException::kInvalidArgument);
}

YString YInstallItemName(const YXmlItem& item, const YXmlItem& container) {
    YString name = item.GetRequiredAttribute(YString("name"));
    if (name.Length() == 0) name = YExtractFileName(container.GetRequiredAttribute(YString("path")));
    YCheckInstallName(name);
    return name;
}

void YSaveInstallationState(YXmlItem& root, const YString& mainPath, int32 adminRights) {
    root.SetAttribute(YString("mainpath"), mainPath);
    root.SetAttribute(YString("adminrights"), YString::FromInt64(adminRights, 10, 0, u' '));
    root.SaveFile(YFile::JoinPath(mainPath, YSetupStateFileName()), false, YString("utf-8"));
}
