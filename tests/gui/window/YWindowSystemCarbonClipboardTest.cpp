/*
 * Checks the window system's clipboard, stream, XML and file drag calls against the Carbon
 * pasteboard, and the way dropped files reach fake controls. Each clipboard test looks at one side
 * through the other: the raw pasteboard shows what the window system wrote, or the headless
 * backend plays another program's write for the window system to read. Failures arrive as
 * YException, and the tests compare the message text. The clipboard calls are static, so their
 * fixture only resets the headless state and counts leftovers; the drop tests need open windows
 * and build on WindowSystemTest.
 */
#include "core/YException.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "platform/YCarbonPasteboard.h"
#include "tests/gui/window/YCarbonTestWindows.h"

using namespace YCarbon;
using namespace ycarbontest;
using Point = YWindowSystem::Point;
using Flag = TestWindowSystem::ControlFlag;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Copies the code units as they lie in memory, two bytes each in the machine's own order. A zero
// unit inside the string is kept, so "ab", zero, "cd" gives 10 bytes.
std::vector<uint8_t> Utf16(const std::u16string& s) {
    std::vector<uint8_t> bytes(s.size() * 2);
    std::memcpy(bytes.data(), s.data(), bytes.size());
    return bytes;
}

// Turns the outcome of a call into a string, so that success and failure can be compared in the
// same way. It also expects code 0 and an empty context, so a failure checked through it has to
// carry its details in the message alone. An exception of another type is not caught here and
// fails the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const YException& e) {
        EXPECT_EQ(0, e.Code());
        EXPECT_EQ(0, e.Context().Length());
        return Std(e.Message());
    }
    return "no exception";
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        // The clipboard of the form YLIB_WS chooses.
        SelectedForm();
    }
    // The counts are taken before the reset, so that they show what the test itself left behind:
    // each pasteboard reference and each drag must have been released by then.
    void TearDown() override {
        EXPECT_EQ(0, Headless::LivePasteboardReferences());
        EXPECT_EQ(0, Headless::LiveDragCount());
        Headless::Reset();
    }
};

}  // namespace

TEST_F(ClipboardTest, TextRoundTripsAsUtf16WithATerminator) {
    YString text = YString::FromWide(u"caf\u00E9 \u20AC");
    YWindowSystemCarbon::SetClipboardText(text);
    PasteboardRef pb = nullptr;
    PasteboardCreate(kPasteboardClipboard, &pb);
    std::vector<uint8_t> raw;
    ASSERT_EQ(noErr, PasteboardCopyItemFlavorData(pb, 1, "public.utf16-plain-text", &raw));
    PasteboardRelease(pb);
    // The terminator is added as a separate character because a string built from a literal stops
    // at the first zero. The text has 6 units, so 7 units or 14 bytes are expected.
    EXPECT_EQ(Utf16(std::u16string(u"caf\u00E9 \u20AC") + u'\0'), raw);
    EXPECT_EQ(Std(text), Std(YWindowSystemCarbon::GetClipboardText()));
}

TEST_F(ClipboardTest, TextFromElsewhereIsReadUpToItsFirstZeroUnit) {
    YSKIP_UNLESS_HEADLESS("another program's clipboard is simulated");
    // The explicit length 5 is needed: without it the string would end at the zero, and there
    // would be no "cd" for the reader to leave out.
    Headless::ExternalClipboardWrite({{"public.utf16-plain-text", Utf16(std::u16string(u"ab\0cd", 5))}});
    EXPECT_EQ("ab", Std(YWindowSystemCarbon::GetClipboardText()));
    // Without a terminator, and with an odd byte left over.
    std::vector<uint8_t> odd = Utf16(u"xy");
    // Makes 5 bytes: two whole units and one byte that is half a unit. The reader must take the
    // two units and drop the rest, without looking for a terminator past the end.
    odd.push_back('z');
    Headless::ExternalClipboardWrite({{"public.utf16-plain-text", odd}});
    EXPECT_EQ("xy", Std(YWindowSystemCarbon::GetClipboardText()));
}

TEST_F(ClipboardTest, ReadingFindsTheFirstConformingFlavorOfTheFirstItemOnly) {
    YSKIP_UNLESS_HEADLESS("another program's clipboard is simulated");
    // Both flavors conform to the type asked for below. The size tells which one was taken: the
    // first holds 1 byte, the second 4. Asking for text goes past the first and finds the UTF-16
    // one.
    Headless::ExternalClipboardWrite({{"public.utf8-plain-text", Bytes("8")}, {"public.utf16-plain-text", Utf16(u"16")}});
    YByteBuffer data;
    YWindowSystemCarbon::GetClipboardData("public.plain-text", data);
    EXPECT_EQ(1, data.Size());
    EXPECT_EQ("16", Std(YWindowSystemCarbon::GetClipboardText()));

    // The text is in the second item. Only the first item is searched, so the clipboard counts as
    // empty although text is there.
    Headless::ExternalClipboardWriteItems({{{"com.other.kind", Bytes("x")}}, {{"public.utf16-plain-text", Utf16(u"t")}}});
    EXPECT_EQ("Clipboard is empty.", MessageOf([] { YWindowSystemCarbon::GetClipboardText(); }));
}

