#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/YCarbon.h"

// What scripts and the tests' UI driver need of the window-system layer,
// in words that hold for every form of it: which form runs, input given
// as if by the user, key names, and the picture of the screen. The headless
// form posts the input to its queue and composes the screen from its
// windows' pixels; a form over a real window system sends the input through
// that system and reads its screen back.
namespace YCarbon {

// The forms of the layer, chosen by the environment variable YLIB_WS.
enum class Form { Headless, X11 };

// Raised for a YLIB_WS that names no form, or a form this build lacks.
class FormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The form YLIB_WS asks for: unset or empty means headless. A form over a
// real window system starts on the first call. Throws FormError for an
// unknown value, a form this build does not have or one that cannot start.
Form SelectedForm();
const char* FormName(Form form);

// Input as if the user gave it (global coordinates; modifier words).
// Mouse events reach the window under the point; keys and text reach the
// focused window.
void SynthesizeMouse(uint32_t kind, double globalX, double globalY, uint16_t button = kEventMouseButtonPrimary,
                     uint32_t clickCount = 1, uint32_t modifiers = 0);
void SynthesizeWheel(double globalX, double globalY, int32_t delta, uint32_t modifiers = 0);
void SynthesizeKey(uint32_t kind, uint32_t keyCode, uint8_t charCode, uint32_t modifiers = 0);
// One text-input event per character (a surrogate pair stays together).
void SynthesizeText(const std::u16string& text);

// A key by name, with its virtual key code, the character the key gives
// and the modifier word.
struct NamedKey {
    uint32_t keyCode = 0;
    uint8_t charCode = 0;
    uint32_t modifiers = 0;
};
// Names: "Return", "Enter", "Escape", "Tab", "Space", "Left", "Right", "Up",
// "Down", "PageUp", "PageDown", "Home", "End", "F1".."F12", "Backspace"
// (character 127), "Delete" (forward delete, character 8), a letter or a
// digit; any of "cmd+", "option+", "shift+" and "control+" before it. Case
// does not matter. False for a name not in the table.
bool LookupKeyName(const std::string& spec, NamedKey& out);

// The whole screen as the user sees it, rows top first, four bytes a pixel
// (red, green, blue, alpha 255).
struct ScreenPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};
ScreenPicture CaptureScreen();

// The byte of a typed character in the keyboard events of a form over a
// real window system: ASCII as itself, others through the mapper that the
// layer owning the code-page tables sets (0 without one, or when the
// character has no byte).
using CharacterByteMapper = uint8_t (*)(char32_t character);
void SetCharacterByteMapper(CharacterByteMapper mapper);
uint8_t CharacterByte(char32_t character);

}  // namespace YCarbon
