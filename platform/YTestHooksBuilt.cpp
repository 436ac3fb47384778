#include "platform/YPersonsRun.h"

// Linked only into the test form of a program (the test programs, and
// TestForm/Setup.app's setup.bin): there the test hooks are read in
// a process with root's ids too, as the tests run as root. It replaces the
// weak answer of YPersonsRun.cpp.
namespace YPlatform {

bool TestHooksBuilt() { return true; }

}  // namespace YPlatform
