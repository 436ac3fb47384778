#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/YEventProcessor.h"
#include "app/YSynchronizationObject.h"
#include "core/YSharedBuffer.h"
#include "gui/window/YWindowSystemCarbon.h"
#include "platform/YCarbon.h"
#include "platform/YCarbonNative.h"
#include "platform/YCarbonWindows.h"

// Helpers of the window-system tests, in a namespace of their own so that
// the other tests of this program may use the same names.
namespace ycarbontest {

// These tests also run in the X11 form (YLIB_WS=x11); a behaviour only the
// headless form has (the loop guard, another program's clipboard or a drag
// played without one) skips there.
#define YSKIP_UNLESS_HEADLESS(why)                                      \
    if (YCarbon::Native() != nullptr)                                   \
    GTEST_SKIP() << "headless form only: " why

// A stand-in for a top-level control: what the window system reads of a
// control and what it asks of it, recorded for the tests.
struct FakeControl {
    YAttachmentTable<16> table;
    YWindowSystem::Point position{0, 0};
    YWindowSystem::Point size{100, 80};
    YWindowSystem::Point collapsedSize{0, 0};
    bool collapsed = false;
    YString caption;
    int32 modalResult = 0;
    FakeControl* parent = nullptr;
    // Children under the pointer: the deepest control answered for any point.
    FakeControl* under = nullptr;
    FakeControl* blocker = nullptr;
    YERWLock* lock = nullptr;
    std::set<int> flags;

    std::vector<YControlMessage> messages;
    // Which message kinds count as handled.
    std::set<int32> handles;
    std::function<void(YControlMessage&)> onMessage;

    int32 timerTicks = 0;
    std::function<void()> onTimer;
    int32 activations = 0;
    int32 cursorRefreshes = 0;
    std::vector<int32> endModalCalls;
    // The answer to a close request, and how often it was asked.
    bool canClose = true;
    int32 closeQuestions = 0;
    std::vector<std::vector<YString>> droppedFiles;
    std::vector<YRect> repaintRequests;
    int32 paints = 0;
    // The colour the tree paints its whole back buffer with (R, G, B, A).
    uint8 color[4] = {10, 20, 30, 0};

    YControl* AsControl() { return reinterpret_cast<YControl*>(this); }
    static FakeControl* Of(YControl* control) { return reinterpret_cast<FakeControl*>(control); }
};

class TestWindowSystem : public YWindowSystemCarbon {
public:
    using YWindowSystemCarbon::ControlFlag;

