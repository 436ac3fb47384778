#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/YException.h"
#include "core/YSharedBuffer.h"
#include "core/YString.h"
#include "platform/YFileFaults.h"
#include "tests/support/YTestSupport.h"

namespace yfiletest {

// UTF-8 texts to strings and back.
inline YString S(const std::string& text) {
    YString s;
    if (text.empty()) return s;
    YSharedBuffer b;
    b.Resize(static_cast<int32>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) b.Writable().Data()[i] = static_cast<uint8>(text[i]);
    s.AssignUtf8(b);
    return s;
}

inline std::string Str(const YString& s) {
    const YSharedBuffer b = s.ToUtf8(false);
    return std::string(reinterpret_cast<const char*>(b.Data()), static_cast<size_t>(b.Size()));
}

// An absolute path below the test's folder.
inline std::string P(const std::string& relative) { return ytest::TempDir() + "/" + relative; }

struct Thrown {
    bool thrown = false;
    std::string message;
    int32 code = -1;
};

// Runs the call and reports the YException it threw, if any.
inline Thrown Catch(const std::function<void()>& call) {
    Thrown t;
    try {
        call();
    } catch (const YException& e) {
        t.thrown = true;
        t.message = Str(e.Message());
        t.code = e.Code();
        EXPECT_EQ(e.Context().Length(), 0);
    }
    return t;
}

// Clears injected file faults after each test.
class FileTest : public ::testing::Test {
protected:
    void TearDown() override { YPlatform::ClearFileFaults(); }
};

}  // namespace yfiletest