// Two different states give the same message: a clipboard with nothing on it, and one whose text
// flavor exists but has no bytes.
TEST_F(ClipboardTest, EmptyClipboardsAndEmptyDataAreEmpty) {
    EXPECT_EQ("Clipboard is empty.", MessageOf([] { YWindowSystemCarbon::GetClipboardText(); }));
    Headless::ExternalClipboardWrite({{"public.utf16-plain-text", {}}});
    EXPECT_EQ("Clipboard is empty.", MessageOf([] { YWindowSystemCarbon::GetClipboardText(); }));
}

TEST_F(ClipboardTest, FailuresOfThePasteboardBecomeTheirMessages) {
    YByteBuffer some;
    some.Resize(1);
    some.Data()[0] = 'x';
    auto write = [&] { YWindowSystemCarbon::SetClipboardData("a.b", some); };
    auto read = [] {
        YByteBuffer out;
        YWindowSystemCarbon::GetClipboardData("a.b", out);
    };
    // Names the pasteboard call that is made to fail, whether it is reached by writing or by
    // reading, and the message expected. The same call can give the same message both ways, as
    // "create" does.
    struct Case {
        const char* call;
        bool writing;
        const char* message;
    } cases[] = {
        {"create", true, "Error accessing clipboard."},      {"clear", true, "Error opening system clipboard."},
        {"put", true, "Error copying data to clipboard."},   {"create", false, "Error accessing clipboard."},
        {"count", false, "Error accessing clipboard."},      {"identifier", false, "Error accessing clipboard."},
        {"flavors", false, "Error accessing clipboard."},    {"data", false, "Error getting data from clipboard."},
    };
    for (const Case& c : cases) {
        // Has to come before the failure is armed, because writing makes pasteboard calls too and
        // would use the failure up. It also leaves data of the type "a.b", so that a reading case
        // does not fail merely for want of data.
        write();
        Headless::FailNextPasteboardCall(c.call, paramErr);
        // The two lambdas have different types, so both are converted to std::function to give the
        // conditional one common type.
        EXPECT_EQ(c.message, MessageOf(c.writing ? std::function<void()>(write) : std::function<void()>(read))) << c.call;
    }
    // Somebody else changed it between our clear and our write, or owns it.
    Headless::ForceNextSynchronize(kPasteboardModified | kPasteboardClientIsOwner);
    EXPECT_EQ("Error opening system clipboard.", MessageOf(write));
    Headless::ForceNextSynchronize(0);
    EXPECT_EQ("Error opening system clipboard.", MessageOf(write));
    // A forced synchronize result serves one write only. The two before were refused, once as
    // modified and once for lack of ownership; this one goes through.
    EXPECT_EQ("no exception", MessageOf(write));
}

TEST_F(ClipboardTest, StreamsAndXmlRoundTrip) {
    YMemoryStream out;
    out.Write("abc", 3);
    // The capacity is larger than the content on purpose: 3 bytes must come back, not 64.
    out.SetCapacity(64);
    YWindowSystemCarbon::SetClipboardStream("com.test.raw", out);
    YMemoryStream in;
    YWindowSystemCarbon::GetClipboardStream("com.test.raw", in);
    EXPECT_EQ(3, in.GetSize());
    char back[3];
    // Reads without a seek, so the stream must come back positioned at its start.
    EXPECT_EQ(3, in.Read(back, 3));
    EXPECT_EQ(0, std::memcmp(back, "abc", 3));

    YXmlItem item;
    item.SetName("YColor");
    item.SetText("FF8000C0");
    YWindowSystemCarbon::SetClipboardXml("Sorvanta Color", item);
    YMemoryStream xml;
    YWindowSystemCarbon::GetClipboardStream("Sorvanta Color", xml);
    YXmlItem read;
    ASSERT_TRUE(read.Load(xml));
    EXPECT_EQ("YColor", Std(read.Name()));
    EXPECT_EQ("FF8000C0", Std(read.Text()));
    // Documents read from the clipboard see the same clipboard.
    YXmlItem pasted;
    pasted.LoadFromClipboard("Sorvanta Color");
    EXPECT_EQ("FF8000C0", Std(pasted.Text()));

    // An empty stream puts an empty flavor, which reads as empty.
    YMemoryStream empty;
    YWindowSystemCarbon::SetClipboardStream("com.test.raw", empty);
    YMemoryStream none;
    EXPECT_EQ("Clipboard is empty.", MessageOf([&] { YWindowSystemCarbon::GetClipboardStream("com.test.raw", none); }));
}