    YEventProcessor queue;

protected:
    YEventProcessor* OwnerQueue() override { return &queue; }
    YAttachmentTable<16>& ExtensionTable(YControl* c) override { return FakeControl::Of(c)->table; }
    Point ControlPosition(YControl* c) override { return FakeControl::Of(c)->position; }
    void StoreControlPosition(YControl* c, Point p) override { FakeControl::Of(c)->position = p; }
    Point ControlSize(YControl* c) override { return FakeControl::Of(c)->size; }
    Point DisplayedSize(YControl* c) override {
        FakeControl* f = FakeControl::Of(c);
        bool collapsed = f->collapsed && (f->collapsedSize.x || f->collapsedSize.y);
        return collapsed ? f->collapsedSize : f->size;
    }
    void ResizeControl(YControl* c, Point size) override { FakeControl::Of(c)->size = size; }
    YString CaptionText(YControl* c) override { return FakeControl::Of(c)->caption; }
    int32& ModalResult(YControl* c) override { return FakeControl::Of(c)->modalResult; }
    bool SendControlMessage(YControl* c, YControlMessage& m) override {
        FakeControl* f = FakeControl::Of(c);
        f->messages.push_back(m);
        if (f->onMessage) f->onMessage(m);
        return f->handles.count(m.kind) != 0;
    }
    void ControlTimer(YControl* c) override {
        FakeControl* f = FakeControl::Of(c);
        ++f->timerTicks;
        if (f->onTimer) f->onTimer();
    }
    YERWLock* WindowLock(YControl* c) override { return FakeControl::Of(c)->lock; }
    YControl* BlockingModalWindow(YControl* c) override {
        FakeControl* b = FakeControl::Of(c)->blocker;
        return b ? b->AsControl() : nullptr;
    }
    YControl* DeepestChildAt(YControl* c, int32, int32) override {
        FakeControl* u = FakeControl::Of(c)->under;
        return u ? u->AsControl() : nullptr;
    }
    YControl* ParentOf(YControl* c) override {
        FakeControl* p = FakeControl::Of(c)->parent;
        return p ? p->AsControl() : nullptr;
    }
    bool HasControlFlag(YControl* c, ControlFlag flag) override {
        return FakeControl::Of(c)->flags.count(int(flag)) != 0;
    }
    void ActivateControlWindow(YControl* c) override {
        ++FakeControl::Of(c)->activations;
        ActivateWindow(c);
    }
    void RefreshControlCursor(YControl* c) override { ++FakeControl::Of(c)->cursorRefreshes; }
    void EndControlModal(YControl* c, int32 result) override {
        FakeControl::Of(c)->endModalCalls.push_back(result);
        EndModal(c, result);
    }
    bool ControlCanClose(YControl* c) override {
        FakeControl* f = FakeControl::Of(c);
        ++f->closeQuestions;
        return f->canClose;
    }
    bool OfferDroppedFiles(YControl* c, const YList<YString>& paths) override {
        std::vector<YString> copy;
        for (int32 i = 0; i < paths.count; ++i) copy.push_back(paths.items[i]);
        FakeControl::Of(c)->droppedFiles.push_back(copy);
        return true;
    }
    void RequestControlRepaint(YControl* c, const YRect& r) override { FakeControl::Of(c)->repaintRequests.push_back(r); }
    void PaintControlTree(YControl* c) override {
        FakeControl* f = FakeControl::Of(c);
        ++f->paints;
        YBitmap& buffer = FindDescriptor(c)->backBuffer;
        for (int32 y = 0; y < buffer.height; ++y)
            for (int32 x = 0; x < buffer.width; ++x)
                for (int i = 0; i < 4; ++i) buffer.PixelAt(x, y)[i] = f->color[i];
    }
    void InvalidateAndRender(YControl* c) override {
        Point s = DisplayedSize(c);
        InvalidateRect(c, 0, 0, s.x, s.y, 1);
        RenderNow(c);
    }
};

inline std::string Std(const YString& text) {
    YSharedBuffer bytes = text.EncodeUtf8(false);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), size_t(bytes.Size()));
}

inline uint32 Rgba(const FakeControl& f) {
    return (uint32(f.color[0]) << 24) | (uint32(f.color[1]) << 16) | (uint32(f.color[2]) << 8) | f.color[3];
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        YCarbon::Headless::Reset();
        system = new TestWindowSystem;
        system->SetOwner(nullptr);
    }
    void TearDown() override {
        delete system;
        YCarbon::Headless::Reset();
    }

    // A created and shown window at (100, 50), 100 x 80.
    YCarbon::WindowRef Open(FakeControl& f, YWindowSystem::Point position = {100, 50}) {
        f.position = position;
        system->CreateWindow(f.AsControl(), f.caption, nullptr, position, f.size, false);
        system->ShowWindow(f.AsControl());
        return static_cast<YCarbon::WindowRef>(system->GetNativeWindow(f.AsControl()));
    }

    // Runs the loops for a while of virtual time: a timer ends the modal
    // loop of a scratch window.
    void RunFor(double seconds) {
        FakeControl scratch;
        system->CreateWindow(scratch.AsControl(), "", nullptr, {0, 0}, {1, 1}, true);
        YCarbon::EventLoopTimerRef timer = nullptr;
        struct Stop {
            TestWindowSystem* system;
            FakeControl* scratch;
        } stop{system, &scratch};
        YCarbon::InstallEventLoopTimer(
            seconds, 0,
            [](YCarbon::EventLoopTimerRef, void* data) {
                auto* s = static_cast<Stop*>(data);
                s->system->EndModal(s->scratch->AsControl(), 1);
            },
            &stop, &timer);
        system->RunModal(scratch.AsControl());
        system->DestroyWindow(scratch.AsControl());
    }

    TestWindowSystem* system = nullptr;
};

}  // namespace ycarbontest
