/*
 * Feeds input to the running form of the window system and takes the picture of its screen. Each
 * synthesizing call and CaptureScreen asks Native() first and leaves the whole job to that form;
 * when it is null, input goes to the headless queue and the picture is composed from the windows'
 * pixels. SelectedForm starts the X11 form when it is asked for and none runs, so it belongs
 * before the first input or capture. LookupKeyName turns a key's name into the code, character and
 * modifiers that SynthesizeKey takes.
 */
#include "platform/YCarbonAutomation.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/YCarbonNative.h"
#include "platform/YCarbonWindows.h"
#include "platform/YCarbonWorld.h"
#include "platform/YPersonsRun.h"

namespace YCarbon {

namespace {

// The cast matters: std::tolower is undefined for a negative value other than EOF, and a plain
// char above 127 can be negative.
std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Names must be lower case, as LookupKeyName lowers the spec and then compares exactly.
struct KeyRow {
    const char* name;
    uint32_t keyCode;
    uint8_t charCode;
};
// The character codes are the ones the key gives on this system: backspace
// gives 127 and forward delete 8.
constexpr KeyRow kNamedKeys[] = {
    {"return", kVK_Return, 13},   {"enter", kVK_ANSI_KeypadEnter, 3}, {"escape", kVK_Escape, 27},
    {"tab", 48, 9},               {"space", kVK_Space, 32},           {"left", 123, 28},
    {"right", 124, 29},           {"up", 126, 30},                    {"down", 125, 31},
    {"pageup", 116, 11},          {"pagedown", 121, 12},              {"home", 115, 1},
    {"end", 119, 4},              {"backspace", 51, 127},             {"delete", 117, 8},
    {"f1", kVK_F1, 16},           {"f2", kVK_F2, 16},                 {"f3", kVK_F3, 16},
    {"f4", kVK_F4, 16},           {"f5", kVK_F5, 16},                 {"f6", kVK_F6, 16},
    {"f7", kVK_F7, 16},           {"f8", kVK_F8, 16},                 {"f9", kVK_F9, 16},
    {"f10", kVK_F10, 16},         {"f11", kVK_F11, 16},               {"f12", kVK_F12, 16},
};

// The desktop behind the windows.
constexpr uint8_t kDesktop[4] = {64, 72, 80, 255};

}  // namespace

Form SelectedForm() {
    const char* value = YPlatform::SessionValue("YLIB_WS");
    const std::string name = value != nullptr ? Lower(value) : std::string();
    if (name.empty() || name == "headless")
        return Form::Headless;
    if (name == "x11") {
        // A throw from StartX11Form leaves nothing stored, so a later call tries again. The
        // release order lets a thread that loads the pointer with acquire see the finished form.
        if (Native() == nullptr) TheWorld().native.store(StartX11Form(), std::memory_order_release);
        return Form::X11;
    }
    // A null value cannot get here: it gives an empty name, which has already returned headless.
    throw FormError("YLIB_WS=" + std::string(value) + ": unknown window-system form (known: headless, x11)");
}

const char* FormName(Form form) { return form == Form::X11 ? "x11" : "headless"; }

namespace {
CharacterByteMapper characterBytes = nullptr;
}

void SetCharacterByteMapper(CharacterByteMapper mapper) { characterBytes = mapper; }

// The mapper is asked only for characters from 0x80 up, so it cannot change ASCII.
uint8_t CharacterByte(char32_t character) {
    if (character < 0x80) return uint8_t(character);
    return characterBytes != nullptr ? characterBytes(character) : 0;
}

void SynthesizeMouse(uint32_t kind, double globalX, double globalY, uint16_t button, uint32_t clickCount,
                     uint32_t modifiers) {
    // The click count goes only to the headless queue; the native call has no parameter for it.
    if (NativeForm* native = Native()) return native->SynthesizeMouse(kind, globalX, globalY, button, modifiers);
    Headless::PostMouse(kind, globalX, globalY, button, clickCount, modifiers);
}

void SynthesizeWheel(double globalX, double globalY, int32_t delta, uint32_t modifiers) {
    if (NativeForm* native = Native()) return native->SynthesizeWheel(globalX, globalY, delta, modifiers);
    Headless::PostWheel(globalX, globalY, delta, kEventMouseWheelAxisY, modifiers);
}

void SynthesizeKey(uint32_t kind, uint32_t keyCode, uint8_t charCode, uint32_t modifiers) {
    if (NativeForm* native = Native()) return native->SynthesizeKey(kind, keyCode, charCode, modifiers);
    Headless::PostKey(kind, keyCode, charCode, modifiers);
}

void SynthesizeText(const std::u16string& text) {
    if (NativeForm* native = Native()) return native->SynthesizeText(text);
    for (size_t i = 0; i < text.size(); ++i) {
        size_t length = 1;
        // A high surrogate takes the low one after it into the same event; an unpaired one goes
        // alone. For "a" and one pair, three units give two events, of lengths 1 and 2.
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            length = 2;
        Headless::PostText(text.substr(i, length));
        i += length - 1;
    }
}

bool LookupKeyName(const std::string& spec, NamedKey& out) {
    std::string rest = Lower(spec);
    NamedKey key;
    static const struct {
        const char* prefix;
        uint32_t bit;
    } kModifiers[] = {{"cmd+", cmdKey}, {"option+", optionKey}, {"shift+", shiftKey}, {"control+", controlKey}};
    // Passes repeat until one strips nothing, so prefixes may come in any order: "shift+cmd+s"
    // loses "shift+" in the first pass and "cmd+" in the second.
    for (bool found = true; found;) {
        found = false;
        for (const auto& m : kModifiers) {
            const size_t n = std::strlen(m.prefix);
            // Something must follow the prefix, so a bare "cmd+" is kept whole and then matches no
            // key.
            if (rest.size() > n && rest.compare(0, n, m.prefix) == 0) {
                key.modifiers |= m.bit;
                rest.erase(0, n);
                found = true;
            }
        }
    }
    for (const KeyRow& row : kNamedKeys) {
        if (rest == row.name) {
            key.keyCode = row.keyCode;
            key.charCode = row.charCode;
            out = key;
            return true;
        }
    }
    if (rest.size() == 1 && rest[0] >= 'a' && rest[0] <= 'z') {
        key.keyCode = kLetterCodes[rest[0] - 'a'];
        // Shift changes the character but not the key code: "shift+a" gives code 0 and character
        // 65, "a" gives code 0 and 97.
        key.charCode = uint8_t((key.modifiers & shiftKey) ? rest[0] - 'a' + 'A' : rest[0]);
        out = key;
        return true;
    }
    if (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') {
        key.keyCode = kDigitCodes[rest[0] - '0'];
        key.charCode = uint8_t(rest[0]);
        out = key;
        return true;
    }
    return false;
}

ScreenPicture CaptureScreen() {
    if (NativeForm* native = Native()) return native->CaptureScreen();
    const World& w = TheWorld();
    ScreenPicture picture;
    // Right and bottom serve as the size, which takes the screen's origin to be 0, 0. The picture
    // is at least one pixel each way.
    picture.width = std::max<int32_t>(1, w.screen.right);
    picture.height = std::max<int32_t>(1, w.screen.bottom);
    picture.pixels.resize(size_t(picture.width) * size_t(picture.height) * 4);
    for (size_t i = 0; i < picture.pixels.size(); i += 4)
        std::memcpy(&picture.pixels[i], kDesktop, 4);
    // Back to front, so that the front window covers the others.
    for (auto it = w.zOrder.rbegin(); it != w.zOrder.rend(); ++it) {
        const Window* window = *it;
        if (window->disposed || !window->visible || window->collapsed)
            continue;
        for (int32_t y = 0; y < window->pixelsHeight; ++y) {
            const int32_t sy = window->bounds.top + y;
            if (sy < 0 || sy >= picture.height)
                continue;
            for (int32_t x = 0; x < window->pixelsWidth; ++x) {
                // Clipped pixel by pixel: with the window's left at -10, columns 0 to 9 are
                // skipped and column 10 lands in screen column 0.
                const int32_t sx = window->bounds.left + x;
                if (sx < 0 || sx >= picture.width)
                    continue;
                const uint8_t* from = &window->pixels[(size_t(y) * size_t(window->pixelsWidth) + size_t(x)) * 4];
                uint8_t* to = &picture.pixels[(size_t(sy) * size_t(picture.width) + size_t(sx)) * 4];
                // Only the colour is copied, without blending, so a front window's pixel replaces
                // what lies behind it whatever its alpha.
                std::memcpy(to, from, 3);
                to[3] = 255;
            }
        }
    }
    return picture;
}

}  // namespace YCarbon
