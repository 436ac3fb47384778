#include "platform/YPersonsRun.h"

// Linked only into the test form of a program (the test programs, and
// setup.bin where YLIB_TEST_HOOKS is on): there the test hooks are read in
// a process with root's ids too, as the tests run as root. It replaces the
// weak answer of YPersonsRun.cpp.
namespace YPlatform {

bool TestHooksBuilt() { return true; }

}  // namespace YPlatform
