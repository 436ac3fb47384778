/*
 * Offers the optional components of an install definition and records the answer as "enabled" on
 * their elements. The constructor walks the definition once; AddComponent settles the fixed
 * elements on the spot and gives the others a list row. The rows remain the record of what is
 * offered even when check boxes are displayed, and box i always matches row i. GetComponentState
 * and SetComponentState hide which of the two holds the ticks. A forward IsSkipped sets those
 * ticks from the chosen configuration, and OnNext later writes them to the elements.
 */
#include "setup/app/YComponentSetupPage.h"

#include "core/YEnumNames.h"
#include "core/YFormat.h"
#include "gui/markup/YContentData.h"
#include "gui/lists/YListBoxT.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/window/YLayout.h"
#include "io/YXmlItem.h"
#include "setup/app/YSetupDefinition.h"
#include "setup/app/YSetupWindow.h"
#include "setup/engine/YInstallVocabulary.h"

namespace {

// The definition has configurations, but none for this platform: no choice
// was made, and every component is preselected.
bool NoConfigurationOnPlatform(YXmlItem& root) {
    bool any = false;
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& child = *root.Child(i);
        if (!YIsInstallElement(child, "configuration")) continue;
        if (YSetupDefinition::IsOnPlatform(child)) return false;
        any = true;
    }
    // Also false when the definition has no configuration at all; FillComponents then decides by
    // IsPreselected alone.
    return any;
}

}  // namespace

YComponentSetupPage::YComponentSetupPage(YSetupWindow* parent, const YString& id) : YSetupPage(parent, id) {
    AddHeader(YString("header"), "Select components you want to install, then click Next.");
    list = new YComponentListBox(this, YString("componentpanel"));
    list->EnsureItems();
    list->SetOption(YListBoxFlags::ItemChecks, true);
    list->SetItemHeight(0);
    YXmlItem& root = Root();
    for (int32 i = 0; i < root.ChildCount(); ++i) {
        YXmlItem& files = *root.Child(i);
        if (!YIsInstallElement(files, "files")) continue;
        AddComponent(files);
        // The copies are judged one by one whatever became of their "files" element, so a copy can
        // be offered although its parent is required or belongs to another platform.
        for (int32 k = 0; k < files.ChildCount(); ++k)
            if (YIsInstallElement(*files.Child(k), "copy")) AddComponent(*files.Child(k));
    }
    list->OnLeftClick.AddHandler(this, &YSetupPage::IgnoreClick);
    YLayoutVertical* column = new YLayoutVertical(this);
    if (ComponentCount() > kMostBoxes) {
        // Returning here leaves boxes empty, which is how the state methods know to use the rows.
        column->AddControl(list);
        return;
    }
    list->SetVisible(false);
    for (int32 i = 0; i < ComponentCount(); ++i) {
        YSharedContent* shared = Component(i)->GetListContent(list, false);
        YSharedContent* content = new YSharedContent(shared->data);
        content->data.alignment = YAlignment::LeftCenter;
        YCheckBox* box = new YCheckBox(this, YString("CheckBox") + YString::FromInt64(i, 10, 0, ' '), content,
                                       YStateLink(int8(1)));
        YSharedContent::Release(content);
        column->AddControl(box);
        ShapeChoiceBox(box);
        boxes.Add(box);
    }
}

int32 YComponentSetupPage::ComponentCount() { return list->GetCount(); }

YComponentListBoxItem* YComponentSetupPage::Component(int32 index) { return list->GetItem(index); }

int32 YComponentSetupPage::GetComponentState(int32 index) {
    if (boxes.count > 0) return boxes.items[index]->GetState();
    return Component(index)->flags & YListItemFlags::CheckState;
}

void YComponentSetupPage::SetComponentState(int32 index, int32 state) {
    if (boxes.count > 0)
        boxes.items[index]->SetStateLink(YStateLink(int8(state)));
    else
        list->SetCheck(index, state, false);
}

void YComponentSetupPage::AddComponent(YXmlItem& element) {
    // A component of another platform is never installed, required or not.
    if (!YSetupDefinition::IsOnPlatform(element)) {
        element.SetAttribute(YString("enabled"), YString("0"));
        return;
    }
    if (YSetupDefinition::GetPlatformInteger(element, YString("required"), 0) != 0) {
        element.SetAttribute(YString("enabled"), YString("1"));
        return;
    }
    // GetCachedAttribute takes no name: it reads what the HasAttribute just before it found, so no
    // other lookup may come between them. A copy without a name is listed under its parent's.
    const YString name = element.HasAttribute(YString("name"))
                             ? element.GetCachedAttribute()
                             : element.Parent()->GetRequiredAttribute(YString("name"));
    list->AddItem(new YComponentListBoxItem(&element, name, element.Text()));
    element.SetAttribute(YString("enabled"), YString("1"));
}

// No "configurations" attribute means every configuration. Otherwise a whole piece must match,
// ignoring case: "typical,full" accepts "FULL" but not "ful", whose length differs. Empty pieces
// are passed over, so an empty id matches only components without the attribute.
bool YComponentSetupPage::IsPreselected(YXmlItem& element, const YString& configurationId) {
    if (!element.HasAttribute(YString("configurations"))) return true;
    YList<YString> pieces;
    element.GetCachedAttribute().Split(u",", pieces);
    for (int32 i = 0; i < pieces.count; ++i) {
        const YString& piece = pieces.items[i];
        if (piece.Length() > 0 && piece.Length() == configurationId.Length() &&
            YString::CompareNoCase(piece, 0, configurationId, 0, piece.Length()) == 0)
            return true;
    }
    return false;
}

void YComponentSetupPage::FillComponents() {
    const YString configurationId = Window()->configurationId;
    const bool all = configurationId.Length() == 0 && NoConfigurationOnPlatform(Root());
    // The condition groups as (all || IsPreselected) ? 1 : 0, so every state is written, clearing
    // old ticks too.
    for (int32 i = 0; i < ComponentCount(); ++i)
        SetComponentState(i, all || IsPreselected(*Component(i)->element, configurationId) ? 1 : 0);
}

bool YComponentSetupPage::IsSkipped(bool backwards) {
    // Done even when the page is then passed over, so the ticks fit the configuration; going back
    // keeps the user's own.
    if (!backwards) FillComponents();
    return Window()->componentPageFlag == 0;
}

bool YComponentSetupPage::OnNext() {
    for (int32 i = 0; i < ComponentCount(); ++i)
        Component(i)->element->SetAttribute(YString("enabled"), YString::FromInt64(GetComponentState(i), 10, 0, ' '));
    return true;
}
