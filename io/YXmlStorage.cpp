/*
 * Moves XML item trees between files, the clipboard and zlib streams, and keeps binary values as
 * hexadecimal text in text_. The file methods open or replace a file and leave the document format
 * to Load and Save. Binary values pass through a chain of streams: writing runs from zlib through
 * hex into memory, reading pulls the same chain the other way. A writing zlib stream must be
 * finished before the text behind it is taken.
 */
#include "core/YCodecRegistry.h"
#include "core/YEncoding.h"
#include "core/YException.h"
#include "core/YTranslation.h"
#include "io/YClipboardData.h"
#include "io/YDispatchStream.h"
#include "io/YZLibStream.h"
#include "io/YMemoryStream.h"
#include "io/YXmlFileAccess.h"
#include "io/YXmlItem.h"

void YXmlItem::LoadFile(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForLoading(path);
    Load(*file);
}

void YXmlItem::SaveFile(const YString& path, bool compact, const YString& encoding) const {
    // An unknown encoding fails before anything is touched.
    YEncoding::FindCodec(encoding);
    YLibraryInternals::ReplaceFileWith(path, [&](YStream& file) { Save(file, compact, encoding); });
}

void YXmlItem::LoadFromClipboard(const YString& type) {
    YMemoryStream stream;
    YReadClipboardData(type, stream);
    Load(stream);
}

// --- Compressed documents -------------------------------------------------------

void YXmlItem::SaveCompressed(YStream& stream, const YString& encoding) const {
    YZLibStream compressed(&stream, true, 100);
    Save(compressed, true, encoding);
    // Must follow Save, which has flushed its text by now: this ends the zlib data, and closing an
    // unfinished writing stream throws.
    compressed.Finish();
}

void YXmlItem::SaveCompressedFile(const YString& path, const YString& encoding) const {
    YEncoding::FindCodec(encoding);
    YLibraryInternals::ReplaceFileWith(path, [&](YStream& file) { SaveCompressed(file, encoding); });
}

void YXmlItem::LoadCompressed(YStream& stream) {
    // The document may begin in the middle of the stream, so the second attempt returns here and
    // not to 0.
    const int64 start = stream.GetPosition();
    try {
        YZLibStream compressed(&stream, false, 100);
        // An answer of false becomes an exception so that it leads to the plain attempt just as
        // broken zlib data does.
        if (!Load(compressed))
            throw YException(YString(), YString("The compressed document is empty."), YException::kDataFailure);
        return;
    } catch (const YException&) {
    }
    // Not zlib data: the same bytes as plain text.
    stream.Seek(start, YStream::kBegin);
    Load(stream);
}

void YXmlItem::LoadCompressedFile(const YString& path) {
    std::unique_ptr<YStream> file = YLibraryInternals::OpenXmlFileForReading(path);
    LoadCompressed(*file);
}

// --- Binary values --------------------------------------------------------------

namespace {

void TakeHexText(YString& text, YMemoryStream& hex) {
    const YSharedBuffer& buffer = hex.GetBuffer();
    YString result;
    result.AppendBytes(reinterpret_cast<const char*>(buffer.Data()), hex.GetLength());
    text = result;
}

// Reads the item's hexadecimal text through an inflating stream.
struct InflatedText {
    // The order of the members matters: hex points to text and zlib to hex, so each is built after
    // what it reads and destroyed before it. A copy of the struct would still point into the
    // original.
    YMemoryStream text;
    YHexaStream hex;
    YZLibStream zlib;
    explicit InflatedText(const YString& hexText) : hex(&text), zlib(&hex, false, 100) {
        text.AttachShared(hexText.ToAscii(false));
    }
};

}  // namespace

void YXmlItem::SetBinaryText(const void* data, int32 length, bool compressed) {
    if (length < 0 || (length > 0 && !data))
        throw YException(YString(), YString("Invalid binary value."), YException::kInvalidArgument);
    YMemoryStream text;
    {
        YHexaStream hex(&text);
        if (compressed) {
            YZLibStream zlib(&hex, true, 100);
            zlib.Write(data, length);
            zlib.Finish();
        } else {
            hex.Write(data, length);
        }
    }
    TakeHexText(text_, text);
}

void YXmlItem::SetBinaryTextFromStream(YStream& stream, bool compressed) {
    if (!compressed) {
        text_ = YStream::ReadAllAsHex(stream, true);
        return;
    }
    YMemoryStream text;
    {
        YHexaStream hex(&text);
        YZLibStream zlib(&hex, true, 100);
        // The compressed value covers the whole stream, wherever the caller left its position.
        stream.Seek(0, YStream::kBegin);
        YStreamCopyAll(stream, zlib);
        zlib.Finish();
    }
    TakeHexText(text_, text);
}

void YXmlItem::GetBinaryValue(YStream& stream, bool compressed) const {
    const int64 start = stream.GetPosition();
    if (compressed) {
        InflatedText source(text_);
        YStreamCopyAll(source.zlib, stream);
    } else {
        YWriteHexAsBytes(stream, text_);
    }
    // Leaves the caller's stream at the first byte of the value, ready to be read.
    stream.Seek(start, YStream::kBegin);
}

void YXmlItem::GetBinaryValueInto(void* buffer, int32 length, bool compressed) const {
    if (length < 0 || (length > 0 && !buffer))
        throw YException(YString(), YString("Invalid binary value buffer."), YException::kInvalidArgument);
    uint8* out = static_cast<uint8*>(buffer);
    if (compressed) {
        InflatedText source(text_);
        int32 got = 0;
        // One Read may deliver fewer bytes than asked. If the data end early, the call throws with
        // part of the buffer already filled.
        while (got < length) {
            const int32 n = source.zlib.Read(out + got, length - got);
            if (n <= 0)
                break;
            got += n;
        }
        if (got < length)
            throw YException(YString(), YTranslate("Value doesn't have correct format."), YException::kGeneral);
        return;
    }
    // Never beyond the buffer: a longer value stops at length bytes.
    int32 n = text_.Length() / 2;
    // Text of 10 digits holds 5 bytes; with length 3 only 3 are written. A shorter value leaves
    // the rest of the buffer as it was.
    if (n > length)
        n = length;
    for (int32 i = 0; i < n; ++i) {
        const char16 high = text_.CharAt(2 * i);
        const char16 low = text_.CharAt(2 * i + 1);
        // The high digit comes first: 3 and F give 0x30 | 0x0F = 0x3F.
        out[i] = uint8((YHexDigitValue(high) << 4) | YHexDigitValue(low));
    }
}
