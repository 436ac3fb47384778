/*
 * Checks what exceptions carry and how the memory functions, the translation table and object
 * deletion behave at their edges. Most cases catch the exception through one helper and then read
 * its message, context and code. Reference counts and a counter of destructor calls show
 * ownership, which the returned values alone would not.
 */
#include "core/YException.h"

#include <cstring>

#include <gtest/gtest.h>

#include "core/YMemory.h"
#include "core/YObject.h"
#include "core/YTranslation.h"
#include "tests/core/YStringTestUtil.h"

namespace {

template <typename F>
YException Thrown(F f) {
    try {
        f();
    } catch (const YException& e) {
        return e;
    }
    ADD_FAILURE() << "no YException thrown";
    return YException(YString(), YString(), -1);
}

// Counts destructor calls in an int of the test, which must outlive the object.
class Probe : public YObject {
public:
    explicit Probe(int* deaths) : deaths_(deaths) {}
    ~Probe() override { ++*deaths_; }

private:
    int* deaths_;
};

}  // namespace

TEST(YException, CarriesContextMessageAndCodeSharingBodies) {
    YString context = YString::FromText("Loader");
    YString message = YString::FromText("Could not read required data from stream.");
    try {
        throw YException(context, message, YException::kDataFailure);
    } catch (const YException& e) {
        EXPECT_EQ(U16(e.Context()), u"Loader");
        EXPECT_EQ(U16(e.Message()), u"Could not read required data from stream.");
        EXPECT_EQ(e.Code(), 256);
        // The same character pointer means the exception shares the message's body instead of
        // copying it.
        EXPECT_EQ(e.Message().OwnedChars(), message.OwnedChars());
        // A lower bound, because the number of exception copies alive during a throw is not fixed;
        // the test's string and the exception's make two.
        EXPECT_GE(message.ReferenceCount(), 2);
    }
    // The exception is destroyed when the handler ends, and its references must go with it.
    EXPECT_EQ(message.ReferenceCount(), 1);
    EXPECT_EQ(context.ReferenceCount(), 1);
}

TEST(YMemory, ReleaseOfNullThrows) {
    YException e = Thrown([] { YRelease(nullptr); });
    EXPECT_EQ(U16(e.Message()), u"NULL cannot be released.");
    EXPECT_EQ(e.Context().Length(), 0);
    EXPECT_EQ(e.Code(), 0);
}

TEST(YMemory, AllocateReallocateRelease) {
    char* block = static_cast<char*>(YAllocate(16));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "0123456789abcdef", 16);
    // Growing may move the block, so the returned pointer replaces the old one; the 16 bytes
    // written must come along.
    block = static_cast<char*>(YReallocate(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, "0123456789abcdef", 16), 0);
    block = static_cast<char*>(YReallocate(block, 8));
    EXPECT_EQ(std::memcmp(block, "01234567", 8), 0);
    // Size 0 frees the block (the sanitizer reports a leak otherwise).
    EXPECT_EQ(YReallocate(block, 0), nullptr);
    EXPECT_EQ(YReallocate(nullptr, 0), nullptr);

    // With a null block, reallocation acts as a fresh allocation.
    void* fresh = YReallocate(nullptr, 16);
    ASSERT_NE(fresh, nullptr);
    std::memset(fresh, 0xAB, 16);
    YRelease(fresh);
}

TEST(YMemory, NegativeSizesAreRefused) {
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
    // types and could not share one list.
    for (auto op : {+[] { YAllocate(-1); }, +[] { YReallocate(nullptr, -8); }}) {
        YException e = Thrown(op);
        EXPECT_EQ(e.Code(), YException::kInvalidArgument);
        EXPECT_EQ(U16(e.Message()), u"Invalid memory block size.");
    }
    void* block = YAllocate(8);
    // A refused size must leave the block valid, since it is released right after.
    EXPECT_THROW(YReallocate(block, -1), YException);
    YRelease(block);
}

TEST(YMemory, SystemForwardersAndInterfaceTable) {
    void* p = YSystemAlloc(10);
    ASSERT_NE(p, nullptr);
    p = YSystemRealloc(p, 100);
    ASSERT_NE(p, nullptr);
    YSystemFree(p);

    const YMemoryInterface& table = YGetMemoryInterface();
    // The interface must expose the very same functions, so that memory from one route can be
    // released through the other.
    EXPECT_EQ(table.allocate, &YAllocate);
    EXPECT_EQ(table.release, &YRelease);
    EXPECT_EQ(table.reallocate, &YReallocate);
    // The reserved slots must hold callable functions, not null.
    ASSERT_NE(table.reserved1, nullptr);
    ASSERT_NE(table.reserved2, nullptr);
    table.reserved1();
    table.reserved2();
}

TEST(YMemory, OutOfMemoryMessage) {
    YException e = Thrown([] { YThrowOutOfMemory(); });
    EXPECT_EQ(U16(e.Message()), u"Out of memory.");
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Context().Length(), 0);
}

TEST(YMemory, OutOfMemoryMessageIsTranslatedWithEmptyContext) {
    YTranslationTable* table = new YTranslationTable;
    // This key has the right text but the context "Dialog". It is added first, so a lookup that
    // ignored the context would pick it.
    table->Add(new YTranslationKey{YString("Out of memory."), YString("Dialog"), YString("wrong context")});
    table->Add(new YTranslationKey{YString("Out of memory."), YString(""), YString("Speicher voll.")});
    YTranslationTable::Install(table);
    YException e = Thrown([] { YThrowOutOfMemory(); });
    // Takes the table away before the checks, so the message has to stay readable without it and
    // later tests see untranslated text.
    YTranslationTable::Shutdown();
    EXPECT_EQ(U16(e.Message()), u"Speicher voll.");
    EXPECT_EQ(e.Code(), 0);
    // NULL release keeps its literal even with a table.
    YTranslationTable* other = new YTranslationTable;
    other->Add(new YTranslationKey{YString("NULL cannot be released."), YString(""), YString("x")});
    YTranslationTable::Install(other);
    YException n = Thrown([] { YRelease(nullptr); });
    YTranslationTable::Shutdown();
    EXPECT_EQ(U16(n.Message()), u"NULL cannot be released.");
}

TEST(YObject, SafeDeleteRunsTheDerivedDestructor) {
    int deaths = 0;
    YSafeDelete(nullptr, nullptr, new Probe(&deaths));
    EXPECT_EQ(deaths, 1);
    // A null object is a no-op. The first two arguments point at a local variable here, so the
    // call must not try to free them.
    YSafeDelete(&deaths, &deaths, nullptr);
    EXPECT_EQ(deaths, 1);
}
