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
    stream.Seek(0, YStream::kBegin);
    char mark[3];
    const int32 got = stream.Read(mark, 3);
    if (got < 3 || uint8(mark[0]) != 0xEF || uint8(mark[1]) != 0xBB || uint8(mark[2]) != 0xBF)
        return YStream::ReadAllAsText(stream, true);
    std::string bytes;
    char area[4096];
    int32 n;
    while ((n = stream.Read(area, sizeof area)) > 0) bytes.append(area, size_t(n));
    for (char& c : bytes)
        if (c == 0) c = '\n';
    YSharedBuffer buffer;
    buffer.Resize(int32(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) buffer.Writable().Data()[i] = uint8(bytes[i]);
    YString text;
    text.AssignUtf8(buffer);
    text.RemoveControlChars();
    return text;
}

YLicenceSetupPage::YLicenceSetupPage(YSetupWindow* parent, const YString& id, YXmlItem& element)
    : YSetupPage(parent, id) {
    YLargeResourceLibrary& library = *parent->definition;
    YLargeResourceLibraryStream* stream = library.OpenResource(element, false);
    YString text;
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
    agreeBox->OnNotify.AddHandler(this, &YSetupPage::RefreshButtons);
    (new YLayoutBottom(this))->AddControl(agreeBox);
}

bool YLicenceSetupPage::CanGoNext() { return agreeBox->GetState() != 0; }
