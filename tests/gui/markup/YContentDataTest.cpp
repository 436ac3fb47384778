/*
 * Checks the content that controls display, which is text, a picture, markup or owner drawing kept
 * in YContentData, and the counted holder YSharedContent that lets several owners share one
 * content. The setters switch flags and either take over or borrow what they are given, so much of
 * the testing is about who deletes what and when; counters of live instances show it. The holder
 * tests follow the count through AddRef, Release and copying before a write. The last tests load
 * content from XML attributes, where some keys suppress others and an error can leave part of the
 * work done.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "gfx/bitmap/YAlphaMask.h"
#include "gfx/bitmap/YBitmap.h"
#include "gfx/draw/YDrawer.h"
#include "gui/markup/YContentData.h"
#include "gui/markup/YSTML.h"
#include "io/YXmlItem.h"
#include "tests/gui/markup/YMarkupFixture.h"

using namespace ymarkuptest;

namespace {

// Counts live instances so that tests see exactly when an object dies.
struct Tracked : YContentObject {
    // Shared by all tests in the program, so a test that reads it sets it to 0 first.
    static int alive;
    int tag;
    explicit Tracked(int t) : tag(t) { ++alive; }
    ~Tracked() override { --alive; }
    // A clone is told from its original by its tag: 5 becomes 105.
    YContentObject* Clone() const override { return new Tracked(tag + 100); }
    void Draw(YSharedContent*, YDrawer&, const YRect&) override {}
    void Measure(YSharedContent*, YDrawer&, int32& w, int32& h) override { w = h = 0; }
    bool CanWrap(YSharedContent*) override { return false; }
    int32 WidthForHeight(YSharedContent*, YDrawer&, int32) override { return 0; }
    int32 HeightForWidth(YSharedContent*, YDrawer&, int32, int32*) override { return 0; }
    int32 MinimalWidth(YSharedContent*, YDrawer&) override { return 0; }
    int32 MinimalHeight(YSharedContent*, YDrawer&) override { return 0; }
};
int Tracked::alive = 0;

// Counts live attachments. It needs no Clone, since copies of a content share an attachment where
// they clone an owned object.
struct TrackedAttachment : YObject {
    static int alive;
    TrackedAttachment() { ++alive; }
    ~TrackedAttachment() override { --alive; }
};
int TrackedAttachment::alive = 0;

// A drawer answering the picture queries from two fixed bitmaps.
struct PictureDrawer : YDrawer {
    YBitmap icon;
    YBitmap big;
    PictureDrawer() {
        icon.Resize(7, 5);
        big.Resize(30, 20);
    }
    // Icon 3 and bitmap 1 are known; other numbers give null, which serves as a picture that
    // cannot be found.
    YBitmap* GetStdIcon(int32 index) override { return index == 3 ? &icon : nullptr; }
    YBitmap* GetStdBitmap(int32 index) override { return index == 1 ? &big : nullptr; }
};

// The text tells whether a holder was passed on to the callback.
YString CallbackText(YSharedContent* holder) {
    return holder != nullptr ? YString("from holder") : YString("no holder");
}

// A plain function pointer carries no data, so the test puts the bitmap to return here.
YBitmap* gCallbackBitmap = nullptr;
YBitmap* CallbackBitmap(YSharedContent*) { return gCallbackBitmap; }

// Tests use it to switch owner drawing on and as an address to compare.
void NoDraw(YSharedContent*, YDrawer&, const YRect&) {}

std::string S(const YString& s) { return Std(s); }

// The text and image fields a new content has and Clear brings back.
void ExpectPlainContent(const YContentData& c) {
    // Alignment, borders and colour are not checked here, since Clear leaves them as they are.
    EXPECT_EQ(0, c.flags);
    EXPECT_EQ(0, c.text.Length());
    EXPECT_EQ(8, c.textFlags);
    EXPECT_EQ(255, c.textAlpha);
    EXPECT_EQ(0, c.textColor);
    EXPECT_EQ(-1, c.font);
    EXPECT_EQ(0, c.imageFlags);
    EXPECT_EQ(255, c.imageAlpha);
    EXPECT_EQ(0, c.imageKind);
    EXPECT_EQ(1, c.arrangement);
    EXPECT_EQ(0, c.spaceBetweenTextAndBitmap);
}

TEST(ContentData, StartsWithTheDefaults) {
    YContentData c;
    ExpectPlainContent(c);
    EXPECT_EQ(nullptr, c.textCallback);
    EXPECT_EQ(1, c.tintColor);
    EXPECT_EQ(nullptr, c.drawCallback);
    EXPECT_EQ(nullptr, c.object);
    EXPECT_EQ(nullptr, c.document);
    EXPECT_EQ(5, c.alignment);
    // 1 stands for an attachment that the content does not delete, and also for none; 2 stands for
    // one it owns.
    EXPECT_EQ(1, c.attachmentKind);
    EXPECT_EQ(nullptr, c.attachment);
}

TEST(ContentData, TextAndImageSettersCombine) {
    YContentData c;
    c.SetStdIcon(12);
    c.SetText("label");
    // Text and picture live side by side: neither setter clears the other's bit.
    EXPECT_EQ(YContentData::kText | YContentData::kImage, c.flags);
    EXPECT_EQ(YContentData::kImageStdIcon, c.imageKind);
    EXPECT_EQ(12, c.imageValue.index);
    EXPECT_EQ("label", S(c.text));

    c.SetTextCallback(CallbackText);
    EXPECT_EQ("no holder", S(c.GetText(nullptr)));
    // A plain text replaces the callback.
    c.SetText("again");
    EXPECT_EQ(nullptr, c.textCallback);
    EXPECT_EQ("again", S(c.GetText(nullptr)));

    YAlphaMask mask(4, 4);
    // From here on each image setter replaces the picture before it. imageKind tells which member
    // of imageValue counts, so the two have to change together.
    c.SetAlphaMask(&mask, 6);
    EXPECT_EQ(YContentData::kImageMask, c.imageKind);
    EXPECT_EQ(&mask, c.imageValue.mask);
    EXPECT_EQ(6, c.tintColor);
    c.SetStdBitmap(2);
    EXPECT_EQ(YContentData::kImageStdBitmap, c.imageKind);
    EXPECT_EQ(2, c.imageValue.index);
    c.SetBitmapCallback(CallbackBitmap);
    EXPECT_EQ(YContentData::kImageCallback, c.imageKind);
    // A local bitmap, which SetBitmap just borrows. SetOwnedBitmap is the setter that takes a
    // bitmap over.
    YBitmap b;
    c.SetBitmap(&b);
    EXPECT_EQ(YContentData::kImageBitmap, c.imageKind);
    EXPECT_EQ(&b, c.imageValue.bitmap);
    // Four more pictures have not added flags: a picture has one bit whatever its kind.
    EXPECT_EQ(YContentData::kText | YContentData::kImage, c.flags);

    c.SetBorders(3, -2);
    // SetBorders sets this bit; LoadFromXml fills the same two border fields without it.
    EXPECT_TRUE(c.flags & YContentData::kExplicitBorders);
    EXPECT_EQ(3, c.borderX);
    EXPECT_EQ(-2, c.borderY);
}

TEST(ContentData, ClearResetsAllButColourBordersAndAlignment) {
    YContentData c;
    // Each field that ExpectPlainContent looks at is moved off its default first, or a Clear that
    // skipped one would go unnoticed.
    c.SetText("x");
    c.SetStdIcon(4);
    c.SetBorders(5, 6);
    c.explicitColor = YColor{1, 2, 3, 4};
    c.alignment = 10;
    c.textFlags = 0x19;
    c.textAlpha = 7;
    c.textColor = -1;
    c.font = 3;
    c.imageFlags = 0x21;
    c.imageAlpha = 9;
    c.arrangement = 3;
    c.spaceBetweenTextAndBitmap = 11;
    c.Clear();
    ExpectPlainContent(c);
    // Two digits for each component, in the order they were given.
    EXPECT_EQ("01020304", S(YColor::ToText(c.explicitColor)));
    EXPECT_EQ(5, c.borderX);
    EXPECT_EQ(6, c.borderY);
    EXPECT_EQ(10, c.alignment);
}

TEST(ContentData, MarkupTextTakesSingleLineFromTheTextFlags) {
    YContentData wrapping;
    wrapping.SetText("old");
    // Markup replaces the earlier text, so its bit is the only one left.
    wrapping.SetMarkupText("<b>bold</b> plain");
    EXPECT_EQ(YContentData::kMarkup, wrapping.flags);
    ASSERT_NE(nullptr, wrapping.document);
    EXPECT_FALSE(wrapping.document->singleLine);
    EXPECT_EQ(0, wrapping.text.Length());

    YContentData single;
    // SetMarkupText has to read the text flags before it clears the content, as clearing puts them
    // back to 8. Here 0x19 gives a single line document, while the 8 above gave a wrapping one.
    single.textFlags = 0x19;
    single.SetMarkupText("one line");
    ASSERT_NE(nullptr, single.document);
    EXPECT_TRUE(single.document->singleLine);
    EXPECT_TRUE(single.document->CanWrap() == false);
    // Clear has put the text flags back to their default.
    EXPECT_EQ(8, single.textFlags);
}

TEST(ContentData, MarkupThatDoesNotParseLeavesTheContent) {
    YContentData c;
    c.SetText("kept");
    c.SetStdIcon(3);
    // The markup has to be parsed before the old content is cleared, so that an error leaves text,
    // picture and flags as they were.
    EXPECT_THROW(c.SetMarkupText("<b unclosed=\"x"), YException);
    EXPECT_EQ(YContentData::kText | YContentData::kImage, c.flags);
    EXPECT_EQ("kept", S(c.text));
    EXPECT_EQ(nullptr, c.document);
}

TEST(ContentData, MarkupDocumentIsOwned) {
    YContentData c;
    // The content takes the document over, so the test has no delete for it.
    YSTML* doc = new YSTML;
    doc->ParseText("a");
    c.SetMarkup(doc);
    EXPECT_EQ(YContentData::kMarkup, c.flags);
    EXPECT_EQ(doc, c.document);
    // Giving the same document again keeps it alive (the sanitizer sees a
    // use after free otherwise).
    c.SetMarkup(doc);
    EXPECT_EQ(doc, c.document);
    EXPECT_EQ(1, doc->items.count);
    // A text given after the markup adds its bit and keeps the document. The other way round the
    // text is dropped, as with "old" in the test of the text flags.
    c.SetText("t");
    EXPECT_EQ(YContentData::kMarkup | YContentData::kText, c.flags);
    c.Clear();
    EXPECT_EQ(nullptr, c.document);
}

TEST(ContentData, OwnerDrawObjectsAndCallbacks) {
    Tracked::alive = 0;
    {
        YContentData c;
        c.SetText("gone");
        // Owner drawing clears the content first, so the text goes and its bit with it.
        c.SetObject(new Tracked(1), true);
        EXPECT_EQ(YContentData::kOwnerDraw | YContentData::kObjectOwned, c.flags);
        EXPECT_EQ(0, c.text.Length());
        EXPECT_EQ(1, Tracked::alive);
        // The object shown already survives being set again.
        c.SetObject(c.object, true);
        EXPECT_EQ(1, Tracked::alive);

        Tracked borrowed(2);
        // The borrowed object had raised the count to 2; setting it deletes the owned one.
        c.SetObject(&borrowed, false);
        EXPECT_EQ(1, Tracked::alive);  // the owned one is deleted, the borrowed one lives
        EXPECT_EQ(YContentData::kOwnerDraw, c.flags);

        // Object 3 makes two alive; the callback takes its place and deletes it, which leaves the
        // borrowed one. Object and callback exclude each other, so setting object 4 below drops
        // the callback in turn.
        c.SetObject(new Tracked(3), true);
        c.SetDrawCallback(NoDraw);
        EXPECT_EQ(1, Tracked::alive);
        EXPECT_EQ(nullptr, c.object);
        EXPECT_EQ(NoDraw, c.drawCallback);
        EXPECT_EQ(YContentData::kOwnerDraw, c.flags);

        c.SetObject(new Tracked(4), true);
        EXPECT_EQ(nullptr, c.drawCallback);
        EXPECT_EQ(2, Tracked::alive);
        // Locals die in reverse order, so borrowed goes before c. The content then still holds a
        // pointer that it does not own and must not delete.
        c.SetObject(&borrowed, false);
        EXPECT_EQ(1, Tracked::alive);
    }
    EXPECT_EQ(0, Tracked::alive);
}

TEST(ContentData, DescribeKindNamesWhatIsShown) {
    YContentData none;
    // The kinds have ranks, checked pair by pair below: text comes before a picture, a text
    // callback before plain text, and markup and owner drawing before text.
    EXPECT_EQ("Unknown YContent value", S(none.DescribeKind(nullptr)));
    YContentData text;
    text.SetText("Hello");
    text.SetStdIcon(1);
    EXPECT_EQ("Hello", S(text.DescribeKind(nullptr)));
    text.SetTextCallback(CallbackText);
    EXPECT_EQ("Text by callback", S(text.DescribeKind(nullptr)));
    YContentData image;
    image.SetStdBitmap(0);
    EXPECT_EQ("Image", S(image.DescribeKind(nullptr)));
    YContentData markup;
    markup.SetMarkupText("x");
    markup.SetText("y");
    EXPECT_EQ("STML", S(markup.DescribeKind(nullptr)));
    YContentData drawn;
    drawn.SetDrawCallback(NoDraw);
    drawn.SetText("z");
    EXPECT_EQ("Owner-draw", S(drawn.DescribeKind(nullptr)));
}

TEST(ContentData, ResolvesImagesThroughTheDrawer) {
    PictureDrawer drawer;
    YBitmap own;
    own.Resize(9, 4);
    YAlphaMask mask(6, 3);
    YBitmap empty;
    YContentData c;
    // The bitmap callback does not look at its holder, so null will do.
    YSharedContent* holder = nullptr;

    c.SetBitmap(&own);
    YContentImage image = c.GetImage(holder, drawer);
    EXPECT_EQ(&own, image.bitmap);
    EXPECT_EQ(9, image.width);
    EXPECT_EQ(4, image.height);

    c.SetAlphaMask(&mask, 2);
    image = c.GetImage(holder, drawer);
    // A result carries the mask in place of a bitmap, and its size comes from the one that is set.
    EXPECT_EQ(&mask, image.mask);
    EXPECT_EQ(nullptr, image.bitmap);
    EXPECT_EQ(6, image.width);

    c.SetStdIcon(3);
    // Standard pictures are stored as numbers and looked up in the drawer passed to the call, so
    // the picture depends on that drawer.
    EXPECT_EQ(&drawer.icon, c.GetImage(holder, drawer).bitmap);
    c.SetStdBitmap(1);
    EXPECT_EQ(30, c.GetImage(holder, drawer).width);

    gCallbackBitmap = &own;
    c.SetBitmapCallback(CallbackBitmap);
    EXPECT_EQ(&own, c.GetImage(holder, drawer).bitmap);

    // Pictures that resolve to nothing, or to an empty bitmap, are no image.
    gCallbackBitmap = nullptr;
    // The content has not been changed since the last call. GetImage asks the callback anew and
    // now gets null.
    EXPECT_FALSE(c.GetImage(holder, drawer).IsSet());
    c.SetStdIcon(8);
    EXPECT_FALSE(c.GetImage(holder, drawer).IsSet());
    // This bitmap was never given a size. It must count as no image, just like the null pointer
    // below.
    c.SetBitmap(&empty);
    EXPECT_FALSE(c.GetImage(holder, drawer).IsSet());
    c.SetBitmap(nullptr);
    EXPECT_FALSE(c.GetImage(holder, drawer).IsSet());
    EXPECT_EQ(0, c.GetImage(holder, drawer).width);
}

TEST(ContentData, CopyClonesOwnedPartsAndSharesBorrowedOnes) {
    Tracked::alive = 0;
    YContentData original;
    original.SetMarkupText("<b>doc</b>");
    original.explicitColor = YColor{9, 8, 7, 6};
    original.alignment = 9;
    original.SetBorders(2, 3);
    {
        YContentData copy(original);
        EXPECT_EQ(original.flags, copy.flags);
        ASSERT_NE(nullptr, copy.document);
        // The copy has a document of its own with as many items, so each side can delete its own.
        EXPECT_NE(original.document, copy.document);
        EXPECT_EQ(original.document->items.count, copy.document->items.count);
        EXPECT_EQ("09080706", S(YColor::ToText(copy.explicitColor)));
        EXPECT_EQ(9, copy.alignment);
        EXPECT_EQ(2, copy.borderX);
        EXPECT_EQ(3, copy.borderY);
    }
    // The copy has gone and taken its document along; the original's must still be there.
    ASSERT_NE(nullptr, original.document);
    EXPECT_EQ(1, original.document->items.count);

    original.SetObject(new Tracked(5), true);
    {
        YContentData copy(original);
        ASSERT_NE(nullptr, copy.object);
        EXPECT_NE(original.object, copy.object);
        // 5 + 100 proves that the copy's object came from Clone. Together with the original's it
        // makes the count of 2.
        EXPECT_EQ(105, static_cast<Tracked*>(copy.object)->tag);
        EXPECT_EQ(2, Tracked::alive);
        EXPECT_TRUE(copy.flags & YContentData::kObjectOwned);
    }
    EXPECT_EQ(1, Tracked::alive);

    Tracked borrowed(6);
    // Deletes object 5, so the count of 1 below is the borrowed object alone. The copy takes over
    // the same pointer and must not delete it when it goes.
    original.SetObject(&borrowed, false);
    {
        YContentData copy(original);
        EXPECT_EQ(&borrowed, copy.object);
    }
    EXPECT_EQ(1, Tracked::alive);

    YContentData text;
    text.SetText(Text("shared body"));
    YContentData textCopy(text);
    // The same address on both sides: copying a content shares the characters and does not
    // duplicate them.
    EXPECT_EQ(text.text.OwnedChars(), textCopy.text.OwnedChars());
}

TEST(ContentData, OwnedAttachmentLivesUntilTheLastCopyGoes) {
    TrackedAttachment::alive = 0;
    auto* first = new YContentData;
    TrackedAttachment* a = new TrackedAttachment;
    first->SetAttachment(a, true);
    EXPECT_EQ(2, first->attachmentKind);
    // The copy becomes an owner of the same attachment, so deleting the first content leaves it
    // alive and deleting the second ends it.
    auto* second = new YContentData(*first);
    EXPECT_EQ(2, second->attachmentKind);
    EXPECT_EQ(a, second->attachment);
    delete first;
    EXPECT_EQ(1, TrackedAttachment::alive);
    delete second;
    EXPECT_EQ(0, TrackedAttachment::alive);

    // Replacing and clearing release it.
    YContentData c;
    c.SetAttachment(new TrackedAttachment, true);
    c.SetAttachment(new TrackedAttachment, true);
    // Setting the second attachment has released the first.
    EXPECT_EQ(1, TrackedAttachment::alive);
    TrackedAttachment borrowed;
    // The borrowed attachment had made two; setting it releases the owned one, so the count is 1
    // again.
    c.SetAttachment(&borrowed, false);
    EXPECT_EQ(1, TrackedAttachment::alive);
    EXPECT_EQ(1, c.attachmentKind);
    c.SetAttachment(new TrackedAttachment, true);
    // Deletes the owned attachment; the one still counted is the borrowed one.
    c.Clear();
    EXPECT_EQ(1, TrackedAttachment::alive);
    EXPECT_EQ(nullptr, c.attachment);
    EXPECT_EQ(1, c.attachmentKind);
}

TEST(ContentData, OwnedAttachmentSetByHandIsDeletedOnce) {
    TrackedAttachment::alive = 0;
    {
        YContentData original;
        // Writing the fields directly goes round SetAttachment, so there is no shared ownership to
        // hand on. The copy gets kind 1 and just borrows, and the original alone deletes the
        // attachment. If both kept kind 2, it would be deleted twice.
        original.attachment = new TrackedAttachment;
        original.attachmentKind = 2;
        YContentData copy(original);
        EXPECT_EQ(1, copy.attachmentKind);
        EXPECT_EQ(original.attachment, copy.attachment);
    }
    EXPECT_EQ(0, TrackedAttachment::alive);
}

TEST(SharedContent, CountsOwnersAndFreesWithTheLast) {
    Tracked::alive = 0;
    YSharedContent* slot = nullptr;
    YSharedContent::Create(slot);
    ASSERT_NE(nullptr, slot);
    // Create leaves a count of 1, which belongs to the slot itself.
    EXPECT_EQ(1, slot->count.load());
    EXPECT_EQ(5, slot->data.alignment);
    slot->data.SetObject(new Tracked(1), true);
    // Stands for a second owner. The count goes to 2, then with each Release to 1 and 0, and the
    // content dies at the last step.
    slot->AddRef();
    YSharedContent* kept = slot;
    YSharedContent::Release(slot);
    EXPECT_EQ(kept, slot);  // the slot keeps its value
    EXPECT_EQ(1, slot->count.load());
    EXPECT_EQ(1, Tracked::alive);
    // Release does not set the slot to null, so after the last reference has gone the pointer must
    // not be used again.
    YSharedContent::Release(slot);
    EXPECT_EQ(0, Tracked::alive);

    YSharedContent* empty = nullptr;
    YSharedContent::Release(empty);  // nothing held, nothing done
    EXPECT_EQ(nullptr, empty);
}

TEST(SharedContent, ResetDoesNotReleaseWhatTheSlotHeld) {
    YSharedContent* slot = nullptr;
    YSharedContent::Create(slot);
    slot->AddRef();
    YSharedContent* other = slot;
    // Overwrites the slot with a new holder and leaves the old one's count at 2. Its references
    // would be lost if other did not keep the address.
    YSharedContent::Reset(slot);
    EXPECT_NE(other, slot);
    EXPECT_EQ(1, slot->count.load());
    EXPECT_EQ(2, other->count.load());
    // One reference is held on the new holder and two on the old, and each needs its own Release.
    YSharedContent::Release(slot);
    YSharedContent::Release(other);
    YSharedContent::Release(other);
}

TEST(SharedContent, MakeUniqueCopiesOnlyWhenShared) {
    YSharedContent* mine = nullptr;
    YSharedContent::Create(mine);
    mine->data.SetText("one");
    YSharedContent* before = mine;
    // With a count of 1 there is no other owner to protect, so the slot keeps its holder.
    YSharedContent::MakeUnique(mine);
    EXPECT_EQ(before, mine);
    EXPECT_EQ(1, mine->count.load());

    mine->AddRef();
    YSharedContent* theirs = mine;
    // With a count of 2 the slot gets a copy that counts 1 and gives up its reference to the old
    // holder, which falls to 1. A text set afterwards shows in this slot alone.
    YSharedContent::MakeUnique(mine);
    ASSERT_NE(theirs, mine);
    EXPECT_EQ(1, mine->count.load());
    EXPECT_EQ(1, theirs->count.load());
    mine->data.SetText("two");
    EXPECT_EQ("one", S(theirs->data.text));
    EXPECT_EQ("two", S(mine->data.text));
    YSharedContent::Release(mine);
    YSharedContent::Release(theirs);
}

TEST(SharedContent, SettingTheTextKeepsTheCallbackAndChangesOnlyAContentOfItsOwn) {
    YSharedContent* mine = nullptr;
    // An empty slot gets a new holder from Writable.
    YContentData& data = YSharedContent::Writable(mine);
    data.SetTextCallback(CallbackText);
    YBitmap picture;
    data.SetBitmap(&picture);
    // Taken once callback and picture are in place, so the comparison below allows for the text
    // bit and nothing else.
    const uint16 before = data.flags;

    // The content's own SetText drops the callback; this one on the holder keeps it. It returns
    // the holder that is in the slot afterwards.
    EXPECT_EQ(mine, YSharedContent::SetText(mine, YString("first")));
    EXPECT_EQ(CallbackText, mine->data.textCallback);
    EXPECT_EQ("first", S(mine->data.text));
    EXPECT_EQ(before | YContentData::kText, mine->data.flags);
    EXPECT_EQ(&picture, mine->data.imageValue.bitmap);

    // A holder that others share is not changed under them.
    mine->AddRef();
    YSharedContent* theirs = mine;
    // The count is 2 here, so the slot moves to a copy that takes the callback along. From now on
    // data refers to the content of the old holder, not of mine.
    YSharedContent* result = YSharedContent::SetText(mine, YString("second"));
    ASSERT_NE(theirs, mine);
    EXPECT_EQ(mine, result);
    EXPECT_EQ("first", S(theirs->data.text));
    EXPECT_EQ("second", S(mine->data.text));
    EXPECT_EQ(CallbackText, mine->data.textCallback);
    EXPECT_EQ(1, theirs->count.load());
    YSharedContent::Release(theirs);
    YSharedContent::Release(mine);

    // An empty slot gets a holder of its own.
    YSharedContent* none = nullptr;
    ASSERT_NE(nullptr, YSharedContent::SetText(none, YString("new")));
    EXPECT_EQ("new", S(none->data.text));
    EXPECT_EQ(YContentData::kText, none->data.flags & YContentData::kText);
    EXPECT_EQ(nullptr, none->data.textCallback);
    YSharedContent::Release(none);
}

TEST(SharedContent, AnOwnedBitmapLivesWithTheLastCopyAndIsReleasedWhenReplaced) {
    YSharedContent* slot = nullptr;
    YContentData& data = YSharedContent::Writable(slot);
    ASSERT_NE(slot, nullptr);
    YBitmap* first = new YBitmap(2, 2);
    // The content takes the bitmap over, so the test has no delete for it.
    data.SetOwnedBitmap(first);
    slot->AddRef();
    YSharedContent* theirs = slot;
    // A shared holder is copied; both copies show the one bitmap.
    YContentData& mine = YSharedContent::Writable(slot);
    ASSERT_NE(theirs, slot);
    EXPECT_EQ(mine.imageValue.bitmap, first);
    // Frees the first holder, and data is no longer valid after it. The copy behind mine must keep
    // the bitmap alive.
    YSharedContent::Release(theirs);
    EXPECT_EQ(mine.imageValue.bitmap->width, 2);
    // The leak checker sees the first bitmap go with its replacement.
    mine.SetOwnedBitmap(new YBitmap(3, 3));
    // The slot is the sole owner again, so Writable gives back the same content without a copy.
    EXPECT_EQ(YSharedContent::Writable(slot).imageValue.bitmap->width, 3);
    YSharedContent::Release(slot);
}

TEST(SharedContent, CountsStayExactAcrossThreads) {
    YSharedContent* slot = nullptr;
    YSharedContent::Create(slot);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([slot] {
            // The slot's own reference is held during the whole run, so no thread brings the count
            // to 0. After 4 x 20000 = 80000 pairs the count must be back at 1; a lost update would
            // leave another number.
            for (int i = 0; i < 20000; ++i) {
                slot->AddRef();
                YSharedContent* mine = slot;
                YSharedContent::Release(mine);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(1, slot->count.load());
    YSharedContent::Release(slot);
}

// --- XML ---------------------------------------------------------------------

struct XmlCase {
    // Labels the case in a failure message. The image kind and index are compared just when the
    // image bit is set, so rows without a picture carry 0 there.
    const char* name;
    std::vector<std::pair<const char*, const char*>> attributes;
    uint16 flags;
    int32 imageKind;
    int32 imageIndex;
    const char* text;
};

TEST(ContentDataXml, ReadsTheContentKeys) {
    // The rows fix the rank of the keys: stml suppresses text and icon, and icon comes before
    // bitmap. A name that is not known still gives a picture, with number 0.
    const XmlCase cases[] = {
        {"stml wins", {{"stml", "<b>x</b>"}, {"text", "t"}, {"icon", "add"}}, YContentData::kMarkup, 0, 0, ""},
        {"text and icon", {{"text", "Label"}, {"icon", "ZoomIn"}}, YContentData::kText | YContentData::kImage, 2,
         41, "Label"},
        {"icon before bitmap", {{"icon", "mail"}, {"bitmap", "notice"}}, YContentData::kImage, 2, 51, ""},
        {"bitmap alone", {{"bitmap", "question"}}, YContentData::kImage, 3, 3, ""},
        {"unknown icon", {{"icon", "nosuch"}}, YContentData::kImage, 2, 0, ""},
        {"unknown bitmap", {{"bitmap", "nosuch"}}, YContentData::kImage, 3, 0, ""},
        {"nothing", {}, 0, 0, 0, ""},
    };
    for (const XmlCase& c : cases) {
        YXmlItem item;
        for (const auto& a : c.attributes)
            item.SetAttribute(a.first, Text(a.second));
        // A new content for each case, since absent keys leave fields alone and values of the
        // previous case would remain.
        YContentData content;
        content.LoadFromXml(item);
        EXPECT_EQ(c.flags, content.flags) << c.name;
        if (content.flags & YContentData::kImage) {
            EXPECT_EQ(c.imageKind, content.imageKind) << c.name;
            EXPECT_EQ(c.imageIndex, content.imageValue.index) << c.name;
        }
        EXPECT_EQ(std::string(c.text), S(content.text)) << c.name;
        EXPECT_EQ((c.flags & YContentData::kMarkup) != 0, content.document != nullptr) << c.name;
    }
}

TEST(ContentDataXml, ReadsFontAlignmentAndSpacing) {
    YXmlItem item;
    item.SetAttribute("font", "Large2");
    // Two parts joined by a comma, one in capitals and one in small letters; both are accepted.
    item.SetAttribute("alignment", "RIGHT,bottom");
    item.SetAttribute("borderx", "4");
    item.SetAttribute("bordery", "-3");
    item.SetAttribute("spacebetweentextandbitmap", "12");
    YContentData c;
    c.LoadFromXml(item);
    EXPECT_EQ(5, c.font);
    EXPECT_EQ(10, c.alignment);
    EXPECT_EQ(4, c.borderX);
    EXPECT_EQ(-3, c.borderY);
    EXPECT_EQ(12, c.spaceBetweenTextAndBitmap);
    // Borders loaded alone do not switch to explicit borders.
    EXPECT_EQ(0, c.flags & YContentData::kExplicitBorders);

    YXmlItem unknownFont;
    unknownFont.SetAttribute("font", "huge");
    // The same content is loaded a second time. An unknown font name gives 0, neither the -1 of a
    // new content nor the 5 read before.
    c.LoadFromXml(unknownFont);
    EXPECT_EQ(0, c.font);
    EXPECT_EQ(10, c.alignment);  // absent keys leave fields alone
}

TEST(ContentDataXml, UnknownAlignmentThrowsAfterEarlierKeys) {
    YXmlItem item;
    item.SetAttribute("text", "read first");
    item.SetAttribute("font", "bold");
    item.SetAttribute("alignment", "middle");
    item.SetAttribute("borderx", "7");
    YContentData c;
    try {
        // Keys are applied one after the other: text and font before alignment, the borders after
        // it.
        c.LoadFromXml(item);
        FAIL() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ("Invalid YAlignment identifier to parse (middle).", S(e.Message()));
    }
    // Nothing is rolled back when the exception leaves LoadFromXml: text and font stay set,
    // alignment keeps its default of 5, and the border of 7 is never reached.
    EXPECT_EQ("read first", S(c.text));
    EXPECT_EQ(1, c.font);
    EXPECT_EQ(5, c.alignment);
    EXPECT_EQ(0, c.borderX);
}

}  // namespace
