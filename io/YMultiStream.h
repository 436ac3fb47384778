#pragma once

#include "core/YList.h"
#include "core/YTypes.h"
#include "io/YStream.h"

// A fan-out writer: every Write and Flush goes to each listed stream in list
// order. The listed streams are not owned and must outlive the fan-out.
class YMultiStream : public YStream {
public:
    YMultiStream();
    ~YMultiStream() override;

    YMultiStream(const YMultiStream&) = delete;
    YMultiStream& operator=(const YMultiStream&) = delete;

    // Appends a stream to the list.
    void Add(YStream* stream);

    void Write(const void* data, int32 count) override;
    void Flush() override;
    // printf into every listed stream; texts are cut after 8190 characters.
    virtual void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    YList<YStream*> streams_;
};
