#pragma once
#include <atomic>
#include <mutex>

#include "core/YCodePageData.h"
#include "core/YEncoding.h"
#include "core/YList.h"
#include "core/YListSort.h"
#include "core/YString.h"
#include "core/YTypes.h"

namespace YEncoding {

// One entry of a page's reverse table: a character and the byte that encodes it.
struct ReverseEntry {
    char16 character;
    uint8 byte;
};

// A single-byte code page: its names (primary first, null after the last),
// the characters of the bytes 0x80..0xFF, and the reverse table, built on the
// first encoding: 32 buckets chosen by character AND 31, each sorted by
// character, and the number of entries in all of them (0: not built).
struct CodePage {
    const char* names[kCodePageNameSlots];
    char16 table[128];
    YBucketedList<ReverseEntry, 32> reverse;
    std::atomic<bool> reverseReady{false};
};

// The codec of one code page. There are exactly 28, one per page; a codec is
// reachable through FindCodec only, which gives it its page.
class TableCodec : public Codec {
public:
    TableCodec() {}

    // The page's primary name.
    YString GetName() override;
    // Byte by byte through the table; a 0 byte ends the text; undefined bytes give U+FFFD.
    YString Decode(const YSharedBuffer& bytes) override;
    // A character the page lacks is refused: "The character U+XXXX has no
    // byte in the encoding {name}." (kInvalidArgument), and nothing is
    // returned. Write refuses in the same way before it stores any byte of
    // the text, so the writer keeps only what it held before.
    YSharedBuffer Encode(const YString& text, bool withTerminator) override;
    bool ReadLine(YTextReader& reader, YString& line) override;
    bool ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) override;
    void Write(YTextWriter& writer, const YString& text) override;

    // Builds the page's reverse table unless it is built already.
    void BuildReverseTable();

private:
    friend struct RegistryAccess;

    CodePage& Page();

    CodePage* page_ = nullptr;
};

// The process-wide codec for an encoding label: the empty label gives the
// ASCII codec; "utf8" and "utf-8" the UTF-8 codec; "utf16" and "utf-16" the
// UTF-16 codec; any other label a code page by its name or an alias. Labels
// compare without regard to case and are not trimmed. An unknown label
// throws "No codec found for encoding {0}.".
Codec* FindCodec(const YString& name);

// Start-up and exit steps, called by the core's start-up table in its order.
void CreateTableCodecs();
void CreateCodecNameTable();
void ReleaseCodecNameTable();
void CreateCodecs();
void CreateCodePages();
void ReleaseCodePages();

}  // namespace YEncoding

// Empties the codec-name table and every page's reverse table; both are
// built again on their next use. The module calls it while it is destroyed.
void YResetCodecRegistry();
