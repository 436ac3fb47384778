#pragma once

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"

// Writes a self-extracting archive: whatever the file holds when it is opened
// is the program (the stub), everything written afterwards is the payload,
// and closing appends the trailer "YSFXYSFX" with the payload length as a
// little-endian int64.
class YSfxCreator : public YFileStream {
public:
    YSfxCreator() {}
    // Finishes the archive; an error there is swallowed.
    ~YSfxCreator() override;

    // Finishes an archive still open, then opens the file at path for
    // writing at its end (a missing file is created empty).
    void Open(const YString& path);
    // Writes the trailer when the file grew past the payload start, then
    // closes the file. Closing a closed creator does nothing.
    void Close() override;

    int64 PayloadStart() const { return payloadStart_; }

private:
    int64 payloadStart_ = 0;
};
