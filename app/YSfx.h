#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"
#include "io/YSizeStream.h"

// The payload appended to the running program's own file, as a window that
// reads it from offset 0 to its length. Without a payload the window stays
// closed (IsOpen answers false) and reading it is an error.
class YSfx : public YSizeStream {
public:
    // Opens the file named by the module object's path; its errors pass on.
    YSfx();
    ~YSfx() override;

    // Looks for the trailer "YSFXYSFX" and the payload length at the end of
    // the file at path.
    void Open(const YString& path);
    // A new stream, owned by the caller, over the program without its
    // payload: the whole file when there is none.
    YStream* OpenStub();

private:
    YFileStream programFile_;
    int64 stubLength_ = 0;
};
