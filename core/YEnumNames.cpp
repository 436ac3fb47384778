/*
 * Converts enumeration values to words and back, with one word array per enumeration serving both
 * directions. Parse looks the text up in a YEnumWords record and casts the position found;
 * YEnumName indexes the same array through Word. What happens to unknown text depends on the
 * enumeration: ParseOr falls back to a given value, while ParseOrThrow raises a YException. The
 * order of the words is therefore part of the stored format's meaning, and both directions change
 * when an entry moves.
 */
#include "core/YEnumNames.h"

#include "core/YEnumNameTable.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

namespace {

const char* const kModalValueWords[] = {"none", "ok", "cancel", "yes", "no"};
// Rows of four: the position is 4 * row + column, with columns center, left, right. "right,bottom"
// is 2 * 4 + 2 = 10. The entries "yyy" and "xxx" occupy positions 3 and 7; without them the later
// rows would shift. Both are ordinary words to the lookup and parse to 3 and 7.
const char* const kAlignmentWords[] = {
    "center,center", "left,center", "right,center", "yyy",
    "center,top", "left,top", "right,top", "xxx",
    "center,bottom", "left,bottom", "right,bottom",
};
// Here Left is 0 and Center is 1, unlike the alignment words, where center comes first, so
// positions can't be carried from one table to the other.
const char* const kHorizontalObjectLayoutWords[] = {"Left", "Center", "Right"};
const char* const kVerticalObjectLayoutWords[] = {"Top", "Center", "Bottom"};
const char* const kStdCursorWords[] = {
    "arrow", "wait", "cross", "ibeam", "link", "no", "pen",
    "eraser", "selection", "move", "size", "arrowud", "arrowlr", "hollow",
};
const char* const kStdIconWords[] = {
    "left", "right", "up", "down", "add", "delete", "moveup", "movedown", "duplicate", "report",
    "list", "eye", "plus", "minus", "mul", "div", "close", "maximize", "unmaximize", "minimize",
    "help", "collapse", "load", "save", "saveas", "deletefile", "directory", "directoryup",
    "cancel", "ok", "default", "enable", "pencil", "selector", "eraser", "arrow",
    "clipboardcopy", "clipboardpaste", "process", "play", "pause", "zoomin", "zoomout",
    "zoomdefault", "bullet1", "bullet2", "bullet3", "checkboxoff", "checkboxon",
    "checkboxgrayed", "www", "mail", "phone",
};
const char* const kStdBitmapWords[] = {"yes", "no", "notice", "question", "exclamation"};
const char* const kStdFontWords[] = {"normal", "bold", "italic", "small", "large1", "large2", "large3", "large4"};
const char* const kStdColorWords[] = {"text", "shape", "highlight", "light", "dark", "red", "green", "blue"};
const char* const kThreadPriorityWords[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
// Position 0 is "None", yet empty text does not parse to it: YColorOp::Parse handles that case
// itself.
const char* const kColorOpWords[] = {
    "None", "Alphablend", "Modulate", "Copy", "Overlay", "Color", "Invert", "Add", "Subtract",
    "Lighten", "Darken", "Difference", "IncContrast", "DecContrast", "LightenByContrast",
    "DarkenByContrast", "AddAndOverflow",
};
// The enumerator is the position shifted left by 8, so "Add" at position 2 stands for 512.
const char* const kAlphaOpWords[] = {"None", "Set", "Add", "Subtract", "Max", "Min"};
const char* const kBitmapFillWords[] = {"Stretch", "HPattern", "VPattern", "Pattern"};
// "menu" and "menubar" share a slot for any prefix of up to four characters; the whole-word
// comparison in Find keeps 19 and 20 apart.
const char* const kControlTypeWords[] = {
    "empty", "nobackground", "window", "panel", "control", "static", "button",
    "captionbutton", "checkbox", "tracker", "rotator", "hscrollbar", "vscrollbar", "edit",
    "switcher", "progressbar", "listbox", "treecontrol", "tabset", "menu", "menubar",
};
const char* const kCaptionTypeWords[] = {"none", "small", "normal", "large"};
const char* const kCheckBoxStateWords[] = {"off", "on", "grayed"};
const char* const kSignalWindowTypeWords[] = {
    "Rectangular", "Hamming", "Hann", "Blackman", "Cosine", "Lanczos", "Bartlett", "Gauss", "Kaiser",
};
const char* const kFilterTypeWords[] = {
    "Peak", "LowShelf", "HighShelf", "LowPass", "HighPass", "LowPass6", "HighPass6", "BandPass", "Notch",
};
// Runs parallel to kFilterTypeWords and must keep its order; the texts differ only at positions 5
// and 6. No lookup record covers these names, so parsing "LowPass (6dB/oct)" falls back to 0,
// "Peak", whereas "LowPass6" gives 5.
const char* const kFilterTypeDisplayNames[] = {
    "Peak", "LowShelf", "HighShelf", "LowPass", "HighPass",
    "LowPass (6dB/oct)", "HighPass (6dB/oct)", "BandPass", "Notch",
};
const char* const kToneCharacterWords[] = {"Clean", "Soft", "Rough", "Ugly"};
const char* const kEnvelopePointTypeWords[] = {
    "Mode 1", "Mode 2", "Mode 3", "Free 1", "Smooth 1", "Smooth 2", "Stairs", "Pulses",
};
const char* const kEnvelopeSmoothingTypeWords[] = {"Mode 1", "Mode 2"};
const char* const kReleaseTimeModeWords[] = {
    "Manual", "Automatic", "Automatic fast", "Linear 1", "Linear 2", "Opto",
};
// Read by two enumerations, YAttackReleaseSpeed and YDynamicsSpeed, so a change in order affects
// both.
const char* const kAttackReleaseSpeedWords[] = {
    "Slowest", "Slow", "Medium", "Fast", "Fastest", "Extreme", "Custom", "Custom (logarithmic)",
};
const char* const kShapeModeWords[] = {"Linear", "Squared", "Logarithmic"};

// The constructor takes a reference to an array of exactly N words, so adding a word without
// raising the number here fails to compile. Each record has its own once flag and is built on the
// first Find that reaches it.
YEnumWords<5> gModalValue(kModalValueWords);
YEnumWords<11> gAlignment(kAlignmentWords);
YEnumWords<3> gHorizontalObjectLayout(kHorizontalObjectLayoutWords);
YEnumWords<3> gVerticalObjectLayout(kVerticalObjectLayoutWords);
YEnumWords<14> gStdCursor(kStdCursorWords);
YEnumWords<53> gStdIcon(kStdIconWords);
YEnumWords<5> gStdBitmap(kStdBitmapWords);
YEnumWords<8> gStdFont(kStdFontWords);
YEnumWords<8> gStdColor(kStdColorWords);
YEnumWords<7> gThreadPriority(kThreadPriorityWords);
YEnumWords<17> gColorOp(kColorOpWords);
YEnumWords<6> gAlphaOp(kAlphaOpWords);
YEnumWords<4> gBitmapFill(kBitmapFillWords);
YEnumWords<21> gControlType(kControlTypeWords);
YEnumWords<4> gCaptionType(kCaptionTypeWords);
YEnumWords<3> gCheckBoxState(kCheckBoxStateWords);
YEnumWords<9> gSignalWindowType(kSignalWindowTypeWords);
YEnumWords<9> gFilterType(kFilterTypeWords);
YEnumWords<4> gToneCharacter(kToneCharacterWords);
YEnumWords<8> gEnvelopePointType(kEnvelopePointTypeWords);
YEnumWords<2> gEnvelopeSmoothingType(kEnvelopeSmoothingTypeWords);
YEnumWords<6> gReleaseTimeMode(kReleaseTimeModeWords);
// Both speed parsers use this record, so whichever runs first builds it for the other.
YEnumWords<8> gAttackReleaseSpeed(kAttackReleaseSpeedWords);
YEnumWords<3> gShapeMode(kShapeModeWords);

// Empty text gives `empty`; a word that is not listed gives `notListed`.
int32 ParseOr(YEnumNameTable& table, const YString& text, int32 empty, int32 notListed) {
    // Empty text is answered before the lookup, so it can have its own result and does not trigger
    // the building of the table.
    if (text.Length() == 0)
        return empty;
    const int32 position = table.Find(text);
    // Position 0 is a valid hit, so only a negative result counts as not listed.
    return position < 0 ? notListed : position;
}

// The pattern with the text, unchanged, in place of {0}; the alpha
// operation's pattern goes through the translation lookup first.
YString NotListedMessage(const char* pattern, const YString& text, bool translate) {
    // The lookup must see the pattern with {0} still in it; once the text is inserted, the key
    // would differ for every bad word.
    const YString p = translate ? YTranslate(YString(pattern)) : YString(pattern);
    return YFormat::Create(p).Arg(text).GetResult();
}

// Empty text gives 0; a word that is not listed throws the pattern with the
// text, unchanged, in place of {0}.
int32 ParseOrThrow(YEnumNameTable& table, const YString& text, const char* pattern, bool translate) {
    // Empty text is not an error here: it selects the first word, such as "center,center" for an
    // alignment or "Stretch" for a fill.
    if (text.Length() == 0)
        return 0;
    const int32 position = table.Find(text);
    // The message is formatted, and translated if asked, only on this failing path.
    if (position < 0)
        throw YException(YString(), NotListedMessage(pattern, text, translate), YException::kGeneral);
    return position;
}

}  // namespace

// Defines Type::Parse over the given record. The cast is unchecked, so the enumerators of Type
// must follow the order of the record's words, and both fallback numbers must be positions in it.
#define Y_PARSE_WITH_DEFAULT(Type, table, empty, notListed) \
    Type::Enum Type::Parse(const YString& text) {           \
        return Type::Enum(ParseOr(table, text, empty, notListed)); \
    }

// Most types fall back to their first word. YAttackReleaseSpeed falls back to 3, "Fast", and
// YShapeMode to 1, "Squared", while YDynamicsSpeed and YDynamicsShape read the same records but
// fall back to 0, "Slowest" and "Linear". The same unknown text thus gives different results
// depending on the type that parses it.
Y_PARSE_WITH_DEFAULT(YModalValue, gModalValue, 0, 0)
Y_PARSE_WITH_DEFAULT(YHorizontalObjectLayout, gHorizontalObjectLayout, 0, 0)
Y_PARSE_WITH_DEFAULT(YVerticalObjectLayout, gVerticalObjectLayout, 0, 0)
Y_PARSE_WITH_DEFAULT(YStdCursor, gStdCursor, 0, 0)
Y_PARSE_WITH_DEFAULT(YStdIcon, gStdIcon, 0, 0)
Y_PARSE_WITH_DEFAULT(YStdBitmap, gStdBitmap, 0, 0)
Y_PARSE_WITH_DEFAULT(YStdFont, gStdFont, 0, 0)
Y_PARSE_WITH_DEFAULT(YStdColor, gStdColor, 0, 0)
Y_PARSE_WITH_DEFAULT(YThreadPriority, gThreadPriority, 0, 0)
Y_PARSE_WITH_DEFAULT(YControlType, gControlType, 0, 0)
Y_PARSE_WITH_DEFAULT(YCaptionType, gCaptionType, 0, 0)
Y_PARSE_WITH_DEFAULT(YCheckBoxState, gCheckBoxState, 0, 0)
Y_PARSE_WITH_DEFAULT(YSignalWindowType, gSignalWindowType, 0, 0)
Y_PARSE_WITH_DEFAULT(YFilterType, gFilterType, 0, 0)
Y_PARSE_WITH_DEFAULT(YToneCharacter, gToneCharacter, 0, 0)
Y_PARSE_WITH_DEFAULT(YEnvelopePointType, gEnvelopePointType, 0, 0)
Y_PARSE_WITH_DEFAULT(YEnvelopeSmoothingType, gEnvelopeSmoothingType, 0, 0)
Y_PARSE_WITH_DEFAULT(YReleaseTimeMode, gReleaseTimeMode, 0, 0)
Y_PARSE_WITH_DEFAULT(YAttackReleaseSpeed, gAttackReleaseSpeed, 3, 3)
Y_PARSE_WITH_DEFAULT(YShapeMode, gShapeMode, 1, 1)
Y_PARSE_WITH_DEFAULT(YDynamicsSpeed, gAttackReleaseSpeed, 0, 0)
Y_PARSE_WITH_DEFAULT(YDynamicsShape, gShapeMode, 0, 0)
#undef Y_PARSE_WITH_DEFAULT

YAlignment::Enum YAlignment::Parse(const YString& text) {
    // Positions run from 0 to 10, so narrowing to uint8 loses nothing.
    return Enum(uint8(ParseOrThrow(gAlignment, text, "Invalid YAlignment identifier to parse ({0}).", false)));
}

YColorOp::Enum YColorOp::Parse(const YString& text) {
    // Must come before ParseOrThrow, which would turn empty text into 0, the position of "None".
    if (text.Length() == 0)
        return Alphablend;
    return Enum(ParseOrThrow(gColorOp, text, "Invalid YColorOp identifier to parse ({0}).", false));
}

YBitmapFill::Enum YBitmapFill::Parse(const YString& text) {
    return Enum(uint8(ParseOrThrow(gBitmapFill, text, "Invalid YBitmapFill identifier to parse ({0}).", false)));
}

YAlphaOp::Enum YAlphaOp::Parse(const YString& text) {
    // The shift leaves the low eight bits zero: "Max" at position 4 becomes 1024, and empty text
    // stays 0. This is the one parser whose error pattern is translated.
    return Enum(ParseOrThrow(gAlphaOp, text, "Invalid alpha operation string to parse ({0}).", true) << 8);
}

namespace {

// The words of a table by index. Values may come from numbers stored in
// settings, so an index outside the table is refused, not read past it.
template <size_t N>
YString Word(const char* const (&words)[N], int32 value) {
    // N is deduced from the array, so the limit follows the table. With the five modal words, 4
    // gives "no" and 5 throws. Negative values are refused before the cast to size_t.
    if (value < 0 || size_t(value) >= N)
        throw YException(YString(), YString("Index out of range."), YException::kGeneral);
    return YString(words[value]);
}

}  // namespace

// For display only; the text that Parse reads back comes from the YEnumName overload for this
// type.
YString YFilterType::GetDisplayName(Enum value) { return Word(kFilterTypeDisplayNames, value); }

// The overload is picked by the enumeration's type, which ties each value to its own array. For a
// value within the table, parsing the returned word gives the same value again.
YString YEnumName(YModalValue::Enum value) { return Word(kModalValueWords, value); }
YString YEnumName(YAlignment::Enum value) { return Word(kAlignmentWords, value); }
YString YEnumName(YHorizontalObjectLayout::Enum value) { return Word(kHorizontalObjectLayoutWords, value); }
YString YEnumName(YVerticalObjectLayout::Enum value) { return Word(kVerticalObjectLayoutWords, value); }
YString YEnumName(YStdCursor::Enum value) { return Word(kStdCursorWords, value); }
YString YEnumName(YStdIcon::Enum value) { return Word(kStdIconWords, value); }
YString YEnumName(YStdBitmap::Enum value) { return Word(kStdBitmapWords, value); }
YString YEnumName(YStdFont::Enum value) { return Word(kStdFontWords, value); }
YString YEnumName(YStdColor::Enum value) { return Word(kStdColorWords, value); }
YString YEnumName(YThreadPriority::Enum value) { return Word(kThreadPriorityWords, value); }
YString YEnumName(YColorOp::Enum value) { return Word(kColorOpWords, value); }
// Undoes the shift made in YAlphaOp::Parse: 512 becomes 2, "Add". Without it, every operation but
// "None" would be out of range. Low bits are dropped, so 513 also gives "Add", while 1536 becomes
// 6 and throws.
YString YEnumName(YAlphaOp::Enum value) { return Word(kAlphaOpWords, value >> 8); }
YString YEnumName(YBitmapFill::Enum value) { return Word(kBitmapFillWords, value); }
YString YEnumName(YControlType::Enum value) { return Word(kControlTypeWords, value); }
YString YEnumName(YCaptionType::Enum value) { return Word(kCaptionTypeWords, value); }
YString YEnumName(YCheckBoxState::Enum value) { return Word(kCheckBoxStateWords, value); }
YString YEnumName(YSignalWindowType::Enum value) { return Word(kSignalWindowTypeWords, value); }
YString YEnumName(YFilterType::Enum value) { return Word(kFilterTypeWords, value); }
YString YEnumName(YToneCharacter::Enum value) { return Word(kToneCharacterWords, value); }
YString YEnumName(YEnvelopePointType::Enum value) { return Word(kEnvelopePointTypeWords, value); }
YString YEnumName(YEnvelopeSmoothingType::Enum value) { return Word(kEnvelopeSmoothingTypeWords, value); }
YString YEnumName(YReleaseTimeMode::Enum value) { return Word(kReleaseTimeModeWords, value); }
YString YEnumName(YAttackReleaseSpeed::Enum value) { return Word(kAttackReleaseSpeedWords, value); }
YString YEnumName(YShapeMode::Enum value) { return Word(kShapeModeWords, value); }

// Holds 27 names indexed by metric. Were kCount larger than the list, the remaining entries would
// be null pointers; a smaller kCount would not compile.
const char* const YStdMetric::kNames[YStdMetric::kCount] = {
    "deflayoutspace",        "scrollerlayoutspace",  "xspaceinycontent",  "yspaceinycontent",
    "xborderinycontent",     "yborderinycontent",    "defaultlistboxitemheight", "listboxitemcheckboxsize",
    "defaulttreeitemheight", "treeitemcheckboxsize", "alphaenabled",      "alphadisabled",
    "tabsetleftsize",        "tabsetrightsize",      "tabsetoverlapsize", "menubarleftsize",
    "menubarrightsize",      "menubaroverlapsize",   "checkboxiconsize",  "maxstdiconsizex",
    "maxstdiconsizey",       "maxstdbitmapsizex",    "maxstdbitmapsizey", "hsplittersize",
    "vsplittersize",         "windowbordersizex",    "windowbordersizey",
};
