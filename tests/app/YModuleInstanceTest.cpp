/*
 * Six threads ask for the module at once, and the counters show that one CountingModule was built
 * and initialized. The factory hands YRunModuleFactory a callback, and both tests watch
 * YModuleInstance for the result. The first test must start with no module and destroys the one it
 * made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/YModule.h"

namespace {

// Atomic because whichever of the six threads creates the module also runs the constructor.
std::atomic<int> gCreated{0};
std::atomic<int> gInitialized{0};

class CountingModule : public YModule {
public:
    CountingModule() { ++gCreated; }
    void Initialize() override {
        YModule::Initialize();
        ++gInitialized;
    }
};

}  // namespace

// The application's factory for this test program.
void YCreateModuleInstance() {
    YRunModuleFactory([]() -> YModule* { return new CountingModule; });
}

namespace {

TEST(YModuleInstance, EnsureCreatesOneModuleForAllThreads) {
    ASSERT_EQ(YModuleInstance, nullptr);
    gCreated = 0;
    gInitialized = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([] { YEnsureModuleInstance(); });
    // Join first: a late thread could still be creating the module while the checks read it.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(gCreated.load(), 1);
    EXPECT_EQ(gInitialized.load(), 1);
    ASSERT_NE(YModuleInstance, nullptr);
    EXPECT_EQ(YHostModule, YModuleInstance);
    // Initialize gave the module the running program's location and name.
    EXPECT_GT(YModuleInstance->Path().Length(), 0);

    YDestroyModuleInstance();
    EXPECT_EQ(YModuleInstance, nullptr);
    YDestroyModuleInstance();  // nothing left: nothing happens
    YShutdownAtExit();
}

TEST(YModuleInstance, FactoryThatFailsLeavesNoModule) {
    YRunModuleFactory([]() -> YModule* { throw 1; });
    EXPECT_EQ(YModuleInstance, nullptr);
}

}  // namespace
