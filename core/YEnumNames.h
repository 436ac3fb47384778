#pragma once
#include "core/YString.h"
#include "core/YTypes.h"

// Enumerations that files store as words. Each has a fixed, ordered word
// table: the value of an enumerator is the position of its word (YAlphaOp:
// the position times 256). Parse finds a whole word without regard to case;
// an empty text gives the enumeration's default, and a word that is not
// listed gives the default too, except for YAlignment, YColorOp, YBitmapFill
// and YAlphaOp, which throw. YEnumName gives the word of a value (no range
// check: the value must be an enumerator).

namespace YModalValue {
enum Enum : int32 { None, Ok, Cancel, Yes, No };
Enum Parse(const YString& text);
}  // namespace YModalValue

// Horizontal part + 4 x vertical part; horizontal 0 centre, 1 left, 2 right;
// vertical 0 centre, 1 top, 2 bottom. The horizontal code 3 means nothing.
namespace YAlignment {
enum Enum : uint8 {
    CenterCenter, LeftCenter, RightCenter, Unused3,
    CenterTop, LeftTop, RightTop, Unused7,
    CenterBottom, LeftBottom, RightBottom,
};
Enum Parse(const YString& text);  // throws for a word that is not listed
}  // namespace YAlignment

namespace YHorizontalObjectLayout {
enum Enum : int32 { Left, Center, Right };
Enum Parse(const YString& text);
}  // namespace YHorizontalObjectLayout

namespace YVerticalObjectLayout {
enum Enum : int32 { Top, Center, Bottom };
Enum Parse(const YString& text);
}  // namespace YVerticalObjectLayout

namespace YStdCursor {
enum Enum : int32 {
    Arrow, Wait, Cross, IBeam, Link, No, Pen, Eraser, Selection, Move, Size, ArrowUD, ArrowLR, Hollow,
};
Enum Parse(const YString& text);
}  // namespace YStdCursor

namespace YStdIcon {
enum Enum : int32 {
    Left, Right, Up, Down, Add, Delete, MoveUp, MoveDown, Duplicate, Report, List, Eye, Plus, Minus,
    Mul, Div, Close, Maximize, Unmaximize, Minimize, Help, Collapse, Load, Save, SaveAs, DeleteFile,
    Directory, DirectoryUp, Cancel, Ok, Default, Enable, Pencil, Selector, Eraser, Arrow,
    ClipboardCopy, ClipboardPaste, Process, Play, Pause, ZoomIn, ZoomOut, ZoomDefault, Bullet1,
    Bullet2, Bullet3, CheckBoxOff, CheckBoxOn, CheckBoxGrayed, Www, Mail, Phone,
};
Enum Parse(const YString& text);
}  // namespace YStdIcon

namespace YStdBitmap {
enum Enum : int32 { Yes, No, Notice, Question, Exclamation };
Enum Parse(const YString& text);
}  // namespace YStdBitmap

namespace YStdFont {
enum Enum : int32 { Normal, Bold, Italic, Small, Large1, Large2, Large3, Large4 };
Enum Parse(const YString& text);
}  // namespace YStdFont

namespace YStdColor {
enum Enum : int32 { Text, Shape, Highlight, Light, Dark, Red, Green, Blue };
Enum Parse(const YString& text);
}  // namespace YStdColor

// The standard metrics a style supplies. Their words are written in style
// definitions and markup; kNames holds them by value.
namespace YStdMetric {
enum Enum : int32 {
    DefLayoutSpace, ScrollerLayoutSpace, XSpaceInYContent, YSpaceInYContent, XBorderInYContent,
    YBorderInYContent, DefaultListBoxItemHeight, ListBoxItemCheckBoxSize, DefaultTreeItemHeight,
    TreeItemCheckBoxSize, AlphaEnabled, AlphaDisabled, TabSetLeftSize, TabSetRightSize, TabSetOverlapSize,
    MenuBarLeftSize, MenuBarRightSize, MenuBarOverlapSize, CheckBoxIconSize, MaxStdIconSizeX,
    MaxStdIconSizeY, MaxStdBitmapSizeX, MaxStdBitmapSizeY, HSplitterSize, VSplitterSize,
    WindowBorderSizeX, WindowBorderSizeY,
};
constexpr int32 kCount = 27;
extern const char* const kNames[kCount];
}  // namespace YStdMetric

// The thread priorities; the thread class offers them as its Priority type
// and ParsePriority.
namespace YThreadPriority {
enum Enum : int32 { Idle, Lowest, Low, Normal, High, Highest, Critical };
Enum Parse(const YString& text);
}  // namespace YThreadPriority

// The pixel operation of every drawing primitive.
namespace YColorOp {
enum Enum : int32 {
    None, Alphablend, Modulate, Copy, Overlay, Color, Invert, Add, Subtract, Lighten, Darken,
    Difference, IncContrast, DecContrast, LightenByContrast, DarkenByContrast, AddAndOverflow,
};
Enum Parse(const YString& text);  // empty text gives Alphablend; throws for a word not listed
}  // namespace YColorOp

