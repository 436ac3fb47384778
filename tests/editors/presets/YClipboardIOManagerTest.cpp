/*
 * Tests the manager's clipboard and file work without a window, using a small control whose state
 * is one attribute. Data goes from the control into a state document, from there to the clipboard
 * or a file, and back into the control. The clipboard is shared by all managers, so the tests
 * clear it or fill it at chosen points. Failures are checked by their message and by the font,
 * which must keep its last good value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/YException.h"
#include "editors/presets/YClipboardIOManager.h"
#include "io/YClipboardData.h"
#include "tests/editors/presets/YPresetTestUtil.h"
#include "tests/support/YTestSupport.h"

namespace {

// A control whose whole state is one attribute.
struct StateControl {
    std::string font = "Arial";
    std::string loadedRoot;
    // Makes both directions fail before anything is read or changed, so a refusal leaves font and
    // loadedRoot as they were.
    bool reject = false;

    void SaveState(YXmlItem& element) {
        if (reject)
            throw YException(YString(), S("Cannot save."), 0);
        element.SetAttribute(S("face"), S(font));
    }
    void LoadState(YXmlItem& element) {
        if (reject)
            throw YException(YString(), S("Bad state."), 0);
        loadedRoot = U8(element.Name());
        font = Attr(element, "face");
    }
};

// The manager points at the control inside the same object, so a FontSelector must not be copied:
// the copy's manager would still work on the first object's control.
struct FontSelector {
    StateControl control;
    YClipboardIOManagerT<StateControl> manager;
    FontSelector() {
        manager.control = &control;
        manager.panel = &control;
        manager.stateElementName = S("yfontselectorstate");
        manager.fileDescription = S("Font preset");
        manager.fileExtensions = S("yfontpreset");
        manager.relayout = 1;
        // Building a second selector also wipes what the first one copied.
        YClearClipboard();
    }
};

TEST(YClipboardIOManager, CopyAndPasteRestoreTheStateAndSettleTheType) {
    FontSelector s;
    // The type stays "0" until the first copy or paste replaces it with the state element's name.
    EXPECT_EQ(U8(s.manager.clipboardType), "0");
    s.manager.Copy();
    EXPECT_EQ(U8(s.manager.clipboardType), "yfontselectorstate");
    s.control.font = "Times";
    s.manager.Paste();
    EXPECT_EQ(s.control.font, "Arial");
    EXPECT_EQ(s.control.loadedRoot, "yfontselectorstate");
}

TEST(YClipboardIOManager, ClipboardDataIsTheIndentedStateDocument) {
    FontSelector s;
    s.manager.Copy();
    YMemoryStream data;
    YReadClipboardData(S("yfontselectorstate"), data);
    const std::string bytes = StreamBytes(data);
    // Searching backwards from position 0 can match only at the start, so this tests that the data
    // begins with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    EXPECT_NE(bytes.find("<yfontselectorstate face=\"Arial\""), std::string::npos);

    YXmlItem state;
    state.SetName(S("yfontselectorstate"));
    state.SetAttribute(S("face"), S("Arial"));
    // A document built by hand must give the same bytes, which ties Copy to StateBytes.
    EXPECT_EQ(YClipboardIO::StateBytes(state), bytes);
}

TEST(YClipboardIOManager, OnlyManagersOfOneTypeShareTheClipboard) {
    FontSelector own;
    // A type set before the first use is kept and not replaced by the element name.
    own.manager.clipboardType = S("com.example.font");
    own.manager.Copy();
    EXPECT_EQ(U8(own.manager.clipboardType), "com.example.font");

    FontSelector other;  // clears the clipboard: copy again
    own.manager.Copy();
    // The clipboard does hold data, but under the other type, so for this manager it counts as
    // empty. The failed paste still settles its type, as the next line shows.
    EXPECT_EQ(ThrownMessage([&] { other.manager.Paste(); }), "Clipboard is empty.");
    EXPECT_EQ(U8(other.manager.clipboardType), "yfontselectorstate");
}

TEST(YClipboardIOManager, PasteTakesARootOfAnyNameAndRefusesWhatIsNoState) {
    FontSelector s;
    const std::string doc = "<?xml version=\"1.0\"?><something face=\"Courier\"/>";
    YWriteClipboardData(S("yfontselectorstate"), doc.data(), int32(doc.size()));
    s.manager.Paste();
    EXPECT_EQ(s.control.font, "Courier");
    EXPECT_EQ(s.control.loadedRoot, "something");

    // The texts are an empty one, a blank one and one with crossed tags; the first is written with
    // length 0.
    const char* bad[] = {"", " ", "<a><b></a>"};
    for (const char* text : bad) {
        YClearClipboard();
        YWriteClipboardData(S("yfontselectorstate"), text, int32(strlen(text)));
        // ThrownMessage returns "no exception" when nothing was thrown, so any other text means
        // that the paste failed.
        EXPECT_NE(ThrownMessage([&] { s.manager.Paste(); }), "no exception") << text;
        EXPECT_EQ(s.control.font, "Courier");
    }
}

TEST(YClipboardIOManager, FilesRoundTripAndFailuresNameThePath) {
    FontSelector s;
    const std::string path = ytest::TempDir() + "/mine.yfontpreset";
    s.manager.SaveFile(S(path));
    YXmlItem saved;
    saved.LoadFile(S(path));
    EXPECT_EQ(U8(saved.Name()), "yfontselectorstate");
    s.control.font = "Other";
    s.manager.LoadFile(S(path));
    EXPECT_EQ(s.control.font, "Arial");

    ytest::WriteFile("junk.yfontpreset", "<open");
    const std::string junk = ytest::TempDir() + "/junk.yfontpreset";
    EXPECT_EQ(ThrownMessage([&] { s.manager.LoadFile(S(junk)); }), "Error loading file \"" + junk + "\".");
    ytest::WriteFile("empty.yfontpreset", "");
    const std::string empty = ytest::TempDir() + "/empty.yfontpreset";
    EXPECT_EQ(ThrownMessage([&] { s.manager.LoadFile(S(empty)); }), "Error loading file \"" + empty + "\".");
    EXPECT_EQ(s.control.font, "Arial");
    const std::string missing = ytest::TempDir() + "/missing.yfontpreset";
    EXPECT_EQ(ThrownMessage([&] { s.manager.LoadFile(S(missing)); }), "Error loading file \"" + missing + "\".");
    s.control.reject = true;
    // The file itself is good here. The control's own "Bad state." is replaced by the message that
    // names the path.
    EXPECT_EQ(ThrownMessage([&] { s.manager.LoadFile(S(path)); }), "Error loading file \"" + path + "\".");
    EXPECT_EQ(ThrownMessage([&] { s.manager.SaveFile(S(path)); }), "Error saving file \"" + path + "\".");
    s.control.reject = false;
    // The path leads below an existing file, which cannot act as a folder, so the write fails
    // although the control saves its state.
    const std::string unwritable = path + "/inside";
    EXPECT_EQ(ThrownMessage([&] { s.manager.SaveFile(S(unwritable)); }), "Error saving file \"" + unwritable + "\".");
    // The failed saves left the file as it was.
    EXPECT_EQ(Attr(*Doc(ytest::ReadFile(path)), "face"), "Arial");
}

TEST(YClipboardIOManager, DialogSettings) {
    FontSelector s;
    auto filter = s.manager.FileFilter();
    EXPECT_EQ(U8(filter->name), "Font preset");
    ASSERT_EQ(filter->extensions.count, 1);
    EXPECT_EQ(U8(filter->extensions[0]), "yfontpreset");

    // Empty parts between the semicolons are dropped and the rest is sorted, so ";zeta;;alpha;"
    // gives alpha and then zeta.
    auto several = YClipboardIO::BuildFileFilter(S("x"), S(";zeta;;alpha;"));
    ASSERT_EQ(several->extensions.count, 2);
    EXPECT_EQ(U8(several->extensions[0]), "alpha");
    EXPECT_EQ(U8(several->extensions[1]), "zeta");
    EXPECT_EQ(YClipboardIO::BuildFileFilter(S("x"), S(""))->extensions.count, 0);

    // The default titles apply while none is set; a title of its own takes their place.
    EXPECT_EQ(U8(s.manager.LoadTitle()), "Load");
    EXPECT_EQ(U8(s.manager.SaveTitle()), "Save");
    s.manager.loadTitle = S("Load font preset");
    EXPECT_EQ(U8(s.manager.LoadTitle()), "Load font preset");
    EXPECT_EQ(U8(s.manager.DialogId()), "yfontselectorstateio");
}

TEST(YClipboardIOManager, WithoutAControlNothingIsTouched) {
    YClipboardIOManagerT<StateControl> manager;
    manager.stateElementName = S("x");
    EXPECT_THROW(manager.Copy(), YException);
    // Copy must fail before it settles the type, so the manager is left exactly as it was.
    EXPECT_EQ(U8(manager.clipboardType), "0");
}

}  // namespace
