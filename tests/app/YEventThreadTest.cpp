/*
 * Fires click events from several threads at once and tears down targets and events while a
 * handler is running. A record that names a processor is queued and delivered by whichever thread
 * calls ProcessEvents, while a record with a null processor runs its handler inside Fire. The
 * teardown tests use two gates to hold a handler in the middle of its run, start the destructor on
 * another thread, and check that it has not returned until the handler is let go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "tests/app/YWakingProcessor.h"

namespace {

using ClickEvent = YEvent<YOnClickParams, YHandlerNoAdditionals>;

// Several producer threads fire into one processor, each followed by a
// Wake; the test thread sleeps until woken and delivers.
class Tally : public YEventTarget {
public:
    // The counters are plain integers because both handlers run only on the thread that processes
    // the queue, never on the producers.
    explicit Tally(int producers) : next(producers, 0), shared(producers, 0) {}
    void OnOwn(YOnClickParams* p) {
        if (p->y != next[p->x])
            ++outOfOrder;
        // Resuming from the received number makes one gap count once. If 5 is expected and 7
        // arrives, outOfOrder rises by one and 8 is expected next.
        next[p->x] = p->y + 1;
        ++delivered;
    }
    void OnShared(YOnClickParams* p) {
        if (p->y != shared[p->x])
            ++outOfOrder;
        shared[p->x] = p->y + 1;
        ++delivered;
    }
    std::vector<int32> next, shared;
    int outOfOrder = 0;
    int delivered = 0;
};

TEST(YEventStressTest, ProducersPostingToOneProcessor) {
    const int kProducers = 4;
    const int kRecords = 2000;
    YWakingProcessor processor;
    Tally tally(kProducers);
    ClickEvent sharedEvent;
    std::vector<ClickEvent> own(kProducers);
    sharedEvent.AddHandler(&tally, &Tally::OnShared);
    for (ClickEvent& e : own)
        e.AddHandler(&tally, &Tally::OnOwn);

    std::vector<std::thread> producers;
    for (int id = 0; id < kProducers; ++id) {
        producers.emplace_back([&, id] {
            for (int seq = 0; seq < kRecords; ++seq) {
                YOnClickParams record{&processor, nullptr, id, seq};
                own[id].Fire(&record);
                sharedEvent.Fire(&record);
                processor.Wake();
            }
        });
    }
    // Every step fires two events, so 4 producers with 2000 steps make 16000 deliveries but only
    // 8000 wakes.
    const int total = 2 * kProducers * kRecords;
    while (tally.delivered < total && processor.WaitAndProcess() < kProducers * kRecords) {
    }
    for (std::thread& t : producers)
        t.join();
    // The loop above can end before everything is delivered. Once the joins are done nothing more
    // can be fired, so this pass empties the queue for good.
    processor.ProcessEvents();  // whatever the last wake left

    EXPECT_EQ(tally.delivered, total);
    EXPECT_EQ(tally.outOfOrder, 0);
    for (int id = 0; id < kProducers; ++id) {
        EXPECT_EQ(tally.next[id], kRecords);
        EXPECT_EQ(tally.shared[id], kRecords);
        EXPECT_EQ(own[id].QueuedCount(), 0);
    }
    EXPECT_EQ(sharedEvent.QueuedCount(), 0);
    EXPECT_EQ(processor.QueuedCount(), 0);
}

// A one-shot gate between two threads.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate lets Wait return at once when Open came first, and sends a spurious wakeup
        // back to waiting.
        changed_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A target whose handler blocks until released and then looks at whether
// its object has been torn down meanwhile.
class Blocking : public YEventTarget {
public:
    ~Blocking() override {
        // Detaching here, and not later in the base destructor, keeps both gates alive while a
        // running handler still uses them.
        DetachFromEvents();
        destroyed = true;
    }
    void OnClick(YOnClickParams*) {
        entered.Open();
        release.Wait();
        // Gives a destructor that did not wait enough time to set destroyed before it is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sawDestroyed = destroyed.load();
    }
    Gate entered, release;
    std::atomic<bool> destroyed{false};
    std::atomic<bool> sawDestroyed{false};
};

TEST(YEventStressTest, DestroyingATargetWaitsForItsRunningHandler) {
    ClickEvent event;
    // Kept alive after destruction so that the handler's look is safe even
    // if the wait were missing; only the order is under test.
    alignas(Blocking) static unsigned char storage[sizeof(Blocking)];
    auto* target = new (storage) Blocking;
    event.AddHandler(target, &Blocking::OnClick);

    std::thread deliverer([&] {
        YOnClickParams record{nullptr, nullptr, 0, 0};
        event.Fire(&record);
    });
    // Destruction may start only once the handler is inside. A target detached earlier would never
    // open this gate.
    target->entered.Wait();
    std::atomic<bool> gone{false};
    std::thread destroyer([&] {
        target->~Blocking();
        gone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(gone.load());
    // This must come before the joins: the destroyer waits for the handler, and the handler waits
    // for this gate.
    target->release.Open();
    destroyer.join();
    deliverer.join();
    EXPECT_FALSE(target->sawDestroyed.load());
    EXPECT_EQ(event.HandlerCount(), 0);
}

TEST(YEventStressTest, DestroyingAnEventWaitsForItsQueuedDelivery) {
    YEventProcessor processor;
    auto* event = new ClickEvent;
    Blocking target;
    event->AddHandler(&target, &Blocking::OnClick);
    YOnClickParams record{&processor, nullptr, 0, 0};
    // Only queues the record. The handler starts when the ui thread processes the queue.
    event->Fire(&record);

    std::thread ui([&] { processor.ProcessEvents(); });
    target.entered.Wait();
    std::atomic<bool> gone{false};
    std::thread destroyer([&] {
        delete event;
        gone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(gone.load());
    target.release.Open();
    destroyer.join();
    ui.join();
    EXPECT_TRUE(gone.load());
    EXPECT_EQ(target.EventCount(), 0);
}

}  // namespace
