#include "gui/window/YControl.h"

#include "io/YXmlItem.h"

void YControl::ExportHelp(YXmlItem& item) {
    if (helpText.Length() > 0)
        item.SetAttribute(YString("info"), helpText);
}
