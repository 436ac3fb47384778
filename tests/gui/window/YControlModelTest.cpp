/*
 * Checks the life of a control apart from layout and painting: its defaults, its place in the
 * tree, its notifications and requests, and above all what its destruction cleans up. Controls
 * join their parent in the constructor and share the window and lock of their root. The
 * destruction tests point many fields at a control, delete it, and look for pointers left over.
 * The logs of the test style and window system show what was released and in which order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YWindowTestKit.h"
#include "app/YSynchronizationObject.h"
#include "core/YException.h"
#include "gui/markup/YContentData.h"

using Flag = YControl::Flag;
using ykit::Name;

namespace {

class ControlModelTest : public ykit::WindowTest {};

// Records its own destruction in a shared log.
class LoggedControl : public YControl {
public:
    LoggedControl(YControl* parent, const char* id, std::vector<std::string>* log)
        : YControl(parent, YString(id)), log_(log) {}
    // This body runs before the YControl destructor, which is where children are deleted and the
    // parent link is undone. That is why parent can still be read here and why a parent's entry
    // comes ahead of its children's.
    ~LoggedControl() override {
        // The parent still lists the child while it goes.
        std::string entry = Name(this);
        if (parent != nullptr)
            entry += parent->children.count > 0 && parent->children.items[0] == this ? " first" : " not-first";
        log_->push_back(entry);
    }

private:
    std::vector<std::string>* log_;
};

class RequestHandler : public YControl {
public:
    explicit RequestHandler(int32 answerFor) : YControl(nullptr, YString("handler")), answerFor_(answerFor) {}
    // Notes the request even when it refuses it, so a test can tell a refusal from a request that
    // did not arrive.
    bool HandleChildRequest(intptr_t request) override {
        lastRequest = request;
        return request == answerFor_;
    }
    intptr_t lastRequest = -1;

private:
    int32 answerFor_;
};

class NotifyListener : public YEventTarget {
public:
    // Keeps the processor as well as the sender, since that is what tells a queued notification
    // from a direct one.
    void OnNotified(YOnNotifyParams* params) {
        senders.push_back(params->sender);
        processors.push_back(params->processor);
    }
    std::vector<YObject*> senders;
    std::vector<YEventProcessor*> processors;
};

// Four bytes in memory order as a tag.
int32 Tag(uint8 a, uint8 b, uint8 c, uint8 d) {
    // Each byte is widened to unsigned before the shift, so a high last byte cannot overflow a
    // signed integer. The first argument ends up in the lowest byte.
    return static_cast<int32>(static_cast<uint32>(a) | static_cast<uint32>(b) << 8 | static_cast<uint32>(c) << 16 |
                              static_cast<uint32>(d) << 24);
}

}  // namespace

TEST_F(ControlModelTest, FreshControlHasTheDocumentedDefaults) {
    YControl control(nullptr, YString("c"));
    // The raw bytes are compared as well as the named flags, because a flag that moved to another
    // bit would still read and write consistently under its name.
    const uint8 expected[12] = {0x00, 0x86, 0xE1, 0x85, 0xC1, 0x36, 0xD0, 0x14, 0x44, 0x05, 0x00, 0x00};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], control.flags[i]) << "flag byte " << i;
    EXPECT_EQ(4, control.controltype);
    EXPECT_EQ(15, control.captionFlags);
    EXPECT_EQ(100, control.layoutratiox);
    EXPECT_EQ(100, control.layoutratioy);
    EXPECT_EQ(0x7FFFFFFF, control.maximalSize.x);
    EXPECT_EQ(0x7FFFFFFF, control.maximalSize.y);
    EXPECT_EQ(1, control.layoutplacement);
    EXPECT_EQ(6, control.sizingGrip);
    EXPECT_FLOAT_EQ(1.0f, control.aspectFactor);
    EXPECT_TRUE(control.visibleRect.IsEmpty());
    // Edges are inclusive, so an empty rectangle has its right edge at -1; 0 would still cover one
    // column.
    EXPECT_EQ(-1, control.pendingRect.right);
    // Named flags land on the documented bits.
    EXPECT_TRUE(control.HasFlag(Flag::Visible));
    EXPECT_TRUE(control.HasFlag(Flag::Enabled));
    EXPECT_TRUE(control.HasFlag(Flag::AcceptsInput));
    EXPECT_TRUE(control.HasFlag(Flag::UseContentRendering));
    EXPECT_FALSE(control.HasFlag(Flag::DefaultButton));
    EXPECT_FALSE(control.HasFlag(Flag::WindowActive));
    EXPECT_TRUE(control.HasFlag(Flag::AutoDetectMinimalSize));
}

TEST_F(ControlModelTest, FlagsSetAndClearSingleBits) {
    YControl control(nullptr, YString("c"));
    control.SetFlag(Flag::DefaultButton, true);
    // Byte 9 starts as 0x05 and gains 0x80. Its other bits have to stay.
    EXPECT_EQ(0x85, control.flags[9]);
    control.SetFlag(Flag::Visible, false);
    EXPECT_EQ(0x84, control.flags[1]);
    // Clearing a flag that is already clear changes nothing; a toggle would bring back 0x86.
    control.SetFlag(Flag::Visible, false);
    EXPECT_EQ(0x84, control.flags[1]);
}

TEST_F(ControlModelTest, EmptyIdsAreNumberedAcrossTheProcess) {
    // Read and not assumed, because every control with an empty id made earlier in the process has
    // moved the counter on.
    int32 first = YControlIdCounter();
    YControl a(nullptr, YString());
    YControl named(nullptr, YString("a"));
    YControl b(nullptr, YString());
    EXPECT_EQ(YString::FromInt64(first, 10, 0, '0').Length(), a.id.Length());
    EXPECT_EQ(0, YString::CompareNoCase(a.id, 0, YString::FromInt64(first, 10, 0, '0'), 0, 100));
    EXPECT_EQ(0, YString::CompareNoCase(b.id, 0, YString::FromInt64(first + 1, 10, 0, '0'), 0, 100));
    EXPECT_EQ("a", Name(&named));
    // Two empty ids used up two numbers. The named control between them took none, which is why b
    // has first + 1.
    EXPECT_EQ(first + 2, YControlIdCounter());
}

TEST_F(ControlModelTest, DefaultConstructorLeavesTheControlUnlinked) {
    YControl control;
    EXPECT_EQ("IDNotDefined", Name(&control));
    EXPECT_EQ(nullptr, control.parent);
    EXPECT_EQ(nullptr, control.ownerWindow);
    // No owner is set at all here, unlike a control constructed with a null parent, which becomes
    // its own owner and so counts as a window.
    EXPECT_FALSE(control.IsWindow());
}

TEST_F(ControlModelTest, ChildrenJoinTheirParentAndShareItsWindow) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* a = new YControl(window, YString("a"));
    YControl* b = new YControl(a, YString("b"));
    EXPECT_TRUE(window->IsWindow());
    EXPECT_FALSE(a->IsWindow());
    // b gets its owner through a, so the window reaches every depth and the lock is the same one
    // throughout.
    EXPECT_EQ(window, b->ownerWindow);
    EXPECT_EQ(window->windowLock, b->GetWindowLock());
    ASSERT_EQ(1, window->children.count);
    EXPECT_EQ(a, window->children.items[0]);
    EXPECT_EQ(b, a->children.items[0]);
    delete window;
}

TEST_F(ControlModelTest, RootWithoutWindowIsItsOwnOwnerButHasNoLock) {
    YControl* root = new YControl(nullptr, YString("r"));
    new YControl(root, YString("k"));
    EXPECT_TRUE(root->IsWindow());
    // Being its own owner does not give it a lock, so callers have to expect null, and the
    // destructor has to cope without one.
    EXPECT_EQ(nullptr, root->GetWindowLock());
    delete root;  // locks nothing
}

TEST_F(ControlModelTest, ExtensionTagsStartAtTheXorOfTheirBytes) {
    YControl control(nullptr, YString("c"));
    // These bytes give 0x70 ^ 0x07 = 0x77, and the low bits of that make slot 7. In the next tag
    // the last byte cancels the first three and leaves 0x03, so slot 3. Find returns the slot
    // index, or -1 when the tag is not there.
    int32 tag77 = Tag(0x70, 0x07, 0x00, 0x00);
    int32 tag03 = Tag('A', 'B', 'C', 'A' ^ 'B' ^ 'C' ^ 0x03);
    control.extensions.Add(tag77, 1, 42);
    control.extensions.Add(tag03, 1, 43);
    EXPECT_EQ(7, control.extensions.Find(tag77));
    EXPECT_EQ(3, control.extensions.Find(tag03));
    EXPECT_EQ(-1, control.extensions.Find(Tag('N', 'O', 'P', 'E')));
}

TEST_F(ControlModelTest, FireOnNotifyQueuesOnlyWhenSomebodyListens) {
    YControl control(nullptr, YString("c"));
    control.FireOnNotify();
    // With no handler attached there is nobody to tell, so no event is put in the queue.
    EXPECT_EQ(0, windows->QueuedCount());

    NotifyListener listener;
    control.OnNotify.AddHandler(&listener, &NotifyListener::OnNotified);
    control.FireOnNotify();
    EXPECT_EQ(1, windows->QueuedCount());
    // Firing only queues the event. The handler runs in ProcessEvents, which passes the windows
    // object as the processor.
    EXPECT_TRUE(listener.senders.empty());
    windows->ProcessEvents();
    ASSERT_EQ(1u, listener.senders.size());
    EXPECT_EQ(&control, listener.senders[0]);
    EXPECT_EQ(windows, listener.processors[0]);
}

TEST_F(ControlModelTest, CallNotifyHandlersRunsThemAtOnce) {
    YControl control(nullptr, YString("c"));
    NotifyListener listener;
    control.OnNotify.AddHandler(&listener, &NotifyListener::OnNotified);
    control.CallNotifyHandlers();
    EXPECT_EQ(0, windows->QueuedCount());
    ASSERT_EQ(1u, listener.senders.size());
    // A direct call goes through no queue, so the handler gets a null processor and has to be able
    // to deal with that.
    EXPECT_EQ(nullptr, listener.processors[0]);
}

TEST_F(ControlModelTest, ChildRequestsTravelToTheRoot) {
    YControl lone(nullptr, YString("lone"));
    // The base method passes the request to the parent and answers false where there is none.
    EXPECT_FALSE(lone.HandleChildRequest(5));

    RequestHandler* root = new RequestHandler(7);
    YControl* middle = new YControl(root, YString("m"));
    YControl* leaf = new YControl(middle, YString("l"));
    // leaf and middle do not override the method, so the request climbs two levels and the root's
    // answer comes back unchanged.
    EXPECT_TRUE(leaf->HandleChildRequest(7));
    EXPECT_FALSE(leaf->HandleChildRequest(8));
    EXPECT_EQ(8, root->lastRequest);
    delete root;
}

TEST_F(ControlModelTest, DestructionDeletesChildrenFirstToLastBeforeUnlinking) {
    std::vector<std::string> log;
    LoggedControl* parent = new LoggedControl(nullptr, "p", &log);
    new LoggedControl(parent, "a", &log);
    LoggedControl* b = new LoggedControl(parent, "b", &log);
    // Sits below b so that the log shows depth-first order: b1 goes before its uncle c.
    new LoggedControl(b, "b1", &log);
    new LoggedControl(parent, "c", &log);
    delete parent;
    // Each entry is made as a control's destruction begins, so a parent
    // comes before its children; every child is the first one left.
    std::vector<std::string> expected = {"p", "a first", "b first", "b1 first", "c first"};
    EXPECT_EQ(expected, log);
}

TEST_F(ControlModelTest, DeletingAChildUnlinksItFromItsParent) {
    YControl* window = MakeWindow("w", 10, 10);
    YControl* a = new YControl(window, YString("a"));
    YControl* b = new YControl(window, YString("b"));
    // Makes a known to the parent in a second place, which has to be cleared together with the
    // child list.
    window->SetClientControl(a);
    delete a;
    ASSERT_EQ(1, window->children.count);
    EXPECT_EQ(b, window->children.items[0]);
    EXPECT_EQ(nullptr, window->clientControl);
    delete window;
}

TEST_F(ControlModelTest, DestroyingAWindowReleasesEverythingItHeld) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* child = new YControl(window, YString("child"));
    YControl* other = MakeWindow("other", 10, 10);
    // The link between the two windows is made by hand in both directions. Deleting the parent has
    // to cut it without deleting other, which is still needed below.
    other->parentWindow = window;
    window->childWindows.Add(other);
    YLayoutLeft* layout = new YLayoutLeft(window);
    layout->AddControl(child);

    delete window;

    EXPECT_EQ(nullptr, other->parentWindow);
    ASSERT_EQ(1, windows->windows.count);
    EXPECT_EQ(other, windows->windows.items[0]);
    // The window lets go of its own things before it deletes its children.
    std::vector<std::string> released = {"w", "child"};
    EXPECT_EQ(released, style->released);
    EXPECT_EQ(released, style->Renderer().released);
    // An interval of 0 stops a timer. It is sent for each control going away, whether or not a
    // timer was started.
    std::vector<std::string> timers = {"timer w 0", "timer child 0"};
    EXPECT_EQ(timers, system->Lines("timer"));
    // The native window goes while the lock is still held.
    std::vector<std::string> destroyed = {"destroy w locked"};
    EXPECT_EQ(destroyed, system->Lines("destroy"));
    delete other;
}

TEST_F(ControlModelTest, ChildWindowLeavesItsParentWindowList) {
    YControl* window = MakeWindow("w", 100, 100);
    YControl* other = MakeWindow("other", 10, 10);
    other->parentWindow = window;
    window->childWindows.Add(other);
    // The opposite order to the test above: here the child window goes first, and the parent must
    // not keep it in its list.
    delete other;
    EXPECT_EQ(0, window->childWindows.count);
    delete window;
}

TEST_F(ControlModelTest, NoPointerToADeletedControlIsLeftInTheTree) {
    YControl* window = MakeWindow("w", 10, 10);
    YControl* a = new YControl(window, YString("a"));
    YControl* b = new YControl(window, YString("b"));
    YControl* c = new YControl(window, YString("c"));
    // Links the three into a closed tab ring, a to b to c and back to a, with the matching
    // backward links.
    a->tabNext = b;
    b->tabNext = c;
    c->tabNext = a;
    a->tabPrevious = c;
    b->tabPrevious = a;
    c->tabPrevious = b;
    window->hoverChild = b;
    window->focusPathChild = b;
    window->capturePathChild = b;
    window->focusedControl = b;
    // The window's own entry is there to show that only the entries of the deleted control are
    // removed.
    window->messageHooks.Add(window);
    window->messageHooks.Add(b);
    delete b;
    EXPECT_EQ(nullptr, window->hoverChild);
    EXPECT_EQ(nullptr, window->focusPathChild);
    EXPECT_EQ(nullptr, window->capturePathChild);
    EXPECT_EQ(nullptr, window->focusedControl);
    ASSERT_EQ(1, window->messageHooks.count);
    EXPECT_EQ(window, window->messageHooks.items[0]);
    // The neighbours of b are joined to each other, so the ring stays closed.
    EXPECT_EQ(c, a->tabNext);
    EXPECT_EQ(a, c->tabPrevious);
    delete c;
    // A ring of one points to itself in both directions, not to null.
    EXPECT_EQ(a, a->tabNext);
    EXPECT_EQ(a, a->tabPrevious);
    delete window;
}

TEST_F(ControlModelTest, DestructionGivesBackTheCaptionContentCount) {
    YSharedContent* shared = nullptr;
    YSharedContent::Create(shared);
    // The second count is the one handed to the control below. Its destructor gives that back,
    // which leaves the test's own count of 1 to release at the end.
    shared->AddRef();
    YControl* control = new YControl(nullptr, YString("c"));
    EXPECT_EQ(nullptr, control->captionContent);
    control->captionContent = shared;
    delete control;
    EXPECT_EQ(1, shared->count.load());
    YSharedContent::Release(shared);
}

TEST_F(ControlModelTest, DestroyingAControlTellsItsPlacingLayout) {
    YControl* window = MakeWindow("w", 100, 100);
    YLayoutTop* layout = new YLayoutTop(window);
    YControl* a = new YControl(window, YString("a"));
    YControl* b = new YControl(window, YString("b"));
    layout->AddControl(a);
    layout->AddControl(b);
    // The layout holds a plain pointer to a, so it has to drop the entry before its next pass
    // would use it.
    delete a;
    ASSERT_EQ(1, layout->controls.count);
    EXPECT_EQ(b, layout->controls.items[0]);
    delete window;
}

TEST_F(ControlModelTest, DestructorHoldsTheWindowLockExclusively) {
    struct Probe : YControl {
        Probe(YControl* parent, int32* seen) : YControl(parent, YString("probe")), seen_(seen) {}
        // Runs before the probe's own base destructor could take any lock, so a count of 1 or more
        // must come from the window, which takes the lock before it deletes its children.
        ~Probe() override { *seen_ = static_cast<YERWLock*>(GetWindowLock())->OwnExclusive(); }
        int32* seen_;
    };
    YControl* window = MakeWindow("w", 10, 10);
    int32 seen = 0;
    new Probe(window, &seen);
    delete window;
    EXPECT_GE(seen, 1);
}
