/*
 * Checks that a cancellable console progress takes over SIGINT while it is open and gives it back
 * when it closes.
 */
#include "setup/app/YSetupConsoleFeedback.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace {

void (*InterruptHandler())(int) {
    struct sigaction now;
    // With a null new action sigaction only reports the installed handler, so asking changes
    // nothing.
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

TEST(YSetupConsoleFeedbackTest, AnInterruptIsTheCancelButtonOfACancellableProgressOnly) {
    void (*const before)(int) = InterruptHandler();
    YSetupConsoleFeedback feedback;
    feedback.OpenProgress("Working...", 0, 1, true);
    EXPECT_FALSE(feedback.IsCancelled());
    // raise returns only after the handler has run, so the next line can already test the flag.
    raise(SIGINT);
    EXPECT_TRUE(feedback.IsCancelled());
    feedback.CloseProgress();
    EXPECT_FALSE(feedback.IsCancelled());
    EXPECT_EQ(InterruptHandler(), before);

    // The next progress starts uncancelled; one without Cancel leaves the
    // interrupt to whoever had it.
    feedback.OpenProgress("Again...", 0, 1, true);
    EXPECT_FALSE(feedback.IsCancelled());
    feedback.CloseProgress();
    feedback.OpenProgress("No Cancel...", 0, 1, false);
    EXPECT_EQ(InterruptHandler(), before);
    EXPECT_FALSE(feedback.IsCancelled());
    feedback.CloseProgress();
}

}  // namespace
