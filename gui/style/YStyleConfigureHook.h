#pragma once

#include "core/YTypes.h"

class YBaseStyle;
class YControl;

// Opens the modal configuration window of a style and answers whether the
// style was changed while it was open. The windows live in the dialogs
// layer, which binds this; until then there is nothing to configure and
// the answer is 0.
using YStyleConfigureFunction = int32 (*)(YBaseStyle* style, YControl* parent, bool textured);
extern YStyleConfigureFunction YConfigureStyle;
int32 YNoStyleConfiguration(YBaseStyle* style, YControl* parent, bool textured);
