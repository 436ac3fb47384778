#include "core/YByteStream.h"

// Out of line so the type information lives in the core library.
YByteStream::~YByteStream() {}
