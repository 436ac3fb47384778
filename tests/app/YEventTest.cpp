/*
 * Exercises events that call methods on registered targets. The processor named in the fired
 * record decides the path: with none, the handlers run inside Fire; with one, a copy of the record
 * waits in the event and an entry in the processor, whose ProcessEvents later delivers across
 * events in posting order. Targets and events know of each other, so destroying either one removes
 * the link on the other side. The tests let small target classes write to a shared log and compare
 * it with the expected order, including handlers that alter the list, run the processor again,
 * throw or delete themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/YEvent.h"
#include "app/YEventParams.h"
#include "core/YException.h"

namespace {

using NotifyEvent = YEvent<YOnNotifyParams, YHandlerNoAdditionals>;
using ClickEvent = YEvent<YOnClickParams, YHandlerNoAdditionals>;

// A target that writes "name:x" into a shared log for every click it hears.
class Listener : public YEventTarget {
public:
    Listener(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}

    void OnClick(YOnClickParams* p) {
        log_->push_back(name_ + ":" + std::to_string(p->x));
        p->x += 1;  // later handlers see it in the shared local record
    }
    void OnNotify(YOnNotifyParams*) { log_->push_back(name_); }

    std::vector<std::string>* log_;
    std::string name_;
};

// Builds the expected log, so that one comparison covers content, order and length together.
std::vector<std::string> Log(std::initializer_list<const char*> items) {
    return std::vector<std::string>(items.begin(), items.end());
}

TEST(YEventTest, DirectFireCallsEveryHandlerInOrderWithOneSharedCopy) {
    std::vector<std::string> log;
    Listener a(&log, "a"), b(&log, "b");
    ClickEvent event;
    event.AddHandler(&a, &Listener::OnClick);
    event.AddHandler(&b, &Listener::OnClick);
    event.AddHandler(&a, &Listener::OnClick);  // duplicate: runs twice

    // The null processor makes Fire deliver at once. The handlers raise x in the shared copy from
    // 10 to 13, while the record here keeps 10.
    YOnClickParams record{nullptr, nullptr, 10, 0};
    event.Fire(&record);
    EXPECT_EQ(log, Log({"a:10", "b:11", "a:12"}));
    EXPECT_EQ(record.x, 10);  // the firing code's record is untouched
    // A target counts events, not handler records: a is in the list twice but registered once.
    EXPECT_EQ(a.EventCount(), 1);
    EXPECT_TRUE(a.HasEvent(&event));

    event.RemoveTarget(&a);  // both records of a go
    EXPECT_EQ(event.HandlerCount(), 1);
    EXPECT_EQ(a.EventCount(), 0);
    EXPECT_EQ(b.EventCount(), 1);
    log.clear();
    event.Fire(&record);
    EXPECT_EQ(log, Log({"b:10"}));

    event.RemoveTarget(&a);  // absent: nothing
    EXPECT_EQ(event.HandlerCount(), 1);
}

// Handlers that change the list of the event they are being delivered from.
class Changer : public YEventTarget {
public:
    Changer(std::vector<std::string>* log, ClickEvent* event) : log_(log), event_(event) {}
    // Takes its own record out of the list while that list is being walked.
    void RemoveSelf(YOnClickParams*) {
        log_->push_back("remove");
        event_->RemoveTarget(this);
    }
    // Adds the late listener once and then clears the pointer; otherwise every further click would
    // append another record for it.
    void AddLate(YOnClickParams*) {
        log_->push_back("add");
        if (late_ != nullptr) {
            event_->AddHandler(late_, &Listener::OnClick);
            late_ = nullptr;
        }
    }
    std::vector<std::string>* log_;
    ClickEvent* event_;
    Listener* late_ = nullptr;
};

TEST(YEventTest, ChangesDuringDeliveryActAtOnce) {
    std::vector<std::string> log;
    ClickEvent event;
    Changer remover(&log, &event), adder(&log, &event);
    Listener next(&log, "next"), late(&log, "late");
    adder.late_ = &late;
    // The run goes by position. Position 0 removes itself, leaving next and adder; position 1 is
    // then adder, which appends late at position 2, and the run still reaches it.
    event.AddHandler(&remover, &Changer::RemoveSelf);
    event.AddHandler(&next, &Listener::OnClick);
    event.AddHandler(&adder, &Changer::AddLate);

    YOnClickParams record{nullptr, nullptr, 0, 0};
    event.Fire(&record);
    // "next" moved into the position of the removed handler and is passed
    // over; "late", added during the run, is reached in the same run.
    EXPECT_EQ(log, Log({"remove", "add", "late:0"}));
    log.clear();
    // The list is now next, adder, late. The listener next raises x from 0 to 1, which is why late
    // logs 1 this time.
    event.Fire(&record);
    EXPECT_EQ(log, Log({"next:0", "add", "late:1"}));
    EXPECT_EQ(remover.EventCount(), 0);
}

TEST(YEventTest, QueuedDeliveryUsesTheHandlersPresentAtDelivery) {
    std::vector<std::string> log;
    YEventProcessor processor;
    ClickEvent event;
    // Naming a processor makes Fire queue the record instead of calling handlers.
    YOnClickParams record{&processor, nullptr, 1, 0};

    event.Fire(&record);  // no handler: nothing queued, processor untouched
    EXPECT_EQ(event.QueuedCount(), 0);
    EXPECT_EQ(event.Processor(), nullptr);
    EXPECT_EQ(processor.QueuedCount(), 0);

    Listener a(&log, "a"), b(&log, "b");
    event.AddHandler(&a, &Listener::OnClick);
    event.Fire(&record);
    // The change after the first Fire must not reach the record already queued, which was copied
    // with x = 1.
    record.x = 2;
    event.Fire(&record);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(event.QueuedCount(), 2);
    EXPECT_EQ(processor.QueuedCount(), 2);
    EXPECT_EQ(event.Processor(), &processor);

    event.AddHandler(&b, &Listener::OnClick);  // added while records wait
    // One call delivers one record, here the one with x = 1. The logged b:2 is that same record
    // after a raised it, not the second one, which is still waiting.
    event.ProcessQueued();
    EXPECT_EQ(log, Log({"a:1", "b:2"}));
    event.RemoveTarget(&a);
    event.RemoveTarget(&b);
    // The second record is taken off the queue although nobody hears it, so the next call finds
    // the queue empty.
    event.ProcessQueued();  // no handler left: dropped silently
    EXPECT_EQ(log.size(), 2u);
    event.ProcessQueued();  // empty queue: nothing
    EXPECT_EQ(event.QueuedCount(), 0);
    // The event was run directly, past the processor, so the processor still has its two entries;
    // it must accept that the event has no record left for them.
    processor.ProcessEvents();  // the two stale entries find nothing
    EXPECT_EQ(processor.QueuedCount(), 0);
}

// An event that fires another one from its handler, and a handler that runs
// the processor itself, as a nested modal loop does.
class Chain : public YEventTarget {
public:
    Chain(std::vector<std::string>* log, YEventProcessor* processor) : log_(log), processor_(processor) {}
    // The new record names the processor, so the other event is queued and not delivered inside
    // this handler. The pointer other_ has to be set before the first call.
    void FireOther(YOnNotifyParams*) {
        log_->push_back("fire");
        YOnNotifyParams record{processor_, this};
        other_->Fire(&record);
    }
    // Brackets the inner run in the log, so that whatever it delivers appears between the two
    // marks.
    void Nested(YOnNotifyParams*) {
        log_->push_back("nested{");
        processor_->ProcessEvents();
        log_->push_back("}");
    }
    void Throw(YOnNotifyParams*) {
        log_->push_back("throw");
        throw YException(YString(), YString("handler failed"), 0);
    }
    std::vector<std::string>* log_;
    YEventProcessor* processor_;
    NotifyEvent* other_ = nullptr;
};

TEST(YEventTest, ProcessorDeliversInPostingOrderAcrossEvents) {
    std::vector<std::string> log;
    YEventProcessor processor;
    processor.ProcessEvents();  // empty: returns at once

    NotifyEvent a, b, c;
    Listener la(&log, "a"), lb(&log, "b"), lc(&log, "c");
    Chain chain(&log, &processor);
    chain.other_ = &c;
    a.AddHandler(&la, &Listener::OnNotify);
    a.AddHandler(&chain, &Chain::FireOther);
    b.AddHandler(&lb, &Listener::OnNotify);
    c.AddHandler(&lc, &Listener::OnNotify);

    YOnNotifyParams record{&processor, nullptr};
    // The queue starts as a, b, a. The first a posts c behind the second a, and the second a posts
    // another, so both deliveries of c come last.
    a.Fire(&record);
    b.Fire(&record);
    a.Fire(&record);
    processor.ProcessEvents();
    // Records fired during the run come after what was already waiting.
    EXPECT_EQ(log, Log({"a", "fire", "b", "a", "fire", "c", "c"}));
    EXPECT_EQ(processor.QueuedCount(), 0);
}

TEST(YEventTest, NestedRunsAndThrowingHandlersDeliverNothingTwice) {
    std::vector<std::string> log;
    YEventProcessor processor;
    NotifyEvent nested, plain, failing;
    Chain chain(&log, &processor);
    Listener p(&log, "p");
    nested.AddHandler(&chain, &Chain::Nested);
    plain.AddHandler(&p, &Listener::OnNotify);
    failing.AddHandler(&chain, &Chain::Throw);
    failing.AddHandler(&p, &Listener::OnNotify);  // not reached for the failing record

    YOnNotifyParams record{&processor, nullptr};
    // While the first record is being delivered, the inner run empties the rest, so both p entries
    // stand inside the brackets. The current record must already be off the queue, or the inner
    // run would deliver it again.
    nested.Fire(&record);
    plain.Fire(&record);
    plain.Fire(&record);
    processor.ProcessEvents();
    EXPECT_EQ(log, Log({"nested{", "p", "p", "}"}));

    log.clear();
    failing.Fire(&record);
    plain.Fire(&record);
    // The exception leaves ProcessEvents. It skips the failing event's second handler and stops
    // the run before the plain record.
    EXPECT_THROW(processor.ProcessEvents(), YException);
    EXPECT_EQ(log, Log({"throw"}));
    EXPECT_EQ(failing.QueuedCount(), 0);  // the record being delivered is gone
    EXPECT_EQ(processor.QueuedCount(), 1);  // the one behind it waits
    // A run cut short by an exception can be followed by another, which picks up the waiting
    // record.
    processor.ProcessEvents();
    EXPECT_EQ(log, Log({"throw", "p"}));
}

TEST(YEventTest, CancelledRemovedAndDestroyedEventsAreNeverCalled) {
    std::vector<std::string> log;
    YEventProcessor processor;
    Listener l(&log, "l");
    NotifyEvent keep, cancelled;
    // Allocated by hand, so that it can be destroyed while its records are still queued.
    auto* destroyed = new NotifyEvent;
    keep.AddHandler(&l, &Listener::OnNotify);
    cancelled.AddHandler(&l, &Listener::OnNotify);
    destroyed->AddHandler(&l, &Listener::OnNotify);
    EXPECT_EQ(l.EventCount(), 3);

    cancelled.CancelQueued();  // empty: nothing
    YOnNotifyParams record{&processor, nullptr};
    for (int i = 0; i < 3; ++i) {
        cancelled.Fire(&record);
        destroyed->Fire(&record);
    }
    keep.Fire(&record);
    // Three rounds with two events and one extra record make 7. Cancelling takes 3 away and leaves
    // 4, and deleting the other event takes 3 more and leaves 1.
    EXPECT_EQ(processor.QueuedCount(), 7);
    cancelled.CancelQueued();
    EXPECT_EQ(cancelled.QueuedCount(), 0);
    EXPECT_EQ(processor.QueuedCount(), 4);
    delete destroyed;
    EXPECT_EQ(processor.QueuedCount(), 1);
    // The deleted event has also left the listener's list; the cancelled one is still registered,
    // because cancelling drops records and not handlers.
    EXPECT_EQ(l.EventCount(), 2);
    processor.ProcessEvents();
    EXPECT_EQ(log, Log({"l"}));

    processor.RemoveEvent(&keep);  // absent: nothing changes
    keep.Fire(&record);
    keep.Fire(&record);
    keep.Fire(&record);
    processor.RemoveEvent(&keep);  // every occurrence goes at once
    EXPECT_EQ(processor.QueuedCount(), 0);
}

TEST(YEventTest, DestroyedTargetLeavesNoHandlerAnywhere) {
    std::vector<std::string> log;
    NotifyEvent e1, e2;
    ClickEvent e3;
    Listener stays(&log, "stays");
    {
        Listener gone(&log, "gone");
        e1.AddHandler(&gone, &Listener::OnNotify);
        e1.AddHandler(&stays, &Listener::OnNotify);
        e1.AddHandler(&gone, &Listener::OnNotify);
        e2.AddHandler(&gone, &Listener::OnNotify);
        e3.AddHandler(&gone, &Listener::OnClick);
        // Four handler records but three events, since e1 holds this target twice.
        EXPECT_EQ(gone.EventCount(), 3);
    }
    // The target's destructor removed both of its records from e1, on either side of the one that
    // stays.
    EXPECT_EQ(e1.HandlerCount(), 1);
    EXPECT_EQ(e2.HandlerCount(), 0);
    EXPECT_EQ(e3.HandlerCount(), 0);
    YOnNotifyParams record{nullptr, nullptr};
    e1.Fire(&record);
    e2.Fire(&record);
    EXPECT_EQ(log, Log({"stays"}));

    // An event destroyed first leaves its targets' lists.
    auto* event = new NotifyEvent;
    event->AddHandler(&stays, &Listener::OnNotify);
    EXPECT_EQ(stays.EventCount(), 2);
    // Without this clean-up the listener would keep a pointer to a dead event and follow it in its
    // own destructor.
    delete event;
    EXPECT_EQ(stays.EventCount(), 1);
}

// A handler that deletes its own object, as a window closed from one of its
// buttons does; the delivery goes on with the next handler.
class SelfDestroying : public YEventTarget {
public:
    explicit SelfDestroying(std::vector<std::string>* log) : log_(log) {}
    // The object has to come from new, and nothing may touch a member after the delete. The
    // delivering event must not use the target again either.
    void OnNotify(YOnNotifyParams*) {
        log_->push_back("closing");
        delete this;
    }
    std::vector<std::string>* log_;
};

TEST(YEventTest, AHandlerMayDeleteItsOwnTarget) {
    std::vector<std::string> log;
    NotifyEvent event;
    Listener after(&log, "after");
    // No pointer is kept here, because the handler itself frees the object during the first Fire.
    event.AddHandler(new SelfDestroying(&log), &SelfDestroying::OnNotify);
    event.AddHandler(&after, &Listener::OnNotify);
    YOnNotifyParams record{nullptr, nullptr};
    event.Fire(&record);
    // The deleted target's record went, so "after" moved into its place.
    EXPECT_EQ(log, Log({"closing"}));
    // The run went on at position 1, which is past the end of the shortened list, so the listener
    // is first called by the next Fire.
    EXPECT_EQ(event.HandlerCount(), 1);
    event.Fire(&record);
    EXPECT_EQ(log, Log({"closing", "after"}));
}

TEST(YEventTest, ForwardingDirectAndQueued) {
    std::vector<std::string> log;
    YEventProcessor processor;
    NotifyEvent a, b, other;
    Listener la(&log, "a"), lb(&log, "b"), lo(&log, "o");
    a.AddHandler(&la, &Listener::OnNotify);
    // An event is a target too, so its Fire can be the handler of another event with the same
    // record type.
    a.AddHandler(&b, &NotifyEvent::Fire);
    b.AddHandler(&lb, &Listener::OnNotify);
    other.AddHandler(&lo, &Listener::OnNotify);
    EXPECT_TRUE(b.HasEvent(&a));

    YOnNotifyParams direct{nullptr, nullptr};
    // The forwarded record still names no processor, so b delivers inside a's run.
    a.Fire(&direct);
    EXPECT_EQ(log, Log({"a", "b"}));

    log.clear();
    YOnNotifyParams queued{&processor, nullptr};
    // The queue holds a and then other. Delivering a logs its listener and makes b post a record
    // of its own, which lands behind other.
    a.Fire(&queued);
    other.Fire(&queued);
    processor.ProcessEvents();
    // b queued its own copy behind what was already waiting.
    EXPECT_EQ(log, Log({"a", "o", "b"}));

    // Destroying the forwarding event removes its record from a.
    auto* forward = new NotifyEvent;
    a.AddHandler(forward, &NotifyEvent::Fire);
    EXPECT_EQ(a.HandlerCount(), 3);
    delete forward;
    EXPECT_EQ(a.HandlerCount(), 2);
}

class Base : public YEventTarget {
public:
    explicit Base(std::vector<std::string>* log) : log_(log) {}
    virtual void Virtual(YOnNotifyParams*) { log_->push_back("base virtual"); }
    void Plain(YOnNotifyParams*) { log_->push_back("base plain"); }
    std::vector<std::string>* log_;
};

// Being polymorphic and having a field, it takes up room at the start of Derived, so a pointer to
// the Base part differs from a pointer to the whole object.
class Padding {
public:
    virtual ~Padding() = default;
    int64 filler = 0;
};

// Base is not the first base, so the method words carry an offset.
class Derived : public Padding, public Base {
public:
    explicit Derived(std::vector<std::string>* log) : Base(log) {}
    void Virtual(YOnNotifyParams*) override { log_->push_back("derived virtual"); }
    // Reading filler tests the object pointer: if the call skipped the adjustment between Base and
    // Derived, the value would hardly be 7.
    void Own(YOnNotifyParams*) { log_->push_back(filler == 7 ? "own" : "own at a wrong object"); }
};

TEST(YEventTest, VirtualHandlersReachTheOverride) {
    std::vector<std::string> log;
    Derived derived(&log);
    derived.filler = 7;
    NotifyEvent event;
    event.AddHandler(&derived, &Base::Virtual);
    event.AddHandler(&derived, &Base::Plain);
    event.AddHandler(&derived, &Derived::Own);
    // The low bit tells the two kinds of method apart, as in member pointers of the Itanium C++
    // ABI: a virtual method is stored as a table offset plus one, and a code address is even.
    EXPECT_EQ(event.HandlerAt(0).method & 1, 1u);  // slot offset plus one
    EXPECT_EQ(event.HandlerAt(1).method & 1, 0u);  // code address
    // Three handlers occupy positions 0 to 2, so 3 is the first one out of range.
    EXPECT_THROW(event.HandlerAt(3), YException);

    YOnNotifyParams record{nullptr, nullptr};
    event.Fire(&record);
    EXPECT_EQ(log, Log({"derived virtual", "base plain", "own"}));
}

TEST(YEventTest, HandlersNeedATargetAndAMethodAndFiringARecord) {
    NotifyEvent event;
    YCallback<YOnNotifyParams, YHandlerNoAdditionals> callback;
    // Typed null pointers are needed, because AddHandler has to learn the target's class from its
    // arguments.
    Listener* none = nullptr;
    std::vector<std::string> log;
    Listener l(&log, "l");
    void (Listener::*noMethod)(YOnNotifyParams*) = nullptr;
    // The list has a single entry, so the body runs once; the plus turns the lambda into a plain
    // function pointer.
    for (auto add : {+[](NotifyEvent& e, Listener* t, void (Listener::*m)(YOnNotifyParams*)) { e.AddHandler(t, m); }}) {
        try {
            add(event, none, &Listener::OnNotify);
            ADD_FAILURE();
        } catch (const YException& e) {
            EXPECT_EQ(e.Code(), 2);
        }
        EXPECT_THROW(add(event, &l, noMethod), YException);
    }
    EXPECT_THROW(callback.AddHandler(none, &Listener::OnNotify), YException);
    // A missing record is refused even though the event has no handler that could read it.
    EXPECT_THROW(event.Fire(nullptr), YException);
    EXPECT_THROW(callback.Call(nullptr), YException);
    // The refused calls must leave no trace on either side: no handler in the event and no
    // registration in the listener.
    EXPECT_EQ(event.HandlerCount(), 0);
    EXPECT_EQ(l.EventCount(), 0);
}

TEST(YEventTest, CallbackListsCallSynchronouslyAndForgetTargets) {
    std::vector<std::string> log;
    Listener a(&log, "a"), b(&log, "b");
    YCallback<YOnNotifyParams, YHandlerNoAdditionals> callback;
    callback.AddHandler(&a, &Listener::OnNotify);
    callback.AddHandler(&b, &Listener::OnNotify);
    callback.AddHandler(&a, &Listener::OnNotify);
    EXPECT_EQ(a.EventCount(), 0);  // callbacks do not register with targets
    YOnNotifyParams record{nullptr, &a};
    callback.Call(&record);
    EXPECT_EQ(log, Log({"a", "b", "a"}));
    // The target counts no link to the callback, so its records are taken out by an explicit call,
    // which removes both of them at once.
    callback.RemoveTarget(&a);
    log.clear();
    callback.Call(&record);
    EXPECT_EQ(log, Log({"b"}));
}

TEST(YEventTest, DeletedProcessorLeavesNoEventPointingAtIt) {
    std::vector<std::string> log;
    Listener l(&log, "l");
    NotifyEvent posted, idle;
    posted.AddHandler(&l, &Listener::OnNotify);
    idle.AddHandler(&l, &Listener::OnNotify);
    auto* processor = new YEventProcessor;
    YOnNotifyParams record{processor, nullptr};
    posted.Fire(&record);
    posted.Fire(&record);
    idle.Fire(&record);
    // This takes the record from the event without telling the processor, which is then deleted
    // with three entries, one of them for an event with an empty queue.
    idle.ProcessQueued();  // delivered; the processor's entry stays behind
    EXPECT_EQ(log.size(), 1u);
    delete processor;
    // The waiting records go with the processor and are not delivered, which is why the log still
    // has one line at the end.
    EXPECT_EQ(posted.QueuedCount(), 0);
    // Cancelling and destroying later touch no dead processor (ASan watches).
    posted.CancelQueued();
    idle.CancelQueued();
    EXPECT_EQ(log.size(), 1u);
}

TEST(YEventTest, ItemRecordsKeepTheirFieldsThroughTheQueue) {
    struct Point {
        int32 x, y;
    };
    struct Catcher : YEventTarget {
        // Copies the item out of the record, so that the test can look at it after the delivery is
        // over.
        void OnPoint(YOnItemParams<Point>* p) { got = p->item; }
        Point got{0, 0};
    } catcher;
    YEventProcessor processor;
    YEvent<YOnItemParams<Point>, YHandlerNoAdditionals> event;
    event.AddHandler(&catcher, &Catcher::OnPoint);
    // A negative number and one above 32767 would both come out changed if the queue cut fields to
    // 16 bits or lost the sign.
    YOnItemParams<Point> record{&processor, nullptr, {-3, 40000}};
    event.Fire(&record);
    processor.ProcessEvents();
    EXPECT_EQ(catcher.got.x, -3);
    EXPECT_EQ(catcher.got.y, 40000);
}

}  // namespace
