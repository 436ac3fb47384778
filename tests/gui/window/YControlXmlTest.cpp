/*
 * Exercises the path from an XML element to a tree of controls: attributes land on members and
 * flags, child elements become layouts and nested controls, and the registry of creators and the
 * id index of a document are checked beside it. Most tests make a window, parse a literal into the
 * fixture's doc, call LoadFromXml and then read the members of the result. A window is deleted at
 * the end of the test that made it and takes its children with it. Tests of the registry fill one
 * of their own, so creators they add reach no other test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "gui/values/YValueNumber.h"
#include "gui/values/YValueUnits.h"
#include "gui/window/YControlXmlLoader.h"
#include "gui/window/YLayout.h"
#include "gui/window/YLayoutCorner.h"
#include "gui/window/YLayoutGrid.h"
#include "gui/window/YLayoutOccupyBorder.h"
#include "gui/window/YLayoutSwitch.h"
#include "gui/window/YPanel.h"
#include "io/YMemoryStream.h"
#include "io/YXmlAttributeCache.h"
#include "io/YXmlItem.h"

using Flag = YControl::Flag;
using Loader = YControl::YXmlLoader;
using ykit::Name;

namespace {

using ykit::Xml;

// Narrows each character to a char, so the result can be compared only where the text is plain
// ASCII, as the literals here are.
std::string Text(const YString& text) {
    std::string out;
    for (int32 i = 0; i < text.Length(); ++i)
        out += static_cast<char>(text.CharAt(i));
    return out;
}

// The names come in list order, so one comparison checks the members, their order and the absence
// of extra ones.
std::vector<std::string> Names(const YList<YControl*>& list) {
    std::vector<std::string> names;
    for (int32 i = 0; i < list.count; ++i)
        names.push_back(Name(list.items[i]));
    return names;
}

class ControlXmlTest : public ykit::WindowTest {
protected:
    // Loads the element into a new window.
    YControl* Load(const std::string& text) {
        // The caller gets the window and deletes it. Tests that expect the load to throw make the
        // window themselves, because the pointer would not get back to them from here.
        YControl* w = MakeWindow("w", 400, 300);
        doc = Xml(text);
        w->LoadFromXml(*doc);
        return w;
    }

    // Keeps the parsed tree alive after Load returns. Assigning a new document frees the one
    // before it.
    std::unique_ptr<YXmlItem> doc;
};

}  // namespace

// --- A control's own attributes ---------------------------------------------------------

TEST_F(ControlXmlTest, AttributesReachTheirMembersAndFlags) {
    YControl* w = MakeWindow("w", 400, 300);
    YControl* c = new YControl(w, YString("c"));
    // Words, signed numbers, text and switches are mixed in one element. The switches turned on
    // here are not looked at below; the next test takes them one at a time.
    doc = Xml(
        "<control id=\"Volume\" visible=\"0\" controltype=\"button\" enabled=\"0\" tabstop=\"0\" font=\"bold\""
        " posx=\"12\" posy=\"-3\" sizex=\"80\" sizey=\"20\" minclientsizex=\"7\" minclientsizey=\"8\""
        " autodetectminimalsize=\"1\" overlaycontrol=\"1\" adaptsize=\"1\" plastic=\"1\" plasticadaptsize=\"1\""
        " collapsable=\"1\" layoutratiox=\"30\" layoutratioy=\"0\" layoutborderx=\"4\" layoutbordery=\"5\""
        " layoutplacement=\"left,top\" layoutsaveratio=\"1\" caption=\"Main\" help=\"Turns it up\""
        " useparenthelp=\"1\" closeonescape=\"1\" movetoscreencenter=\"1\" autosavestate=\"1\""
        " savewindowpossize=\"1\" enablesavestate=\"0\" savesubcontrolstate=\"1\"/>");
    c->LoadFromXml(*doc);
    EXPECT_EQ("Volume", Text(c->id));
    EXPECT_FALSE(c->HasFlag(Flag::Visible));
    // The word "button" is translated to its number, 6, just as "bold" becomes font 1 below.
    EXPECT_EQ(6, c->controltype);
    EXPECT_FALSE(c->HasFlag(Flag::Enabled));
    EXPECT_FALSE(c->HasFlag(Flag::TabStop));
    EXPECT_EQ(1, c->font);
    EXPECT_EQ(12, c->posx);
    EXPECT_EQ(-3, c->posy);
    EXPECT_EQ(80, c->sizex);
    EXPECT_EQ(20, c->sizey);
    EXPECT_EQ(7, c->minclientsizex);
    EXPECT_EQ(8, c->minclientsizey);
    EXPECT_EQ(30, c->layoutratiox);
    EXPECT_EQ(0, c->layoutratioy);
    EXPECT_EQ(4, c->layoutborderx);
    EXPECT_EQ(5, c->layoutbordery);
    // Both words of the comma-separated list are combined into the one value 5.
    EXPECT_EQ(5, c->layoutplacement);
    EXPECT_EQ("Main", Text(c->captionText));
    EXPECT_EQ(2, c->captiontype) << "a caption is a normal caption";
    EXPECT_EQ("Turns it up", Text(c->helpText));
    delete w;
}

// Each attribute is loaded alone, so a failure names the one attribute that missed its flag.
TEST_F(ControlXmlTest, BooleanAttributesSetAndClearTheirFlags) {
    struct Case {
        const char* attribute;
        Flag flag;
    } cases[] = {
        {"tabstop", Flag::TabStop},
        {"autodetectminimalsize", Flag::AutoDetectMinimalSize},
        {"overlaycontrol", Flag::OverlayControl},
        {"adaptsize", Flag::AdaptSize},
        {"plastic", Flag::Plastic},
        {"plasticadaptsize", Flag::PlasticAdaptSize},
        {"collapsable", Flag::Collapsable},
        {"layoutsaveratio", Flag::LayoutSaveRatio},
        {"useparenthelp", Flag::UseParentHelp},
        {"closeonescape", Flag::CloseOnEscape},
        {"movetoscreencenter", Flag::MoveToScreenCenter},
        {"autosavestate", Flag::AutoSaveState},
        {"savewindowpossize", Flag::SaveWindowPosSize},
        {"enablesavestate", Flag::EnableSaveState},
        {"savesubcontrolstate", Flag::SaveSubControlState},
        {"visible", Flag::Visible},
        {"enabled", Flag::Enabled},
    };
    YControl* w = MakeWindow("w", 400, 300);
    YControl* c = new YControl(w, YString("c"));
    for (const Case& k : cases) {
        // Clears, sets and clears again, so the flag has to move in both directions whatever it
        // was at the start. The 7 shows that a number other than 1 also counts as true. The
        // control is shared by the cases, and each leaves its flag cleared.
        for (const char* value : {"0", "7", "0"}) {
            doc = Xml(std::string("<control ") + k.attribute + "=\"" + value + "\"/>");
            c->LoadFromXml(*doc);
            EXPECT_EQ(value[0] != '0', c->HasFlag(k.flag)) << k.attribute << "=" << value;
        }
    }
    delete w;
}

TEST_F(ControlXmlTest, AnElementWithoutAttributesOnlySetsTheHelpButton) {
    YControl* w = MakeWindow("w", 400, 300);
    YControl* c = new YControl(w, YString("c"));
    // One bit is set beforehand, so the expected 1 | 8 = 9 shows that the load adds the help
    // button and does not overwrite the byte.
    c->captionFlags = 1;
    uint8 before[YControl::kFlagBytes];
    // The whole array is copied, because checking single flags would miss one that an absent
    // attribute had reset to a default.
    std::copy(c->flags, c->flags + YControl::kFlagBytes, before);
    doc = Xml("<control/>");
    c->LoadFromXml(*doc);
    EXPECT_EQ(1 | 8, c->captionFlags);
    EXPECT_TRUE(std::equal(before, before + YControl::kFlagBytes, c->flags));
    EXPECT_EQ("c", Text(c->id));
    EXPECT_EQ(0, c->captiontype);
    delete w;
}

// A zero neither removes bit 8 nor lets it be added: 9 stays 9, and 1 stays 1, where an element
// without the attribute would have made it 9.
TEST_F(ControlXmlTest, ShowHelpZeroLeavesTheCaptionFlagsAsTheyAre) {
    struct Case {
        uint8 before;
        uint8 after;
    } cases[] = {{8 | 1, 8 | 1}, {1, 1}};
    for (const Case& k : cases) {
        YControl* w = MakeWindow("w", 400, 300);
        w->captionFlags = k.before;
        doc = Xml("<control showhelp=\"0\"/>");
        w->LoadFromXml(*doc);
        EXPECT_EQ(k.after, w->captionFlags);
        delete w;
    }
}

// The caption alone gives type 2, as the attribute test shows; the captiontype that follows it in
// the element has the last word and makes it 3.
TEST_F(ControlXmlTest, CaptionTypeAfterTheCaptionOverridesNormal) {
    YControl* w = Load("<window caption=\"Main\" captiontype=\"large\"/>");
    EXPECT_EQ(3, w->captiontype);
    delete w;
}

TEST_F(ControlXmlTest, UnknownWordsGiveZeroExceptForThePlacementWhichThrows) {
    YControl* w = MakeWindow("w", 400, 300);
    // Nonzero values to begin with, so a 0 afterwards can only come from the load.
    w->controltype = 5;
    w->font = 3;
    w->captiontype = 2;
    // The empty font is treated like an unknown word: 3 becomes 0 and nothing is thrown.
    doc = Xml("<control controltype=\"nonsense\" font=\"\" captiontype=\"huge\"/>");
    w->LoadFromXml(*doc);
    EXPECT_EQ(0, w->controltype);
    EXPECT_EQ(0, w->font);
    EXPECT_EQ(0, w->captiontype);
    // The bad word stands between two good attributes, which shows how far the load gets. A failed
    // load is not rolled back, so the control is left partly changed.
    doc = Xml("<control posx=\"9\" layoutplacement=\"sideways\" caption=\"After\"/>");
    EXPECT_THROW(w->LoadFromXml(*doc), YException);
    EXPECT_EQ(9, w->posx) << "what came before stays applied";
    EXPECT_EQ(0, w->captionText.Length()) << "what comes after is not read";
    delete w;
}

TEST_F(ControlXmlTest, ClientLayoutReplacesTheParentsClientControlAndIsIgnoredAtTheRoot) {
    YControl* w = MakeWindow("w", 400, 300);
    YControl* first = new YControl(w, YString("first"));
    w->SetClientControl(first);
    YControl* second = new YControl(w, YString("second"));
    // One element is loaded into two controls. In second it acts on the parent, w, and displaces
    // first.
    doc = Xml("<control clientlayout=\"1\"/>");
    second->LoadFromXml(*doc);
    EXPECT_EQ(second, w->clientControl);
    // The window has no parent whose client could change, and it does not become its own client,
    // so second stays.
    w->LoadFromXml(*doc);
    EXPECT_EQ(second, w->clientControl);
    delete w;
}

// --- The loader -----------------------------------------------------------------------------

TEST_F(ControlXmlTest, TheDescribedWindowLoadsIntoStripGridAndClient) {
    // Two of the three child elements make layouts. The panel makes none and becomes the client
    // control through its attribute.
    YControl* w = Load(
        "<window>"
        "<top><control id=\"ok\" space=\"4\"/><container id=\"info\"/></top>"
        "<grid columns=\"2\"><control id=\"a\"/><control id=\"b\"/><control id=\"c\"/><control id=\"d\"/></grid>"
        "<panel id=\"list\" clientlayout=\"1\"/>"
        "</window>");
    ASSERT_EQ(2, w->layouts.count);
    YLayout* top = w->layouts.items[0];
    auto* grid = dynamic_cast<YLayoutGrid*>(w->layouts.items[1]);
    ASSERT_NE(nullptr, dynamic_cast<YLayoutTop*>(top));
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ((std::vector<std::string>{"ok", "info"}), Names(top->controls));
    // The space attribute written on the control ends up as its layoutParameter, for the strip to
    // use.
    EXPECT_EQ(4, top->controls.items[0]->layoutParameter);
    EXPECT_EQ(2, grid->columns);
    // GetCell takes the column first, then the row. Cells fill row by row: with two columns, a and
    // b take the first row and c wraps to column 0 of row 1.
    EXPECT_EQ("a", Name(grid->GetCell(0, 0)));
    EXPECT_EQ("b", Name(grid->GetCell(1, 0)));
    EXPECT_EQ("c", Name(grid->GetCell(0, 1)));
    EXPECT_EQ("d", Name(grid->GetCell(1, 1)));
    EXPECT_EQ("list", Name(w->clientControl));
    // Layout elements do not become parents. All seven controls are direct children of the window,
    // in document order, and the indexes 1 and 6 used below depend on that.
    EXPECT_EQ((std::vector<std::string>{"ok", "info", "a", "b", "c", "d", "list"}), Names(w->children));
    EXPECT_NE(nullptr, dynamic_cast<YContainer*>(w->children.items[1]));
    auto* list = dynamic_cast<YPanel*>(w->children.items[6]);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, list->controltype) << "a panel element makes a framed panel";
    delete w;
}

TEST_F(ControlXmlTest, ElementNamesMatchWithoutRegardToCase) {
    // The attribute is spelled with a capital too. Three columns differ from the single one a grid
    // has by default, so Columns must have been read.
    YControl* w = Load("<window><GRID Columns=\"3\"><Control id=\"x\"/></GRID></window>");
    ASSERT_EQ(1, w->layouts.count);
    auto* grid = dynamic_cast<YLayoutGrid*>(w->layouts.items[0]);
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(3, grid->columns);
    EXPECT_EQ("x", Name(grid->GetCell(0, 0)));
    delete w;
}

TEST_F(ControlXmlTest, UnknownElementsAreSkippedWithTheirSubtree) {
    // Two cases in one document: a control below an unknown element is not made while the sibling
    // after it is, and a layout below an unknown element does not add to the count.
    YControl* w = Load(
        "<window><top><value type=\"int\"><control id=\"hidden\"/></value><control id=\"seen\"/></top>"
        "<nonsense><top/></nonsense></window>");
    EXPECT_EQ((std::vector<std::string>{"seen"}), Names(w->children));
    EXPECT_EQ(1, w->layouts.count);
    delete w;
}

// Being the client and standing in a strip exclude each other. The strip holds c alone, though b
// was written inside it first.
TEST_F(ControlXmlTest, AControlInsideAStripThatMakesItselfTheClientStaysOutOfTheStrip) {
    YControl* w = Load("<window><top><control id=\"b\" clientlayout=\"1\"/><control id=\"c\"/></top></window>");
    EXPECT_EQ("b", Name(w->clientControl));
    EXPECT_EQ((std::vector<std::string>{"c"}), Names(w->layouts.items[0]->controls));
    delete w;
}

// A control goes to the layout added to the parent last, not to the element written around it.
// Once left exists, t2 lands there although left has already closed. A document that wants t2 in
// the top strip has to write it before left.
TEST_F(ControlXmlTest, ANestedLayoutTakesTheControlsThatFollowIt) {
    YControl* w = Load(
        "<window><top><control id=\"t1\"/><left><control id=\"l1\"/></left><control id=\"t2\"/></top></window>");
    ASSERT_EQ(2, w->layouts.count);
    EXPECT_EQ((std::vector<std::string>{"t1"}), Names(w->layouts.items[0]->controls));
    EXPECT_EQ((std::vector<std::string>{"l1", "t2"}), Names(w->layouts.items[1]->controls));
    delete w;
}

// The top strip places outer and does not reach into it. As outer has no layout of its own, inner
// is made as its child with a null placingLayout.
TEST_F(ControlXmlTest, AControlDirectlyInsideAControlIsAChildNoLayoutHolds) {
    YControl* w = Load("<window><top><control id=\"outer\"><control id=\"inner\"/></control></top></window>");
    YControl* outer = w->FindControl(YString("outer"));
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ((std::vector<std::string>{"inner"}), Names(outer->children));
    EXPECT_EQ(0, outer->layouts.count);
    EXPECT_EQ(nullptr, outer->children.items[0]->placingLayout);
    delete w;
}

// The layout wins over values written on the control: 2 becomes 6 and 3 becomes 0. The second
// shows that a default of zero is applied and not taken for a missing one.
TEST_F(ControlXmlTest, ALayoutsDefaultBordersOverrideTheControlsOwn) {
    YControl* w = Load(
        "<window><top deflayoutborderx=\"6\" deflayoutbordery=\"0\">"
        "<control id=\"c\" layoutborderx=\"2\" layoutbordery=\"3\"/></top></window>");
    YControl* c = w->FindControl(YString("c"));
    EXPECT_EQ(6, c->layoutborderx);
    EXPECT_EQ(0, c->layoutbordery);
    delete w;
}

TEST_F(ControlXmlTest, FailuresInsideTheTreePropagateAndKeepWhatWasMade) {
    YControl* w = MakeWindow("w", 400, 300);
    // The first strip loads completely before the occupyborder layout refuses its control, so the
    // window holds both finished and refused work when the exception leaves.
    doc = Xml("<window><top><control id=\"made\"/></top><occupyborder><control id=\"refused\"/></occupyborder></window>");
    EXPECT_THROW(w->LoadFromXml(*doc), YException);
    EXPECT_NE(nullptr, w->FindControl(YString("made")));
    EXPECT_NE(nullptr, w->FindControl(YString("refused"))) << "constructed before its layout refused it";
    // The layout that refused stays as well. Nothing is undone, and deleting the window is what
    // clears up.
    EXPECT_EQ(2, w->layouts.count);
    delete w;
}

// --- The registry ---------------------------------------------------------------------------

TEST(ControlXmlLoaderTest, TheRegistryFillsOnceOnFirstUse) {
    Loader::Registry registry;
    EXPECT_FALSE(registry.registered);
    YXmlItem item;
    // Spelled with a capital while the creator is stored in lower case, so the first lookup covers
    // both filling the registry and ignoring case.
    item.SetName(YString("Horizontal"));
    Loader::Creator* found = Loader::Find(registry, item);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ("horizontal", Text(found->name));
    EXPECT_TRUE(registry.registered);
    // Ten layouts and the three controls of this layer; the value table whole.
    EXPECT_EQ(13, registry.creators.total);
    EXPECT_EQ(30, registry.values.total);
    // Calling Register again leaves the count at 13, so callers need not ask whether the registry
    // is filled.
    Loader::Register(registry);
    EXPECT_EQ(13, registry.creators.total);
    item.SetName(YString("button"));
    // The word is known as a controltype but not as an element, and Find answers null instead of
    // throwing.
    EXPECT_EQ(nullptr, Loader::Find(registry, item)) << "a widget of a library not linked here";
}

TEST(ControlXmlLoaderTest, LaterCreatorsInsertIntoTheirSortedBucket) {
    // Carries only a name. Create stays empty because this test looks creators up and never runs
    // them.
    struct Named : Loader::Creator {
        explicit Named(const char* n) : Creator(YString(n)) {}
        void Create(YControl*, YXmlItem&, bool) override {}
    };
    Loader::Registry registry;
    // Filling comes first, so the two new creators are sorted in among existing ones: 13 + 2 = 15.
    Loader::Register(registry);
    Loader::Insert(registry, new Named("Zeta"));
    Loader::Insert(registry, new Named("alpha"));
    EXPECT_EQ(15, registry.creators.total);
    // All buckets are checked, so the test need not know which one a name falls into. Buckets with
    // fewer than two entries pass without a comparison. A result strictly below zero also rules
    // out equal names side by side.
    for (const auto& bucket : registry.creators.buckets)
        for (int32 i = 1; i < bucket.count; ++i)
            EXPECT_LT(YString::CompareNoCase(bucket.items[i - 1]->name, 0, bucket.items[i]->name, 0, 0x7FFFFFFF), 0);
    YXmlItem item;
    item.SetName(YString("ZETA"));
    ASSERT_NE(nullptr, Loader::Find(registry, item));
    // The lookup ignores case, yet the stored name keeps the spelling it was inserted with.
    EXPECT_EQ("Zeta", Text(Loader::Find(registry, item)->name));
}

TEST(ControlXmlLoaderTest, ValuesComeFromTheTypeAttribute) {
    // Left empty on purpose of the check: CreateValue has to fill it on the first call.
    Loader::Registry registry;
    for (const char* type : {"int", "INT32"}) {
        auto item = Xml(std::string("<value type=\"") + type + "\" min=\"0\" max=\"10\"/>");
        // The caller owns the value that comes back. Both spellings of the type must give the same
        // number class.
        std::unique_ptr<YValue> value(Loader::CreateValue(registry, *item));
        auto* number = dynamic_cast<YValueNumber<int, int, 1>*>(value.get());
        EXPECT_NE(nullptr, number) << type;
    }
    auto volume = Xml("<value type=\"volume\"/>");
    std::unique_ptr<YValue> v(Loader::CreateValue(registry, *volume));
    EXPECT_NE(nullptr, dynamic_cast<YValueVolume*>(v.get()));
    // A type the table does not hold gives null, while a missing type attribute throws, so callers
    // have to be ready for both.
    auto unknown = Xml("<value type=\"colour\"/>");
    EXPECT_EQ(nullptr, Loader::CreateValue(registry, *unknown));
    auto untyped = Xml("<value/>");
    EXPECT_THROW(Loader::CreateValue(registry, *untyped), YException);
}

// --- The id index of a document -------------------------------------------------------------

TEST(XmlIdIndexTest, IdsDifferingInCaseShareABucketTheLaterFirst) {
    // Four elements carry an id, among them the root and the nested b; c has none and is not
    // counted.
    auto doc = Xml("<root id=\"top\"><a id=\"Main\"><b id=\"MAIN\"/></a><c/><d id=\"other\"/></root>");
    YXmlAttributeCache cache;
    cache.IndexTree(doc.get());
    EXPECT_EQ(4, cache.Count());
    EXPECT_EQ(doc.get(), cache.Document());
    const auto& bucket = cache.BucketOf(YString("main"));
    // The position counts within the bucket of that name, so it is of use only together with
    // BucketOf. The two calls spell the name differently and must still reach the same bucket.
    int32 at = cache.FindIndex(YString("mAiN"));
    // These two checks guard the reads of at and at + 1 below.
    ASSERT_GE(at, 0);
    ASSERT_LT(at + 1, bucket.count);
    EXPECT_EQ("MAIN", Text(bucket.items[at]->name)) << "indexed later, so placed first";
    EXPECT_EQ("Main", Text(bucket.items[at + 1]->name));
    // Either entry is accepted: spelling the id exactly as stored does not promise that this entry
    // is the one found.
    int32 other = cache.FindIndex(YString("Main"));
    EXPECT_TRUE(other == at || other == at + 1) << other;
    EXPECT_EQ(-1, cache.FindIndex(YString("none")));
    cache.Reset();
    EXPECT_EQ(nullptr, cache.Document());
    EXPECT_EQ(3, doc->ChildCount()) << "a document held without ownership stays";
}

TEST(XmlIdIndexTest, ResourcesAreTheResourceChildrenWithAnId) {
    // Only r1 and r2 qualify. The third child has another element name, the fourth has no id, and
    // the last resource stands outside the resources element.
    auto doc = Xml(
        "<root><resources><resource id=\"r1\"/><resourceimage id=\"r2\"/><other id=\"o\"/><resource/>"
        "</resources><resource id=\"outside\"/></root>");
    YXmlAttributeCache cache;
    cache.IndexResources(doc.get());
    EXPECT_EQ(2, cache.Count());
    EXPECT_GE(cache.FindIndex(YString("R2")), 0);
    EXPECT_EQ(-1, cache.FindIndex(YString("o")));
    EXPECT_EQ(-1, cache.FindIndex(YString("outside")));
    auto bare = Xml("<root/>");
    // Indexing again replaces the earlier entries, so the count drops from 2 to 0. The call also
    // changes the document it is given, as the next check shows.
    cache.IndexResources(bare.get());
    EXPECT_EQ(0, cache.Count());
    EXPECT_NE(nullptr, bare->FindSubItem(YString("resources"))) << "added when missing";
}

TEST_F(ControlXmlTest, ControlsForALayoutOfAParentWithoutLayoutsStayUnplaced) {
    YControl* w = MakeWindow("w", 400, 300);
    doc = Xml("<top><control id=\"c\"/></top>");
    // LoadChildren reads what is inside the element and not the element itself, so top makes no
    // strip here. The control is still made as a child of w, with no layout to take it.
    Loader::LoadChildren(w, *doc, true);
    YControl* c = w->FindControl(YString("c"));
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(nullptr, c->placingLayout);
    delete w;
}

TEST_F(ControlXmlTest, EveryLayoutElementMakesItsLayout) {
    // Each case brings its own test function, because a dynamic_cast needs the class fixed at
    // compile time. The overlay element is the one whose class goes by another word,
    // YLayoutSwitch. The grid case also checks the defaults: one column and no lines.
    struct Case {
        const char* element;
        std::function<bool(YLayout*)> is;
    } cases[] = {
        {"grid", [](YLayout* l) { auto* g = dynamic_cast<YLayoutGrid*>(l); return g && g->columns == 1 && g->lines.count == 0; }},
        {"top", [](YLayout* l) { return dynamic_cast<YLayoutTop*>(l) != nullptr; }},
        {"left", [](YLayout* l) { return dynamic_cast<YLayoutLeft*>(l) != nullptr; }},
        {"right", [](YLayout* l) { return dynamic_cast<YLayoutRight*>(l) != nullptr; }},
        {"bottom", [](YLayout* l) { return dynamic_cast<YLayoutBottom*>(l) != nullptr; }},
        {"corner", [](YLayout* l) { return dynamic_cast<YLayoutCorner*>(l) != nullptr; }},
        {"vertical", [](YLayout* l) { return dynamic_cast<YLayoutVertical*>(l) != nullptr; }},
        {"horizontal", [](YLayout* l) { return dynamic_cast<YLayoutHorizontal*>(l) != nullptr; }},
        {"overlay", [](YLayout* l) { return dynamic_cast<YLayoutSwitch*>(l) != nullptr; }},
        {"occupyborder", [](YLayout* l) { return dynamic_cast<YLayoutOccupyBorder*>(l) != nullptr; }},
    };
    for (const Case& c : cases) {
        YControl* w = Load(std::string("<window><") + c.element + " layoutspace=\"3\"/></window>");
        // Stops the test when no layout was made, before items[0] is read.
        ASSERT_EQ(1, w->layouts.count) << c.element;
        EXPECT_TRUE(c.is(w->layouts.items[0])) << c.element;
        EXPECT_EQ(3, w->layouts.items[0]->layoutSpace) << c.element << " reads its element";
        delete w;
    }
}