TEST_F(ClipboardTest, DraggingAFileOutOffersItsFileUrl) {
    YSKIP_UNLESS_HEADLESS("the drag is played without a window system");
    Headless::SetGlobalMouse(15, 25);
    YWindowSystemCarbon::DragFile(YString::FromWide(u"/tmp/a b/\u00E9.txt"));
    auto drags = Headless::TrackedDrags();
    ASSERT_EQ(1u, drags.size());
    ASSERT_EQ(1u, drags[0].flavors.size());
    EXPECT_EQ("public.file-url", drags[0].flavors[0].first);
    // The path is encoded as UTF-8 and then escaped byte by byte: the space becomes %20 and
    // U+00E9, which is C3 A9, becomes %C3%A9. The slashes stay as they are.
    EXPECT_EQ(Bytes("file:///tmp/a%20b/%C3%A9.txt"), drags[0].flavors[0].second);
    EXPECT_EQ(15.0, drags[0].at.x);

    // The status of a failed drag is put straight in front of the text, without a space:
    // userCanceledErr is -128. A pasteboard that cannot be created has a message of its own with
    // no number.
    Headless::SetTrackDragResult(userCanceledErr);
    EXPECT_EQ("-128Cannot perform drag & drop.", MessageOf([] { YWindowSystemCarbon::DragFile("/x"); }));
    Headless::FailNextPasteboardCall("create", paramErr);
    EXPECT_EQ("Cannot create pasteboard.", MessageOf([] { YWindowSystemCarbon::DragFile("/x"); }));
}

namespace {
// Adds nothing to its base; it gives the drop tests a suite name of their own.
class DropTest : public WindowSystemTest {};
}  // namespace

TEST_F(DropTest, DroppedFilesGoToTheNearestAcceptingControlInItemOrder) {
    FakeControl window, panel, leaf;
    leaf.parent = &panel;
    panel.parent = &window;
    // The search starts at the control under the pointer and climbs through the parents. The leaf
    // does not accept files and the panel does, so it ends there and the window is not asked.
    window.under = &leaf;
    panel.flags.insert(int(Flag::AcceptsDroppedFiles));
    WindowRef native = Open(window);
    // Four items give three paths: file URLs and HFS items are both turned into paths, and the
    // text item is skipped without failing the drop.
    EXPECT_EQ(noErr, Headless::Drop(native, 5, 5,
                                    {Headless::FileURLItem("/one"), Headless::HFSItem("/two"),
                                     Headless::DropItem{FourCC("TEXT"), Bytes("three")},
                                     Headless::FileURLItem("/f\xC3\xBC""r")}));
    ASSERT_EQ(1u, panel.droppedFiles.size());
    ASSERT_EQ(3u, panel.droppedFiles[0].size());
    EXPECT_EQ("/one", Std(panel.droppedFiles[0][0]));
    EXPECT_EQ("/two", Std(panel.droppedFiles[0][1]));
    EXPECT_EQ("/f\xC3\xBC""r", Std(panel.droppedFiles[0][2]));
    EXPECT_TRUE(leaf.droppedFiles.empty());
    EXPECT_TRUE(window.droppedFiles.empty());
}

TEST_F(DropTest, NoAcceptingControlOrABlockedWindowTakesNothing) {
    FakeControl window, modal;
    WindowRef native = Open(window);
    // The drop reports noErr even when nobody takes it, so the status does not tell whether files
    // were delivered.
    EXPECT_EQ(noErr, Headless::Drop(native, 5, 5, {Headless::FileURLItem("/one")}));
    EXPECT_TRUE(window.droppedFiles.empty());

    window.flags.insert(int(Flag::AcceptsDroppedFiles));
    window.blocker = &modal;
    EXPECT_EQ(noErr, Headless::Drop(native, 5, 5, {Headless::FileURLItem("/one")}));
    EXPECT_TRUE(window.droppedFiles.empty());

    window.blocker = nullptr;
    // A drop without items is still delivered, as one call with an empty list. A control that
    // accepts files has to cope with that.
    EXPECT_EQ(noErr, Headless::Drop(native, 5, 5, {}));
    ASSERT_EQ(1u, window.droppedFiles.size());
    EXPECT_TRUE(window.droppedFiles[0].empty());
}

// While a drag is held over a window, the drop action tells whether the
// nearest accepting control above the one under the pointer would take it.
TEST_F(DropTest, ADragHeldOverAWindowIsTakenWhereADropWouldBe) {
    FakeControl window, panel, leaf, modal;
    leaf.parent = &panel;
    panel.parent = &window;
    window.under = &leaf;
    WindowRef native = Open(window);
    // The same tree is asked three times: with no accepting control, with the panel accepting, and
    // with the window blocked while the panel still accepts. Only the second answers with a copy.
    EXPECT_EQ(kDragActionNothing, Headless::TrackDrop(native, 5, 5));
    panel.flags.insert(int(Flag::AcceptsDroppedFiles));
    EXPECT_EQ(kDragActionCopy, Headless::TrackDrop(native, 5, 5));
    window.blocker = &modal;
    EXPECT_EQ(kDragActionNothing, Headless::TrackDrop(native, 5, 5));
    window.blocker = nullptr;
    // Tracking delivers nothing.
    EXPECT_TRUE(panel.droppedFiles.empty());
}
