/*
 * Reads the child run's web times from a test hook and hands them over only when the whole text is
 * valid, leaving the caller's struct untouched otherwise.
 */
#include "setup/app/YTestWebTimes.h"

#include <cstdio>
#include <cstring>

#include "platform/YPersonsRun.h"

bool YReadTestWebTimes(YTestWebTimes* times) {
    const char* text = YPlatform::TestHook("YLIB_TEST_WEB_TIMES");
    if (text == nullptr) return false;
    YTestWebTimes read;
    // Three or four numbers and nothing after them.
    int three = -1, four = -1;
    // For "5,20,30" three becomes 7 and four stays -1; a trailing comma makes the length 8, which
    // is refused.
    std::sscanf(text, "%d,%d,%d%n,%d%n", &read.pause, &read.request, &read.range, &three, &read.answer, &four);
    const size_t length = std::strlen(text);
    if (four >= 0 ? size_t(four) != length : (three < 0 || size_t(three) != length)) return false;
    if (four < 0) read.answer = 0;
    if (read.pause < 0 || read.request <= 0 || read.range <= 0 || read.answer < 0) return false;
    *times = read;
    return true;
}
