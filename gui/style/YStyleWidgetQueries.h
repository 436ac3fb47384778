#pragma once

#include "app/YEvent.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "gui/style/YScrollBarGeometry.h"

class YBitmap;
class YControl;
struct YControlMessage;
struct YSharedContent;

// What the widgets library tells the styles about its controls, and the
// caption buttons it makes for them; answered only when that library is
// linked in (it is not a dependency of the styles). A query answers false
// for a control that is not of the widget kind asked.

// The check box's state, and the icon it gives for it (null for none) with
// its alpha.
bool YStyleReadCheckBox(YControl* control, int32& state, YBitmap*& icon, uint8& iconAlpha) __attribute__((weak));
// Whether a check box belongs to a radio group.
bool YStyleReadRadio(YControl* control) __attribute__((weak));
// The filled span of a tracker or progress bar, in 0..1.
bool YStyleReadValueSpan(YControl* control, double& start, double& end) __attribute__((weak));
// Whether the control shows its value box.
bool YStyleReadShowsValue(YControl* control) __attribute__((weak));
// The tracker's values P and Q; the rotator's normalised value in p.
bool YStyleReadTrackValues(YControl* control, double& p, double& q) __attribute__((weak));
bool YStyleReadScrollBar(YControl* control, YScrollBarRange& bar) __attribute__((weak));
// The scroll bar's own handling of a press, release or move, for a style
// with arrows of arrowLength pixels and thumbs of at least minimalThumb.
void YStyleScrollBarMouse(YControl* control, int32 arrowLength, int32 minimalThumb, YControlMessage* message)
    __attribute__((weak));

// A caption button: a button of control type captionbutton in the caption
// panel showing the content, with the handler on its click event.
YControl* YStyleMakeCaptionButton(YControl* panel, const YString& name, YSharedContent* content,
                                  const YHandlerNoAdditionals& handler) __attribute__((weak));
// Makes a caption button a toggle or a push button again. A toggle keeps its
// state in cell, or in a private byte set to switched when cell is null, and
// shows switchedContent (null: its own content) while on.
void YStyleSetCaptionButtonToggle(YControl* button, bool switchable, int8* cell, bool switched,
                                  YSharedContent* switchedContent) __attribute__((weak));
// Whether a caption button is switched on.
bool YStyleCaptionButtonSwitched(YControl* button) __attribute__((weak));
