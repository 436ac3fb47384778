#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YButton;
class YContentData;
class YControl;
class YStatic;
struct YSharedContent;

// Pieces that the installer's update and uninstall windows share.

// A new content (one count, the caller's) showing the text, or the text
// parsed as markup.
YSharedContent* YSetupTextContent(const YString& text, bool markup = false);

// A static text with the given text; the control keeps its own count.
YStatic* YSetupAddStatic(YControl* parent, const YString& id, const YString& text, bool markup = false,
                         bool stretch = true);
// A static line for texts of any length, such as a file's path: the text
// stays on its one line, where a wrapped second line would be cut in half.
YStatic* YSetupAddStaticLine(YControl* parent, const YString& id, const YString& text);
// Shows a new text (or markup) in the static, laid out as its text was.
void YSetupShowText(YStatic* control, const YString& text, bool markup = false);

// Across the top of the window a gradient panel "gradient" holding the
// static "image" that shows the text in the large3 font; the window gets no
// caption bar.
// Header text stays readable on the dark gradient: drawn in white.
void YSetupHeaderInk(YContentData& data);
YStatic* YSetupAddGradientHeader(YControl* window, const YString& text);

// A push button showing the text in the large1 font; modalValue 0 only fires
// its click event. The window's default button keeps the large1 font too,
// which making a button the default would replace with the bold one.
YButton* YSetupAddButton(YControl* parent, const char* id, const YString& text, int32 modalValue,
                         bool isDefault = false);

// A modal box over parent: an error box, or an information box whose text
// may be markup.
void YSetupShowBox(YControl* parent, const YString& text, bool error, bool markup = false);
