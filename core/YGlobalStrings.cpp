/*
 * Creates one shared string list under call_once, so concurrent first calls get the same object.
 */
#include "core/YGlobalStrings.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

std::once_flag gCreated;
YList<YString>* gList = nullptr;

void ClearAtExit() {
    YClearGlobalStringList();
}

}  // namespace

YList<YString>& YGlobalStringList() {
    std::call_once(gCreated, [] {
        gList = new YList<YString>;
        std::atexit(ClearAtExit);
    });
    return *gList;
}

void YClearGlobalStringList() {
    // Null until the list is first requested; there is nothing to clear then.
    if (gList != nullptr) gList->Clear();
}
