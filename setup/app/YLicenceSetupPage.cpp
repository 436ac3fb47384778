/*
 * Loads the licence text out of the definition, shows it read-only and holds Next back until the
 * box below it is ticked. The constructor does all the loading, so the definition must already be
 * open when the page is made; afterwards only the box's state matters, which CanGoNext reads
 * afresh at each call.
 */
#include "setup/app/YLicenceSetupPage.h"

#include <string>

#include "app/YLargeResourceLibrary.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "gui/markup/YContentData.h"
#include "gui/widgets/YCheckBox.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YLayout.h"
#include "io/YStream.h"
#include "setup/app/YSetupWindow.h"

YString YLicenceSetupPage::ReadAgreement(YStream& stream) {
    // Read once from the start: a resource stream cannot seek backwards.
    std::string bytes;
    char area[4096];
    int32 n;
    while ((n = stream.Read(area, sizeof area)) > 0) bytes.append(area, size_t(n));
    // Done before the control characters are removed, so that a NUL still leaves a line break: the
    // bytes a, NUL, b become two lines.
    for (char& c : bytes)
        if (c == 0) c = '\n';
    YString text;
    // The size is checked first, so a shorter text is never read past its end. The mark itself is
    // left out: EF BB BF 41 leaves a buffer of one byte and the text "A".
    if (bytes.size() >= 3 && uint8(bytes[0]) == 0xEF && uint8(bytes[1]) == 0xBB && uint8(bytes[2]) == 0xBF) {
        YSharedBuffer buffer;
        buffer.Resize(int32(bytes.size() - 3));
        for (size_t i = 3; i < bytes.size(); ++i) buffer.Writable().Data()[i - 3] = uint8(bytes[i]);
        text.AssignUtf8(buffer);
    } else {
        text.AppendBytes(bytes.data(), int32(bytes.size()));
    }
    text.RemoveControlChars();
    return text;
}

YLicenceSetupPage::YLicenceSetupPage(YSetupWindow* parent, const YString& id, YXmlItem& element)
    : YSetupPage(parent, id) {
    YLargeResourceLibrary& library = *parent->Request().definition;
    YLargeResourceLibraryStream* stream = library.OpenResource(element, false);
    YString text;
    // The stream goes back to the library on both ways out, and a failed read still reaches the
    // caller.
    try {
        text = ReadAgreement(*stream);
    } catch (...) {
        library.ReleaseResource(&element, stream);
        throw;
    }
    library.ReleaseResource(&element, stream);

    AddHeader(YString("header"),
              "Please read the following Licence Agreement. Use the scrollbar to view the rest of the agreement.");

    textControl = new YMultiLineEdit(this, YString("licenceedit"), text);
    textControl->SetMultiLine(true);
    textControl->layoutratioy = 100;
    textControl->SetReadOnly(true);
    SetClientControl(textControl);

    YSharedContent* content = nullptr;
    YSharedContent::Create(content);
    content->data.SetText(element.GetAttribute(YString("agreetext"), YTranslate(YString("I agree to the licence terms."))));
    agreeBox = new YCheckBox(this, YString("licenceagree"), content, YStateLink(int8(0)));
    YSharedContent::Release(content);
    // Without this handler a tick would change the box but not prompt the buttons to ask CanGoNext
    // again.
    agreeBox->OnNotify.AddHandler(this, &YSetupPage::RefreshButtons);
    (new YLayoutBottom(this))->AddControl(agreeBox);
}

bool YLicenceSetupPage::CanGoNext() { return agreeBox->GetState() != 0; }