// The alpha-channel operation, held in bits 8 to 15 of an operation word.
namespace YAlphaOp {
enum Enum : int32 { None = 0, Set = 256, Add = 512, Subtract = 768, Max = 1024, Min = 1280 };
Enum Parse(const YString& text);  // throws for a word not listed
}  // namespace YAlphaOp
inline int32 YParseAlphaOp(const YString& text) { return YAlphaOp::Parse(text); }

namespace YBitmapFill {
enum Enum : uint8 { Stretch, HPattern, VPattern, Pattern };
Enum Parse(const YString& text);  // throws for a word not listed
}  // namespace YBitmapFill

namespace YControlType {
enum Enum : int32 {
    Empty, NoBackground, Window, Panel, Control, Static, Button, CaptionButton, CheckBox, Tracker,
    Rotator, HScrollBar, VScrollBar, Edit, Switcher, ProgressBar, ListBox, TreeControl, TabSet,
    Menu, MenuBar,
};
Enum Parse(const YString& text);
}  // namespace YControlType

namespace YCaptionType {
enum Enum : int32 { None, Small, Normal, Large };
Enum Parse(const YString& text);
}  // namespace YCaptionType

namespace YCheckBoxState {
enum Enum : int32 { Off, On, Grayed };
Enum Parse(const YString& text);
}  // namespace YCheckBoxState

namespace YSignalWindowType {
enum Enum : int32 { Rectangular, Hamming, Hann, Blackman, Cosine, Lanczos, Bartlett, Gauss, Kaiser };
Enum Parse(const YString& text);
}  // namespace YSignalWindowType

namespace YFilterType {
enum Enum : int32 { Peak, LowShelf, HighShelf, LowPass, HighPass, LowPass6, HighPass6, BandPass, Notch };
Enum Parse(const YString& text);
// The name shown to users ("LowPass (6dB/oct)" for LowPass6); never parsed.
YString GetDisplayName(Enum value);
}  // namespace YFilterType

namespace YToneCharacter {
enum Enum : int32 { Clean, Soft, Rough, Ugly };
Enum Parse(const YString& text);
}  // namespace YToneCharacter

namespace YEnvelopePointType {
enum Enum : int32 { Mode1, Mode2, Mode3, Free1, Smooth1, Smooth2, Stairs, Pulses };
Enum Parse(const YString& text);
}  // namespace YEnvelopePointType

namespace YEnvelopeSmoothingType {
enum Enum : int32 { Mode1, Mode2 };
Enum Parse(const YString& text);
}  // namespace YEnvelopeSmoothingType

namespace YReleaseTimeMode {
enum Enum : int32 { Manual, Automatic, AutomaticFast, Linear1, Linear2, Opto };
Enum Parse(const YString& text);
}  // namespace YReleaseTimeMode

namespace YAttackReleaseSpeed {
enum Enum : int32 { Slowest, Slow, Medium, Fast, Fastest, Extreme, Custom, CustomLogarithmic };
Enum Parse(const YString& text);  // default Fast
}  // namespace YAttackReleaseSpeed

namespace YShapeMode {
enum Enum : int32 { Linear, Squared, Logarithmic };
Enum Parse(const YString& text);  // default Squared
}  // namespace YShapeMode

// The same words read by the dynamics settings records, where a word that
// is not listed, or an empty text, gives the first value.
namespace YDynamicsSpeed {
using Enum = YAttackReleaseSpeed::Enum;
Enum Parse(const YString& text);
}  // namespace YDynamicsSpeed

namespace YDynamicsShape {
using Enum = YShapeMode::Enum;
Enum Parse(const YString& text);
}  // namespace YDynamicsShape

YString YEnumName(YModalValue::Enum value);
YString YEnumName(YAlignment::Enum value);
YString YEnumName(YHorizontalObjectLayout::Enum value);
YString YEnumName(YVerticalObjectLayout::Enum value);
YString YEnumName(YStdCursor::Enum value);
YString YEnumName(YStdIcon::Enum value);
YString YEnumName(YStdBitmap::Enum value);
YString YEnumName(YStdFont::Enum value);
YString YEnumName(YStdColor::Enum value);
YString YEnumName(YThreadPriority::Enum value);
YString YEnumName(YColorOp::Enum value);
YString YEnumName(YAlphaOp::Enum value);
YString YEnumName(YBitmapFill::Enum value);
YString YEnumName(YControlType::Enum value);
YString YEnumName(YCaptionType::Enum value);
YString YEnumName(YCheckBoxState::Enum value);
YString YEnumName(YSignalWindowType::Enum value);
YString YEnumName(YFilterType::Enum value);
YString YEnumName(YToneCharacter::Enum value);
YString YEnumName(YEnvelopePointType::Enum value);
YString YEnumName(YEnvelopeSmoothingType::Enum value);
YString YEnumName(YReleaseTimeMode::Enum value);
YString YEnumName(YAttackReleaseSpeed::Enum value);
YString YEnumName(YShapeMode::Enum value);
