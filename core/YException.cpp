/*
 * Keeps the context, message and code for whoever catches the exception.
 */
#include "core/YException.h"

YException::YException(const YString& context, const YString& message, int32 code)
    : context_(context), message_(message), code_(code) {}

YException::~YException() {}
