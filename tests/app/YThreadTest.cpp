/*
 * Runs thread objects through their whole life: create, start, wait, restart, terminate, detach
 * and delete. A scripted body counts its runs, can be held at a gate and ends in a chosen way,
 * while OnFinished records what the object reports at that moment. Tests poll these atomic
 * counters to learn how far the other thread has come before they make the next call. End
 * notifications are queued on a processor and reach the listener when the test itself processes
 * events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include "app/YThread.h"
#include "core/YException.h"
#include "tests/app/YScriptedThread.h"
#include "tests/app/YWakingProcessor.h"
#include "tests/core/YStringTestUtil.h"

namespace {

// A body that waits at a gate of its own, then does what it is told.
class Worker : public YThread {
public:
    enum Ending { kReturn, kThrowFramework, kThrowOther };

    void Open() { gate->Signal(); }
    std::atomic<int> runs{0};
    std::atomic<int> finished{0};
    // Recorded from inside OnFinished, because ExitCode is back at -2 once WaitFor has succeeded.
    std::atomic<int32> codeInOnFinished{0};
    Ending ending = kReturn;
    int32 result = 42;
    // Manual reset: once opened, the gate stays open, so a restarted body passes it without a
    // second Open.
    YEventSemaphore ownGate{false};
    // Can be pointed at an event outside the object, for bodies whose object may be deleted as
    // soon as they are let go.
    YEventSemaphore* gate = &ownGate;
    std::atomic<bool> useGate{false};

protected:
    int32 Thread() override {
        // Counted before the gate, so a test that sees runs at 1 knows the body has begun and is
        // at the gate or about to reach it.
        ++runs;
        if (useGate)
            gate->Wait(kYWaitForever);
        if (ending == kThrowFramework)
            throw YException(YString(), YString("body failed"), 0);
        if (ending == kThrowOther)
            throw std::runtime_error("body failed");
        return result;
    }
    void OnFinished() override {
        // The code is stored before the counter rises, so whoever sees finished change also sees
        // the matching code.
        codeInOnFinished = ExitCode();
        ++finished;
    }
};

TEST(YThreadTest, WaitForOnAThreadNeverStarted) {
    Worker worker;
    EXPECT_TRUE(worker.WaitFor(0));
    EXPECT_EQ(worker.ExitCode(), -2);
    EXPECT_EQ(worker.runs.load(), 0);
}

TEST(YThreadTest, WaitForReturnsOnlyAfterTheBodyHasRun) {
    // Repeated because a WaitFor that returned too early would show up only under some timings.
    for (int i = 0; i < 50; ++i) {
        Worker worker;
        worker.Start();
        ASSERT_TRUE(worker.WaitFor(kYWaitForever));
        ASSERT_EQ(worker.runs.load(), 1);
        ASSERT_EQ(worker.finished.load(), 1);
        EXPECT_EQ(worker.codeInOnFinished.load(), 42);
        EXPECT_EQ(worker.ExitCode(), -2);  // forgotten with the thread
    }
}

TEST(YThreadTest, RunningBodyAndRestart) {
    Worker worker;
    worker.useGate = true;
    worker.Start();
    ASSERT_TRUE(YEventually([&] { return worker.runs.load() == 1; }));
    EXPECT_FALSE(worker.WaitFor(0));
    EXPECT_FALSE(worker.WaitFor(5));
    worker.Open();
    // The body is over here, but nobody has waited for the thread yet, which is the state the next
    // Start must cope with.
    ASSERT_TRUE(YEventually([&] { return worker.finished.load() == 1; }));
    worker.Start();  // ended but not waited for: nothing new runs
    EXPECT_TRUE(worker.WaitFor(kYWaitForever));
    EXPECT_EQ(worker.runs.load(), 1);
    worker.Start();  // idle again: the body runs again
    EXPECT_TRUE(worker.WaitFor(kYWaitForever));
    EXPECT_EQ(worker.runs.load(), 2);
}

TEST(YThreadTest, TerminateBeforeTheBodySkipsEverything) {
    YWakingProcessor processor;
    Worker worker;
    worker.SetEventProcessor(&processor);
    worker.Create();  // waits at the start gate
    worker.Terminate();
    EXPECT_TRUE(worker.WaitFor(kYWaitForever));
    EXPECT_EQ(worker.runs.load(), 0);
    EXPECT_EQ(worker.finished.load(), 0);
    EXPECT_EQ(processor.Wakes(), 0);
    EXPECT_FALSE(worker.IsTerminated());  // WaitFor clears it
}

class Listener : public YEventTarget {
public:
    // Plain fields are enough in this class: the handler is called from ProcessEvents on the
    // test's own thread, which the stored thread id confirms.
    void OnEnd(YOnThreadNotifyParams* p) {
        ended = p->thread;
        processor = p->processor;
        onThread = std::this_thread::get_id();
    }
    YThread* ended = nullptr;
    YEventProcessor* processor = nullptr;
    std::thread::id onThread;
};

TEST(YThreadTest, EndingsAndTheirNotifications) {
    struct Case {
        Worker::Ending ending;
        bool withProcessor;
        bool withHandler;
        int finished;
        int32 code;
        int wakes;
        bool notified;
    } cases[] = {
        {Worker::kReturn, true, true, 1, 42, 1, true},
        {Worker::kReturn, true, false, 1, 42, 1, false},   // woken though nothing was posted
        {Worker::kReturn, false, true, 1, 42, 0, false},   // no processor: nothing at all
        {Worker::kThrowFramework, true, true, 1, -2, 1, true},  // the exit code keeps its value
        {Worker::kThrowOther, true, true, 0, 0, 0, false},  // ends silently
    };
    // A framework exception still leads to OnFinished, a wake and the notification, with the code
    // left at -2. Another exception skips all three, so codeInOnFinished keeps its initial 0 and
    // is not compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ending << c.withProcessor << c.withHandler);
        // The processor and the listener are declared before the worker, so they are destroyed
        // after it and outlive its use of them.
        YWakingProcessor processor;
        Listener listener;
        Worker worker;
        if (c.withProcessor)
            worker.SetEventProcessor(&processor);
        if (c.withHandler)
            worker.NotifyEvent().AddHandler(&listener, &Listener::OnEnd);
        worker.ending = c.ending;
        worker.Start();
        ASSERT_TRUE(worker.WaitFor(kYWaitForever));
        EXPECT_EQ(worker.finished.load(), c.finished);
        if (c.finished) {
            EXPECT_EQ(worker.codeInOnFinished.load(), c.code);
        }
        EXPECT_EQ(processor.Wakes(), c.wakes);
        EXPECT_EQ(processor.QueuedCount(), c.notified ? 1 : 0);
        EXPECT_EQ(listener.ended, nullptr);  // nothing runs before the processor does
        processor.ProcessEvents();
        EXPECT_EQ(listener.ended, c.notified ? &worker : nullptr);
        if (c.notified) {
            EXPECT_EQ(listener.processor, &processor);
            EXPECT_EQ(listener.onThread, std::this_thread::get_id());
        }
    }
}

// A body that sleeps until terminated. Like every derived thread it stops
// its thread in its own destructor, while its body still exists.
class Sleeper : public YThread {
public:
    ~Sleeper() override {
        // Terminate has to come first: the body loops until it is set, so waiting without it would
        // not end.
        Terminate();
        WaitFor(kYWaitForever);
    }

protected:
    int32 Thread() override {
        // Sleep may also end because its time has run out, so the flag decides whether the body
        // goes on.
        while (!IsTerminated())
            Sleep(60000);
        return 7;
    }
};

TEST(YThreadTest, SleepAndTerminate) {
    // The thread is not started; Sleep is called on the test's thread and still obeys Terminate.
    // The two Terminates are counted, so two long Sleeps return false at once and the third call
    // runs its full time of 0.
    Worker idle;
    EXPECT_TRUE(idle.Sleep(10));  // the whole time elapsed
    idle.Terminate();
    idle.Terminate();
    EXPECT_FALSE(idle.Sleep(60000));  // each Terminate cuts one Sleep short
    EXPECT_FALSE(idle.Sleep(60000));
    EXPECT_TRUE(idle.Sleep(0));

    Sleeper sleeper;
    sleeper.Start();
    EXPECT_FALSE(sleeper.WaitFor(5));
    sleeper.Terminate();
    EXPECT_TRUE(sleeper.WaitFor(kYWaitForever));

    auto* running = new Sleeper;
    running->Start();
    delete running;

    // The base destructor terminates a thread it still has and joins it.
    auto* waiting = new YThread;
    // Create without Start leaves the thread at its start gate, so the destructor has to release a
    // thread whose body has not begun.
    waiting->Create();
    delete waiting;
}

// Takes the place of the system call and answers with the error that pthread_create gives when
// resources are short.
int RefuseThread(pthread_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST(YThreadTest, AThreadThatCannotBeCreatedIsReported) {
    Worker worker;
    YSetThreadCreateFunction(&RefuseThread);
    try {
        worker.Start();
        // Records the failure without leaving the test, so the thread function is still put back
        // below; FAIL would return and leave the refusing one set.
        ADD_FAILURE();
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Message()), u"Could not create thread.");
        EXPECT_EQ(e.Code(), 0);
    }
    YSetThreadCreateFunction(nullptr);
    EXPECT_TRUE(worker.WaitFor(0));
    worker.Start();  // nothing was left held
    EXPECT_TRUE(worker.WaitFor(kYWaitForever));
    EXPECT_EQ(worker.runs.load(), 1);
}

class SelfDeleting : public Worker {
public:
    // Objects of this class must come from new, as they delete themselves. The counter belongs to
    // the test, so it can be read after the object is gone.
    explicit SelfDeleting(std::atomic<int>* gone) : gone_(gone) { SetAutoDelete(true); }
    ~SelfDeleting() override { ++*gone_; }
    std::atomic<int>* gone_;
};

TEST(YThreadTest, AutoDeletedThreadsDeleteThemselvesOnce) {
    std::atomic<int> gone{0};
    (new SelfDeleting(&gone))->Start();
    ASSERT_TRUE(YEventually([&] { return gone.load() == 1; }));

    // Detached while running: the thread, not Detach, deletes the object.
    YEventSemaphore outside(false);  // outlives the object
    auto* detached = new SelfDeleting(&gone);
    detached->useGate = true;
    detached->gate = &outside;
    detached->Start();
    // The object may still be used here because the closed gate keeps its body from ending; after
    // outside.Signal the pointer must not be touched.
    ASSERT_TRUE(YEventually([&] { return detached->runs.load() == 1; }));
    detached->Detach();
    // Still 1 from the first object: Detach returned without deleting the second.
    EXPECT_EQ(gone.load(), 1);
    outside.Signal();
    ASSERT_TRUE(YEventually([&] { return gone.load() == 2; }));
}

TEST(YThreadTest, PriorityNames) {
    const char16_t* names[] = {u"Idle", u"Lowest", u"Low", u"Normal", u"High", u"Highest", u"Critical"};
    for (int32 i = 0; i < 7; ++i) {
        EXPECT_EQ(U16(YThreadPriorityName(i)), names[i]);
        // Parsing the upper-case name gives the same index, so case does not matter, and names and
        // numbers map both ways over 0 to 6.
        EXPECT_EQ(YThread::ParsePriority(YString::ToUpper(YThreadPriorityName(i))), i);
    }
    EXPECT_THROW(YThreadPriorityName(7), YException);
    EXPECT_THROW(YThreadPriorityName(-1), YException);
}

}  // namespace
