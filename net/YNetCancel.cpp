/*
 * Turns the first call of Cancel into a lasting wake-up: the flag is set first, then the eventfd
 * becomes and stays readable.
 */
#include "net/YNetCancel.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

YNetCancel::YNetCancel() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

YNetCancel::~YNetCancel() {
    if (wake_ != -1) ::close(wake_);
}

void YNetCancel::Cancel() {
    if (cancelled_.exchange(true)) return;
    if (wake_ != -1) {
        const uint64_t one = 1;
        // Stays readable: it is never read.
        (void)!::write(wake_, &one, sizeof(one));
    }
}
