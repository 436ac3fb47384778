#pragma once
#include <cstddef>
#include <sys/types.h>

// The operating system's random source, for keys and anything else that must
// not be guessed.
namespace YPlatform {

// Fills all `count` bytes; a short read or an interrupted one is read on.
// Returns 0, or the errno of the source (EIO when it stops giving bytes).
int FillRandom(void* buffer, size_t count);

// Tests put a source of fixed bytes or a failing one in place of the
// system's. It answers as getrandom does: the bytes given, or -1 with errno
// set. nullptr returns to the system's source.
using RandomSource = ssize_t (*)(void* buffer, size_t count);
void SetRandomSource(RandomSource source);

}  // namespace YPlatform
