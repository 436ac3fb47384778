/*
 * Hands out the next field's text, moving on even when it is empty.
 */
#include "core/YScan.h"

YScan& YScan::NextString(YString& out) {
    Body& body = *body_;
    if (body.next < body.found && body.next < kMaxFields) {
        out = body.fields[body.next].text;
        ++body.next;
    }
    return *this;
}
