/*
 * Rethrows the exception being handled to sort it by type, then makes the message in a second
 * guarded step, so a failing translation still yields plain text.
 */
#include "setup/engine/YWorkerFailure.h"

#include <exception>
#include <new>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"

YString YWorkerFailureText() noexcept {
    const char* plain = "Setup failed for an unknown reason.";
    try {
        // Needs an exception in flight: with none being handled, a bare throw ends the program.
        throw;
    } catch (const YException& e) {
        // Shares the message's text: nothing to allocate.
        if (e.Message().Length() > 0) return e.Message();
    } catch (const std::bad_alloc&) {
        plain = "Setup ran out of memory.";
    } catch (const std::exception& e) {
        try {
            return YFormat::Create(YTranslate(YString("Setup failed: {0}"))).ArgText(e.what()).GetResult();
        } catch (...) {
            plain = "Setup failed.";
        }
    } catch (...) {
    }
    try {
        return YTranslate(YString(plain));
    } catch (...) {
        return YString(plain);
    }
}
