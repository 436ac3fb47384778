/*
 * Lets the user pick one configuration and hands its settings to the setup window. The constructor
 * builds a grouped check box for each configuration of this platform and attaches the XML element
 * to it, so OnNext can go from the selected box straight back to its attributes. The Next button
 * depends on the group having a selection.
 */
#include "setup/app/YConfigurationSetupPage.h"

#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "gui/markup/YContentData.h"
#include "gui/window/YLayout.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallVocabulary.h"

YConfigurationSetupPage::YConfigurationSetupPage(YSetupWindow* parent, const YString& id) : YSetupPage(parent, id) {
    AddHeader(YString("header"), "Click the type of setup you prefer, then click Next.");
    new YLayoutBottom(this);
    YLayoutVertical* column = new YLayoutVertical(this);

    YXmlItem& root = Root();
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& element = *root.Child(i);
        if (!YIsInstallElement(element, "configuration") || !YSetupDefinition::IsOnPlatform(element)) continue;
        const YString name = element.GetRequiredAttribute(YString("name"));
        const YString boxId = element.GetRequiredAttribute(YString("id"));
        YSharedContent* content = MarkupContent(
            YFormat::Create(YString("<b>{0}</b><justify>{1}")).Arg(name).Arg(element.Text()).GetResult(), true);
        YCheckBox* box = new YCheckBox(this, boxId, content, YStateLink(int8(1)));
        YSharedContent::Release(content);
        AttachObject(box, &element);
        box->OnNotify.AddHandler(this, &YSetupPage::RefreshButtons);
        ShapeChoiceBox(box);
        group.Add(box);
        column->AddControl(box);
        ++shownCount;
    }
}

YConfigurationSetupPage::~YConfigurationSetupPage() {
    // The body runs before the group's own destructor, which therefore finds no members and no
    // selection.
    group.members.Clear();
    group.selected = nullptr;
}

bool YConfigurationSetupPage::IsSkipped(bool) { return shownCount <= 1; }

bool YConfigurationSetupPage::CanGoNext() { return group.selected != nullptr; }

bool YConfigurationSetupPage::OnNext() {
    if (group.selected == nullptr) return true;
    YXmlItem* element = AttachedObject<YXmlItem>(group.selected);
    YSetupWindow* window = Window();
    window->configurationId = element->GetRequiredAttribute(YString("id"));
    // A missing "setup" counts as 1, so the components page is shown by default. "setupmac" wins
    // over it when present and is reduced to 0 or 1: setup 0 with setupmac 2 gives 1.
    int64 setup = YSetupDefinition::GetInteger(*element, YString("setup"), 1);
    if (element->HasAttribute(YString("setupmac")))
        setup = YSetupDefinition::ParseInteger(element->GetCachedAttribute()) != 0 ? 1 : 0;
    window->componentPageFlag = int32(setup);
    // This build runs on 64-bit systems: a 64-bit setup type is accepted and
    // its folders lose " (x86)".
    window->x64Flag = int32(YSetupDefinition::GetInteger(*element, YString("x64"), 0));
    // Has to follow the x64Flag assignment, since the path macros depend on that flag.
    window->CreatePathMacros();
    return true;
}
