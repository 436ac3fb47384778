/*
 * Checks how static texts share their content, stretch, load from XML and answer presses. Content
 * is counted: a test creates it with one count, passes it to controls that each add their own, and
 * then releases the first. The fixture installs a URL recorder, so whatever a link opens ends up
 * in urls, where the tests can compare it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/YEnumNames.h"
#include "gfx/bitmap/YTextLayout.h"
#include "gui/widgets/YStatic.h"
#include "gui/window/YControlMessage.h"
#include "gui/window/YControlXmlLoader.h"
#include "io/YXmlItem.h"
#include "platform/YProcess.h"
#include "tests/gui/window/YWindowTestKit.h"

using Flag = YControl::Flag;

namespace {

// Hands over the one count made by Create; the caller must release it after giving the content to
// its controls.
YSharedContent* TextContent(const char* text) {
    YSharedContent* c = nullptr;
    YSharedContent::Create(c);
    c->data.SetText(YString(text));
    return c;
}

class StaticTest : public ykit::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = MakeWindow("w", 200, 60);
        YPlatform::SetURLRecorder([this](const std::string& url) { urls.push_back(url); });
    }
    void TearDown() override {
        // The recorder's lambda holds this fixture's address, so it has to go before the fixture
        // is destroyed.
        YPlatform::SetURLRecorder(nullptr);
        delete window;
        WindowTest::TearDown();
    }
    std::string TextOf(YControlContent* control) {
        // GetContent hands out a count of its own. The text is copied into a std::string before
        // that count is released, so the result does not depend on the content staying alive.
        YSharedContent* c = control->GetContent();
        std::string text = ykit::Ascii(c->data.text);
        YSharedContent::Release(c);
        return text;
    }

    YControl* window = nullptr;
    std::vector<std::string> urls;
};

}  // namespace

TEST_F(StaticTest, TheThreeStaticsDifferOnlyInHowTheyStretch) {
    YSharedContent* content = TextContent("label");
    auto* plain = new YStatic(window, YString("plain"), content, false);
    auto* wide = new YStatic(window, YString("wide"), content, true);
    auto* multi = new YStaticMultiLine(window, YString("multi"), content);
    auto* header = new YStaticHeader(window, YString("header"), content);
    // Four controls plus the count still held by this test make 5.
    EXPECT_EQ(5, content->count.load()) << "each static holds one count";
    YSharedContent::Release(content);

    // A horizontal ratio of 0 keeps the plain static from taking extra width. It differs from the
    // wide one only by the constructor's last argument.
    struct Case {
        YStatic* control;
        int32 ratioX, ratioY;
    } cases[] = {{plain, 0, 100}, {wide, 100, 100}, {multi, 100, 100}, {header, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(ykit::Ascii(c.control->id));
        EXPECT_EQ(YControlType::Static, c.control->controltype);
        EXPECT_FALSE(c.control->HasFlag(Flag::TabStop));
        EXPECT_TRUE(c.control->HasFlag(Flag::CursorFromParent));
        EXPECT_EQ(c.ratioX, c.control->layoutratiox);
        EXPECT_EQ(c.ratioY, c.control->layoutratioy);
        EXPECT_EQ("label", TextOf(c.control));
    }
}

TEST_F(StaticTest, LoadingGivesTheLoadedStaticItsOwnCopyAndTheOtherKeepsTheOldText) {
    YSharedContent* content = TextContent("old");
    auto* first = new YStatic(window, YString("first"), content, false);
    auto* second = new YStatic(window, YString("second"), content, false);
    YSharedContent::Release(content);
    // Both controls point to the same object, so writing the new text straight into it would
    // change second as well.
    EXPECT_EQ(first->content, second->content);

    YXmlItem item;
    item.SetAttribute(YString("text"), YString("new"));
    first->LoadFromXml(item);
    EXPECT_NE(first->content, second->content);
    EXPECT_EQ("new", TextOf(first));
    EXPECT_EQ("old", TextOf(second));
    // A count of 1 on each side shows that first gave up its share of the old content when it got
    // its own copy, and that second is now the sole holder of the old one.
    EXPECT_EQ(1, first->content->count.load());
    EXPECT_EQ(1, second->content->count.load());
}

TEST_F(StaticTest, APlainStaticLeavesClicksToTheControlBase) {
    YSharedContent* content = TextContent("x");
    auto* label = new YStatic(window, YString("label"), content, false);
    YSharedContent::Release(content);
    YControlMessage press;
    press.kind = YControlMessage::LeftDown;
    // The window serves as the yardstick: the label must give the same answer to the press as it
    // does, whatever that answer is.
    EXPECT_EQ(window->OnMessage(&press), label->OnMessage(&press));
    EXPECT_TRUE(urls.empty());
}

TEST_F(StaticTest, ALinkOpensItsTargetOrWritesAMailOnAPress) {
    // A web address is opened as it stands. The mail address gets "mailto: " in front, including
    // the space after the colon.
    struct Case {
        const char* target;
        const char* opened;
    } cases[] = {{"http://localhost/setup", "http://localhost/setup"},
                 {"support@example.com", "mailto: support@example.com"}};
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison at the end also proves that one press opens
        // exactly one address.
        urls.clear();
        YSharedContent* content = TextContent("write to us");
        auto* link = new YStaticLink(window, YString(), content, YString(c.target));
        YSharedContent::Release(content);
        // The other statics take their cursor from the parent. A link must not, or its own link
        // cursor would not show.
        EXPECT_FALSE(link->HasFlag(Flag::CursorFromParent));
        EXPECT_EQ(YStdCursor::Link, link->GetCursorAt(0, 0, nullptr));

        YControlMessage message;
        // The release is sent first, while urls is still empty; the same message object is then
        // turned into a press.
        message.kind = YControlMessage::LeftUp;
        link->OnMessage(&message);
        EXPECT_TRUE(urls.empty()) << "only the press opens";
        message.kind = YControlMessage::LeftDown;
        EXPECT_TRUE(link->OnMessage(&message));
        EXPECT_EQ(std::vector<std::string>{c.opened}, urls);
    }
}

TEST_F(StaticTest, TheLoaderBuildsStaticsWithAVerticallyCentredEmptyText) {
    YXmlItem root;
    YXmlItem* one = root.AddSubItem(YString("static"));
    one->SetAttribute(YString("id"), YString("one"));
    // The element name selects the class to build, and the id is what FindControl looks for
    // afterwards.
    YXmlItem* two = root.AddSubItem(YString("MultiLineStatic"));
    two->SetAttribute(YString("id"), YString("two"));
    two->SetAttribute(YString("text"), YString("Welcome"));
    YControl::YXmlLoader::LoadChildren(window, root, false);

    auto* a = dynamic_cast<YStatic*>(window->FindControl(YString("one")));
    auto* b = dynamic_cast<YStaticMultiLine*>(window->FindControl(YString("two")));
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    // YStaticMultiLine derives from YStatic, so the cast to YStatic above would succeed for either
    // class; this check tells them apart.
    EXPECT_EQ(nullptr, dynamic_cast<YStaticMultiLine*>(a));
    EXPECT_EQ(0, a->layoutratiox);
    EXPECT_EQ(100, b->layoutratiox);
    EXPECT_EQ(100, b->layoutratioy);
    EXPECT_EQ(YTextFlags::VCenter, a->content->data.textFlags);
    // The content is marked as having text although the text is empty, as no text attribute was
    // given.
    EXPECT_NE(0, a->content->data.flags & YContentData::kText);
    EXPECT_EQ("", TextOf(a));
    EXPECT_EQ("Welcome", TextOf(b));
}
