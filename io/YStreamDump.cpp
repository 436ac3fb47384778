/*
 * Turns a whole stream into C source text, reading one row of values per Read and building the
 * result in memory. The declared array size comes from GetSize, and the loop runs until that many
 * bytes have arrived, so declaration and values agree. The position the caller had is not
 * restored.
 */
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "io/YStream.h"

YString YStream::DumpAsCArray(const YString& prefix, const YString& name, int32 bytesPerLine, bool hex,
                              const YString& indent) {
    if (bytesPerLine < 1)
        throw YException(YString(), YString("Invalid number of bytes per line."), YException::kInvalidArgument);
    Seek(0, kBegin);
    const int64 size = GetSize();

    YString text(prefix);
    if (prefix.Length() > 0)
        text.AppendText(" ");
    text.Append(YFormat::Create(YString("unsigned char {0}[{1}] = {{")).Arg(name).ArgInt64(size).GetResult());
    text.AppendNewline();

    static const char kDigits[] = "0123456789ABCDEF";
    std::vector<uint8> line(static_cast<size_t>(bytesPerLine));
    int64 done = 0;
    while (done < size) {
        const int64 left = size - done;
        const int32 want = left < bytesPerLine ? static_cast<int32>(left) : bytesPerLine;
        const int32 got = Read(line.data(), want);
        // A stream shorter than its size would leave the array incomplete.
        if (got <= 0)
            ThrowReadError();
        done += got;
        text.Append(indent);
        for (int32 i = 0; i < got; ++i) {
            if (hex) {
                // The high four bits pick the first digit and the low four the second: 60 gives
                // 0x3C.
                const char value[5] = {'0', 'x', kDigits[line[i] >> 4], kDigits[line[i] & 0xF], 0};
                text.AppendText(value);
            } else {
                text.Append(YString::FromInt64(line[i], 10, 0, ' '));
            }
            text.AppendText(",");
        }
        // Only the last row loses its final comma. With size 0 the loop is not entered, so the
        // opening line stays whole.
        if (done >= size)
            text.Truncate(text.Length() - 1);
        text.AppendNewline();
    }
    text.AppendText("};");
    return text;
}
