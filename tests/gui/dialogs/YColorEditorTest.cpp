/*
 * Tests the colour editor, its field and the colour buttons. The fixture puts one editor in a
 * window; tests change its colour through SetColor, the hex box, the field, the clipboard or saved
 * state and check that the components, the hex text and GetColor agree. Some handlers are called
 * directly after a value was set in code, while clicks and typing go to the opened window, with
 * Settle run where the result has to arrive first. The notices counter shows which changes were
 * announced.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YColor.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/bitmap/YColorConvert.h"
#include "gfx/draw/YDrawer.h"
#include "gfx/draw/YDrawerToYBitmap.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorEditor.h"
#include "gui/dialogs/YColorEditorField.h"
#include "gui/widgets/YEdit.h"
#include "gui/window/YControlMessage.h"
#include "io/YClipboardData.h"
#include "io/YXmlItem.h"
#include "platform/YCarbon.h"
#include "tests/gui/window/YWindowTestKit.h"
#include "tests/support/YUiWindowTest.h"

namespace {

std::string Hex(const YColor& c) { return ykit::Ascii(YColor::ToText(c)); }

class ColorEditorTest : public ytest::UiWindowTest {
protected:
    void SetUp() override {
        ytest::UiWindowTest::SetUp();
        Place(20, 40, 900, 640);
        editor = new YColorEditor(window, YString("editor"), YLink<YColor>());
        window->SetClientControl(editor);
        // The editor's parts take their minimal sizes when the window opens.
        window->SetFlag(YControl::Flag::AutoDetectMinimalSize, true);
        // The counter's pointer is null until the next line sets it, and On dereferences it, so no
        // notice may come in between.
        editor->OnNotify.AddHandler(&counter, &Counter::On);
        counter.count = &notices;
    }
    int32 Component(int32 i) { return editor->components[i]; }
    // Components run from 0 to 255, hue included: green, at 120 of 360 degrees, has hue 85 and
    // reads "85,255,255".
    std::string HSV() {
        return std::to_string(Component(YColorEditor::kHue)) + "," + std::to_string(Component(YColorEditor::kSaturation)) +
               "," + std::to_string(Component(YColorEditor::kValue));
    }

    YColorEditor* editor = nullptr;
    int32 notices = 0;
    struct Counter : YEventTarget {
        int32* count = nullptr;
        void On(YOnNotifyParams*) { ++*count; }
    } counter;
};

}  // namespace

// The steps share one editor and their order matters, since a black or grey shows what the colour
// before it left. Orange FF8000 lies at about 30 degrees, which scales to hue 21; the black after
// it still reads 21,255.
TEST_F(ColorEditorTest, ColoursShowAsHueSaturationValueAndBlackOrGreyKeepWhatTheyCannotShow) {
    struct Step {
        const char* color;
        const char* hsv;
    } steps[] = {
        {"FF0000FF", "0,255,255"},
        {"000000FF", "0,255,0"},      // black keeps hue and saturation
        {"00FF00FF", "85,255,255"},
        {"808080FF", "85,0,128"},     // a grey keeps the hue
        {"0000FFFF", "170,255,255"},
        {"FF800040", "21,255,255"},
        {"00000040", "21,255,0"},
    };
    for (const Step& step : steps) {
        editor->SetColor(YLink<YColor>(YColor::ParseHex(YString(step.color))), true);
        EXPECT_EQ(step.hsv, HSV()) << step.color;
        EXPECT_EQ(step.color, Hex(editor->GetColor()));
        EXPECT_EQ(step.color, ykit::Ascii(editor->hexEdit->GetText()));
        EXPECT_EQ(Component(YColorEditor::kValue), editor->field->value);
    }
    // The hue and saturation trackers give the colour back through YHSVToRGB.
    editor->components[YColorEditor::kValue] = 255;
    // The component was set directly, so the handler is called by hand. Raising value from 0 to
    // 255 brings the orange back from the kept hue 21 and saturation 255.
    editor->OnHSVChanged(nullptr);
    YColor expected{0, 0, 0, 0x40};
    YHSVToRGB(&expected, 21, 255, 255);
    EXPECT_EQ(Hex(expected), Hex(editor->GetColor()));
}

TEST_F(ColorEditorTest, TypedHexDigitsAndThePaletteSetTheColour) {
    Open();
    ui.Type("w_editor_hex", "00FF0080");
    EXPECT_EQ("00FF0080", Hex(editor->GetColor()));
    EXPECT_EQ(128, Component(YColorEditor::kAlpha));
    // Six digits mean an opaque colour: the alpha of 80 typed before gives way to FF.
    editor->hexEdit->SetText(YString("00FF00"));
    editor->OnHexChanged(nullptr);
    EXPECT_EQ("00FF00FF", Hex(editor->GetColor()));

    const int32 before = notices;
    ui.Click(ykit::Ascii(editor->palette[15]->GetQualifiedName()));
    EXPECT_EQ("404040FF", ykit::Ascii(editor->hexEdit->GetText()));
    EXPECT_EQ("404040FF", Hex(editor->GetColor()));
    EXPECT_GT(notices, before);
}

TEST_F(ColorEditorTest, TheFieldPointedAtSetsTheColourAndKeepsItsHueAtBlack) {
    Open();
    YColorEditorField* field = editor->field;
    // Mode hue: saturation across, value up; the bottom row is black.
    field->hue = 85;
    YControlMessage press;
    press.kind = YControlMessage::LeftDown;
    // The message is in window coordinates, so the field's position and its client offset are
    // added. 200 across gives saturation 200, and 255 down gives value 255 - 255 = 0.
    press.x = field->GetWindowX() + field->clientRect.left + 200;
    press.y = field->GetWindowY() + field->clientRect.top + 255;
    field->OnMessage(&press);
    ui.Settle();
    EXPECT_EQ("000000FF", Hex(editor->GetColor()));
    // Black digits carry no hue or saturation, so 85 and 200 must have come from the field.
    EXPECT_EQ("85,200,0", HSV());
    // A pointer moving without the button changes nothing.
    YControlMessage hover = press;
    hover.kind = YControlMessage::MouseMove;
    // Moves to the top row, where value is 255. The same point is sent twice, without and then
    // with the LeftButton flag, so the flag alone makes the difference.
    hover.y -= 255;
    field->OnMessage(&hover);
    ui.Settle();
    EXPECT_EQ("000000FF", Hex(editor->GetColor()));
    hover.flags = YControlMessage::LeftButton;
    field->OnMessage(&hover);
    ui.Settle();
    YColor expected{0, 0, 0, 255};
    YHSVToRGB(&expected, 85, 200, 255);
    EXPECT_EQ(Hex(expected), Hex(editor->GetColor()));
}

// The field is painted without a window, straight into a bitmap. Its corner is (30, 20), so a part
// drawn without that offset misses the pixels read here.
TEST(ColorEditorField, MarkerAndTicksFollowAFieldPlacedAwayFromTheOrigin) {
    YColorEditorField field(nullptr, YString("field"));
    field.SetColor(YColor{255, 0, 0, 255});  // mode hue: saturation 255, value 255
    field.clientRect = YRect{30, 20, 30 + 305, 20 + 255};
    YBitmap target(400, 300);
    // 50 is hex 32, so a pixel the paint left alone reads 323232FF.
    const YColor backdrop{50, 50, 50, 255};
    target.Fill(backdrop);
    YDrawerToYBitmap drawer(&target);
    field.Paint(&drawer);

    auto at = [&](int32 x, int32 y) { return Hex(*reinterpret_cast<const YColor*>(target.PixelAt(x, y))); };
    // The plane's top-left pixel: saturation 0, value 255 (white).
    EXPECT_EQ("FFFFFFFF", at(30, 20));
    // The marker circles (saturation 255, 255 - value 255) = plane (255, 0):
    // its left point lies 4 pixels left of it, within the plane, drawn in
    // black over the light red (luminance of red is 76, so white).
    const uint8* left = target.PixelAt(30 + 255 - 4, 20);
    // Without the marker this pixel would show saturation 251 at value 255, with green and blue
    // near 4; 250 or more means the white marker covers it. Red is 255 either way and proves
    // nothing.
    EXPECT_GE(left[1], 250);
    EXPECT_GE(left[2], 250);
    // Nothing is drawn where an unshifted marker would land.
    EXPECT_EQ("323232FF", at(255 - 4, 0));
    // The ticks mark row 255 - hue (0) = the last row, beside the strip.
    const int32 l = 30 + 256;
    // With l = 286 the ticks are read at x 296 and 330, left and right of the strip pixel at 307,
    // in row 275; the row above must still be backdrop.
    EXPECT_EQ("000000FF", at(l + 10, 20 + 255));
    EXPECT_EQ("000000FF", at(l + 44, 20 + 255));
    EXPECT_EQ("323232FF", at(l + 10, 20 + 254));
    // The strip shows hue t at row 255 - t: red at the bottom.
    EXPECT_EQ("FF0000FF", at(l + 16 + 5, 20 + 255));
}

TEST_F(ColorEditorTest, TheClipboardCarriesAColourAndAForeignTypeIsIgnored) {
    editor->SetColor(YLink<YColor>(YColor{18, 52, 86, 120}), true);
    editor->OnCopy(nullptr);
    YXmlItem copied;
    copied.LoadFromClipboard(YString("Sorvanta Color"));
    EXPECT_EQ("YColor", ykit::Ascii(copied.Name()));
    EXPECT_EQ("12345678", ykit::Ascii(copied.Text()));

    editor->SetColor(YLink<YColor>(YColor{0, 0, 0, 255}), true);
    editor->OnPaste(nullptr);
    ui.Settle();
    EXPECT_EQ("12345678", Hex(editor->GetColor()));
    // Only the paste was announced: the two SetColor calls and the copy raised no notice.
    EXPECT_EQ(1, notices);

    // A well-formed colour item under the text type, then broken XML under the right type: both
    // leave colour and count alone. The - 1 keeps the terminating zero out of the data.
    const char foreign[] = "<YColor>FF0000FF</YColor>";
    YWriteClipboardData(YString("public.utf16-plain-text"), foreign, int32(sizeof foreign - 1));
    editor->OnPaste(nullptr);
    const char broken[] = "not xml <";
    YWriteClipboardData(YString("Sorvanta Color"), broken, int32(sizeof broken - 1));
    editor->OnPaste(nullptr);
    ui.Settle();
    EXPECT_EQ("12345678", Hex(editor->GetColor()));
    EXPECT_EQ(1, notices);
}

TEST_F(ColorEditorTest, StateAndPresetsCarryTheColourAsHexDigits) {
    editor->SetColor(YLink<YColor>(YColor{1, 2, 3, 4}), true);
    YXmlItem state;
    state.SetName(YString("state"));
    EXPECT_TRUE(editor->SaveState(state));
    EXPECT_EQ("01020304", ykit::Ascii(state.GetAttribute(YString("color"), YString())));

    YXmlItem other;
    other.SetName(YString("state"));
    other.SetAttribute(YString("color"), YString("A0B0C0D0"));
    editor->LoadState(other);  // sub-control state is off: the colour stays
    EXPECT_EQ("01020304", Hex(editor->GetColor()));
    // The item ignored above is taken once this flag is set. SaveState earlier worked without it.
    editor->SetFlag(YControl::Flag::SaveSubControlState, true);
    editor->LoadState(other);
    EXPECT_EQ("A0B0C0D0", Hex(editor->GetColor()));

    YXmlItem preset;
    preset.SetName(YString("preset"));
    EXPECT_TRUE(editor->StorePresetValue(preset));
    EXPECT_EQ("A0B0C0D0", ykit::Ascii(preset.GetAttribute(YString("value"), YString())));
    preset.SetAttribute(YString("value"), YString("00FF00"));
    EXPECT_TRUE(editor->ApplyPresetValue(preset));
    EXPECT_EQ("00FF00FF", Hex(editor->GetColor()));
}

TEST_F(ColorEditorTest, TheModeBoxesChooseWhatTheStripShows) {
    Open();
    // Each row of the grid holds its label and its tracker side by side.
    for (const char* name : {"Red", "Alpha", "Hue", "Value"}) {
        YControl& label = ui.Get(std::string("w_editor_label") + name);
        YControl& tracker = ui.Get(std::string("w_editor_") + name);
        EXPECT_EQ(tracker.windowOffset.y, label.windowOffset.y) << name;
        EXPECT_LT(label.windowOffset.x, tracker.windowOffset.x) << name;
    }
    ui.Click("w_editor_labelValue");
    EXPECT_EQ(YColorEditorField::kValue, editor->field->mode);
    ui.Click("w_editor_labelSaturation");
    EXPECT_EQ(YColorEditorField::kSaturation, editor->field->mode);
}

// --- Colour buttons ---------------------------------------------------------------------------

TEST_F(ColorEditorTest, TheSelectButtonPreviewsLiveAndGoesBackOnCancel) {
    auto* button = new YColorSelectButton(window, YString("pick"), YLink<YColor>(YColor{10, 20, 30, 255}));
    int32 buttonNotices = 0;
    Counter buttonCounter;
    buttonCounter.count = &buttonNotices;
    button->OnNotify.AddHandler(&buttonCounter, &Counter::On);
    Open();

    YColorEditor* dialog = nullptr;
    ui.ThenWaitForWindow("pickEditor").Then([&] {
        dialog = dynamic_cast<YColorEditor*>(ui.Find("pickEditor"));
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ("0A141EFF", Hex(dialog->GetColor()));
        dialog->hexEdit->SetText(YString("FF0000FF"));
        dialog->OnHexChanged(nullptr);
    });
    ui.Then([&] {
        EXPECT_EQ("FF0000FF", Hex(button->GetColor()));
        dialog->hexEdit->SetText(YString("00FF00FF"));
        dialog->OnHexChanged(nullptr);
    });
    ui.Then([&] { EXPECT_EQ("00FF00FF", Hex(button->GetColor())); });
    ui.ThenClick("pickEditor_cancelbutton");
    // The click opens the dialog, so the steps for it must be queued by now. Cancel has to give
    // back 0A141EFF, the colour from before the two live changes.
    button->Click(0, 0);
    ui.Settle();
    EXPECT_TRUE(ui.Done());
    EXPECT_EQ("0A141EFF", Hex(button->GetColor()));
    // Two live changes and the restored colour.
    EXPECT_EQ(3, buttonNotices);

    // The second round ends with OK, which keeps the live colour with its alpha of 80. The dialog
    // is looked up again because the first one was closed.
    ui.ThenWaitForWindow("pickEditor").Then([&] {
        dialog = dynamic_cast<YColorEditor*>(ui.Find("pickEditor"));
        dialog->hexEdit->SetText(YString("0000FF80"));
        dialog->OnHexChanged(nullptr);
    });
    ui.ThenClick("pickEditor_okbutton");
    button->Click(0, 0);
    ui.Settle();
    EXPECT_EQ("0000FF80", Hex(button->GetColor()));
}

TEST_F(ColorEditorTest, AColourButtonRestoresItsColourFromStateAlways) {
    auto* button = new YColorButton(window, YString("swatch"), YLink<YColor>(YColor{1, 2, 3, 255}));
    YXmlItem state;
    state.SetName(YString("state"));
    button->LoadState(state);  // no "color": kept
    EXPECT_EQ("010203FF", Hex(button->GetColor()));
    state.SetAttribute(YString("color"), YString("102030"));
    // Unlike the editor, the button takes its state without SaveSubControlState being set here.
    button->LoadState(state);
    EXPECT_EQ("102030FF", Hex(button->GetColor()));
    YXmlItem saved;
    saved.SetName(YString("state"));
    EXPECT_TRUE(button->SaveState(saved));
    EXPECT_EQ("102030FF", ykit::Ascii(saved.GetAttribute(YString("color"), YString())));
    // An outside colour is shown and written through.
    YColor outside{9, 9, 9, 9};
    // Bind links the button to outside itself; the plain colour set next is then stored in
    // outside.
    button->SetColor(YLink<YColor>::Bind(&outside));
    button->SetColor(YLink<YColor>(YColor{7, 7, 7, 7}));
    EXPECT_EQ("07070707", Hex(outside));
}

namespace {

// Keeps the colours of the rectangles drawn.
class RectangleDrawer : public YDrawer {
public:
    // Each call overwrites the colour before it, so after Paint these hold the last outline and
    // the last fill; positions are ignored.
    void DrawRectangle(int32, int32, int32, int32, const YColor& c, uint32) override { outline = c; }
    void FillRectangle(int32, int32, int32, int32, const YColor& c, uint32) override { fill = c; }
    YColor outline{};
    YColor fill{};
};

}  // namespace

TEST_F(ColorEditorTest, TheSwatchShowsRedGreenAndBlueWithTheStyleColoursAlpha) {
    // The colour's own alpha of 0 must not reach the fill, which takes the alpha of style colour
    // 1, the frame's.
    auto* button = new YColorButton(window, YString("swatch"), YLink<YColor>(YColor{200, 100, 50, 0}));
    Open();
    const YColor frame = button->GetStyleColor(1);
    RectangleDrawer drawer;
    button->Paint(&drawer);
    EXPECT_EQ(Hex(frame), Hex(drawer.outline));
    EXPECT_EQ(Hex(YColor{200, 100, 50, frame.alpha}), Hex(drawer.fill));
}
