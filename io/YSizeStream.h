#pragma once

#include "core/YTypes.h"
#include "io/YStream.h"

// A window of fixed length onto an inner stream, so that a reader of one
// entry of a container cannot run past the entry's end. Read and Write assume
// the inner stream stands at the window's start plus its position, as it does
// when nothing else moves it; a seekable window puts it there on Seek.
class YSizeStream : public YStream {
public:
    YSizeStream();
    // ReleaseTarget.
    ~YSizeStream() override;

    YSizeStream(const YSizeStream&) = delete;
    YSizeStream& operator=(const YSizeStream&) = delete;

    // Lays the window over inner's next length bytes. A seekable window
    // remembers inner's position as its start. A previously owned inner
    // stream is released first.
    void Init(YStream* inner, int64 length, bool seekable, bool ownsInner);
    // Deletes the inner stream when the window owns it.
    void ReleaseTarget();

    YStream* GetSubStream() override;
    // Reads at most up to the window's end.
    int32 Read(void* data, int32 count) override;
    // Writes what fits; what does not throws "The stream cannot be written,
    // because its size is out of range." (code 256) after the part that fits.
    void Write(const void* data, int32 count) override;
    // Clamped to the window; throws "Seeking operation is forbidden for the
    // size-stream." (code 256) on a window that is not seekable.
    void Seek(int64 offset, int32 origin) override;
    int64 GetPosition() override;
    void Flush() override;
    bool IsEnd() override;
    int64 GetSize() override;
    bool IsOpen() override;

private:
    YStream& Inner();

    YStream* inner_ = nullptr;
    bool ownsInner_ = false;
    bool seekable_ = false;
    int64 start_ = 0;
    int64 position_ = 0;
    int64 length_ = 0;
};
