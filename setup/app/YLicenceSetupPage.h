#pragma once

#include "setup/app/YSetupPage.h"

class YCheckBox;
class YMultiLineEdit;
class YStream;

// The licence agreement: the text embedded in the definition, shown
// read-only under a heading, and a box that must be ticked before Next is
// enabled.
class YLicenceSetupPage : public YSetupPage {
public:
    // element: the "licence" resource entry; its "agreetext" labels the box.
    YLicenceSetupPage(YSetupWindow* parent, const YString& id, YXmlItem& element);

    bool CanGoNext() override;

    // The agreement as shown, read once from the stream's position: 8-bit text, one character per byte, unless it
    // begins with the UTF-8 byte-order mark; NUL bytes become line feeds and
    // other control characters but tab and line feed are dropped.
    static YString ReadAgreement(YStream& stream);

    YCheckBox* agreeBox = nullptr;
    YMultiLineEdit* textControl = nullptr;
};
