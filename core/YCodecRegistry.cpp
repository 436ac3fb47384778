/*
 * Finds the codec for an encoding label and converts single-byte text through tables of 128
 * characters. The start-up steps construct codecs, name table and pages in raw storage; the first
 * lookup of a code-page label then links each codec to its page and fills the name table. Encoding
 * needs the opposite direction, so a page gets its reverse table when it is first used for that.
 * One lock guards the building and emptying of both kinds of table, while a flag per table lets
 * later calls skip the lock.
 */
#include "core/YCodecRegistry.h"

#include <new>

#include "core/YByteStream.h"
#include "core/YCoreStatics.h"
#include "core/YException.h"
#include "core/YFormat.h"

namespace YEncoding {
namespace {

// {label, codec}: the label borrows the page's name text.
struct NameEntry {
    YString name;
    TableCodec* codec;
};

}  // namespace
}  // namespace YEncoding

template <>
struct YIsRelocatable<YEncoding::NameEntry> : std::true_type {};

namespace YEncoding {

struct RegistryAccess {
    static void SetPage(TableCodec& codec, CodePage* page) { codec.page_ = page; }
};

namespace {

typedef YBucketedList<NameEntry, 32> NameTable;

// The objects live in raw storage that the start-up steps construct, so that
// no static destructor runs behind the ordered exit steps.
alignas(TableCodec) unsigned char gCodecStorage[sizeof(TableCodec) * kCodePageCount];
TableCodec* gTableCodecs = nullptr;
alignas(NameTable) unsigned char gNameTableStorage[sizeof(NameTable)];
alignas(CodePage) unsigned char gPageStorage[sizeof(CodePage) * kCodePageCount];
NameTable* gNameTable = nullptr;
CodePage* gPages = nullptr;

// Guards the lazy builds: the name table and the reverse tables.
std::mutex gBuildLock;
// Set with release and read with acquire, so a thread that sees true also sees the entries and
// page links written before it.
std::atomic<bool> gNameTableBuilt{false};

int32 CompareNames(const NameEntry& a, const NameEntry& b) {
    return YString::CompareNoCase(a.name, 0, b.name, 0, 0x7FFFFFFF);
}

// Only the characters count, so a search key can carry any byte. Both fit in int32, so the
// difference cannot overflow.
int32 CompareReverse(const ReverseEntry& a, const ReverseEntry& b) {
    return int32(a.character) - int32(b.character);
}

bool SameLabel(const YString& name, const char* label) {
    return YString::CompareNoCase(name, 0, YString(label), 0, 0x7FFFFFFF) == 0;
}

void EnsureStarted() {
    if (!gPages)
        YInitializeCoreStatics();
}

void BuildNameTable() {
    if (gNameTableBuilt.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(gBuildLock);
    if (gNameTableBuilt.load(std::memory_order_relaxed))
        return;
    for (int32 i = 0; i < kCodePageCount; ++i) {
        // The link is made here and never undone: a codec obtained before the tables are emptied
        // still has its page.
        RegistryAccess::SetPage(gTableCodecs[i], &gPages[i]);
        for (const char* name : gPages[i].names) {
            if (!name)
                break;
            const NameEntry entry{YString(name), &gTableCodecs[i]};
            gNameTable->Add(YString::HashNoCase(entry.name), entry, &CompareNames);
        }
    }
    gNameTableBuilt.store(true, std::memory_order_release);
}

void EmptyNameTable() {
    std::lock_guard<std::mutex> lock(gBuildLock);
    if (gNameTable)
        gNameTable->Clear();
    gNameTableBuilt.store(false, std::memory_order_release);
}

void EmptyReverseTable(CodePage& page) {
    std::lock_guard<std::mutex> lock(gBuildLock);
    page.reverse.Clear();
    page.reverseReady.store(false, std::memory_order_release);
}

// The byte of c in the page, or -1 when the page lacks it.
int32 ByteOf(const CodePage& page, char16 c) {
    // ASCII needs no table: 'A' gives 65. Above that the reverse table must have been built; if
    // byte 0x80 of a page stands for U+20AC, the search looks in bucket 0x20AC AND 31 = 12 and
    // gives 128.
    if (c < 0x80)
        return c;
    const ReverseEntry key{c, 0};
    const ReverseEntry* hit = page.reverse.Find(c, key, &CompareReverse);
    return hit ? hit->byte : -1;
}

// The byte of c in the page; a character the page lacks is refused, so that
// no text is ever written shorter than it is.
uint8 RequireByte(const CodePage& page, char16 c) {
    const int32 b = ByteOf(page, c);
    if (b < 0)
        throw YException(YString(),
                         YFormat::Create("The character U+{0x;04} has no byte in the encoding {1}.")
                             .ArgUInt64(c)
                             .ArgText(page.names[0])
                             .GetResult(),
                         YException::kInvalidArgument);
    return uint8(b);
}

// Replaces the used-up bytes with new ones. The count is held between 0 and the buffer size, so
// filled never points past the buffer, whatever the stream returns.
bool Refill(YTextReader& reader) {
    const int32 got = reader.stream->Read(reader.buffer.Data(), reader.buffer.Size());
    reader.position = 0;
    reader.filled = got <= 0 ? 0 : (got < reader.buffer.Size() ? got : reader.buffer.Size());
    return reader.filled > 0;
}

// Writes out only when a further byte finds the buffer full: with room for 4 bytes, the fifth call
// sends four and stores its own at index 0. The last bytes stay in the buffer until something else
// writes them.
void PutByte(YTextWriter& writer, uint8 b) {
    if (writer.used >= writer.buffer.Size() && writer.used > 0) {
        writer.stream->Write(writer.buffer.Data(), writer.used);
        writer.used = 0;
    }
    writer.buffer.Data()[writer.used++] = b;
}

}  // namespace

// --- Start-up and exit ---

void CreateTableCodecs() {
    TableCodec* codecs = reinterpret_cast<TableCodec*>(gCodecStorage);
    for (int32 i = 0; i < kCodePageCount; ++i)
        new (&codecs[i]) TableCodec();  // page pointers stay null until the name table is built
    gTableCodecs = codecs;
}

void CreateCodecNameTable() {
    gNameTable = new (gNameTableStorage) NameTable();
    gNameTableBuilt.store(false);
}

// The table object itself stays constructed, so a lookup in a later exit step can fill it again.
void ReleaseCodecNameTable() { EmptyNameTable(); }

void CreateCodecs() {
    ASCIICodec::Instance();
    UTF8Codec::Instance();
    UTF16Codec::Instance();
}

void CreateCodePages() {
    CodePage* pages = reinterpret_cast<CodePage*>(gPageStorage);
    for (int32 i = 0; i < kCodePageCount; ++i) {
        CodePage* page = new (&pages[i]) CodePage();
        for (int32 n = 0; n < kCodePageNameSlots; ++n)
            page->names[n] = kCodePages[i].names[n];
        for (int32 b = 0; b < 128; ++b)
            page->table[b] = char16(kCodePages[i].table[b]);
    }
    // Set last: EnsureStarted takes a non-null gPages as the sign that codecs, name table and
    // pages exist.
    gPages = pages;
}

void ReleaseCodePages() {
    for (int32 i = kCodePageCount - 1; i >= 0; --i)
        EmptyReverseTable(gPages[i]);
}

// --- Lookup ---

Codec* FindCodec(const YString& name) {
    if (name.Length() == 0)
        return &ASCIICodec::Instance();
    if (SameLabel(name, "utf8") || SameLabel(name, "utf-8"))
        return &UTF8Codec::Instance();
    if (SameLabel(name, "utf16") || SameLabel(name, "utf-16"))
        return &UTF16Codec::Instance();
    // The fixed labels above need neither start-up nor the name table. For the rest, EnsureStarted
    // must come before BuildNameTable, which uses the objects made at start-up.
    EnsureStarted();
    BuildNameTable();
    const NameEntry key{name, nullptr};
    const NameEntry* hit = gNameTable->Find(YString::HashNoCase(name), key, &CompareNames);
    if (hit && hit->codec)
        return hit->codec;
    throw YException(YString(), YFormat::Create("No codec found for encoding {0}.").Arg(name).GetResult(),
                     YException::kGeneral);
}

// --- Table codec ---

CodePage& TableCodec::Page() {
    // The page is null until BuildNameTable has run, which FindCodec sees to before it returns a
    // table codec.
    if (!page_)
        throw YException(YString(), YString("The code-page codec has no page."), YException::kNotInitialized);
    return *page_;
}

YString TableCodec::GetName() { return YString(Page().names[0]); }

YString TableCodec::Decode(const YSharedBuffer& bytes) {
    const CodePage& page = Page();
    const uint8* data = bytes.Data();
    const int32 size = bytes.Size();
    int32 n = 0;
    // The length is settled first, so the text is sized once: the hexadecimal bytes 41 80 00 42
    // give n = 2, then 'A' and table[0].
    while (n < size && data[n] != 0)
        ++n;
    YString text;
    text.Reserve(n + 1);
    char16* out = text.WritableChars();
    for (int32 i = 0; i < n; ++i)
        out[i] = data[i] < 0x80 ? char16(data[i]) : page.table[data[i] - 0x80];
    text.SetLength(n);
    return text;
}

void TableCodec::BuildReverseTable() {
    CodePage& page = Page();
    if (page.reverseReady.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(gBuildLock);
    // Looked at again under the lock: a thread that waited for another's build would otherwise add
    // all 128 entries twice.
    if (page.reverse.total == 0) {
        for (int32 i = 0; i < 128; ++i) {
            const ReverseEntry entry{page.table[i], uint8(0x80 + i)};
            page.reverse.Add(entry.character, entry, &CompareReverse);
        }
    }
    page.reverseReady.store(true, std::memory_order_release);
}

YSharedBuffer TableCodec::Encode(const YString& text, bool withTerminator) {
    BuildReverseTable();
    const CodePage& page = Page();
    const int32 n = text.Length();
    YSharedBuffer bytes;
    bytes.Resize(n + (withTerminator ? 1 : 0));
    uint8* out = bytes.Writable().Data();
    for (int32 i = 0; i < n; ++i)
        out[i] = RequireByte(page, text.CharAt(i));
    if (withTerminator)
        out[n] = 0;
    return bytes;
}

void TableCodec::Write(YTextWriter& writer, const YString& text) {
    if (!writer.stream || writer.buffer.Size() < 1)
        throw YException(YString(), YString("The text writer is not open."), YException::kNotInitialized);
    BuildReverseTable();
    const CodePage& page = Page();
    const int32 n = text.Length();
    // The whole text is checked first: a refused text leaves nothing of
    // itself in the writer.
    for (int32 i = 0; i < n; ++i)
        RequireByte(page, text.CharAt(i));
    for (int32 i = 0; i < n; ++i)
        PutByte(writer, uint8(ByteOf(page, text.CharAt(i))));
}

bool TableCodec::ReadLine(YTextReader& reader, YString& line) {
    bool whole;
    return ReadLinePart(reader, line, 0x7FFFFFFF, whole);
}

bool TableCodec::ReadLinePart(YTextReader& reader, YString& line, int32 atLeast, bool& whole) {
    whole = true;
    if (!reader.stream || reader.buffer.Size() < 1)
        throw YException(YString(), YString("The text reader is not open."), YException::kNotInitialized);
    const CodePage& page = Page();
    line.Clear();
    char16 block[64];
    int32 count = 0;
    for (;;) {
        if (reader.position >= reader.filled && !Refill(reader))
            break;
        const uint8 b = reader.buffer.Data()[reader.position];
        const char16 c = b < 0x80 ? char16(b) : page.table[b - 0x80];
        // The position has not moved yet, so this character opens the next part.
        if (c != 0 && c != '\n' && c != '\r' && line.Length() + count >= atLeast) {
            whole = false;
            line.AppendChars(block, count);
            return true;
        }
        ++reader.position;
        if (c == 0 || c == '\n') {
            line.AppendChars(block, count);
            return true;
        }
        // Carriage returns are dropped wherever they stand, not only before a line feed.
        if (c == '\r')
            continue;
        block[count++] = c;
        if (count == 64) {
            line.AppendChars(block, count);
            count = 0;
        }
    }
    // At the end of the stream a last line without a line feed still counts; false means that no
    // text was left.
    line.AppendChars(block, count);
    return line.Length() > 0;
}

}  // namespace YEncoding

void YResetCodecRegistry() {
    using namespace YEncoding;
    // Each of these calls takes the lock for itself, so it must not be held here.
    EmptyNameTable();
    if (gPages)
        for (int32 i = 0; i < kCodePageCount; ++i)
            EmptyReverseTable(gPages[i]);
}

// --- Reader and writer binding ---

void YTextReader::Open(YByteStream& from, const YString& encoding, int32 bufferSize) {
    if (bufferSize < 1)
        throw YException(YString(), YString("The read buffer of a text reader needs at least one byte."),
                         YException::kInvalidArgument);
    // Size and label are checked before any field changes, so a refusal of either leaves the
    // reader as it was.
    YEncoding::Codec* found = YEncoding::FindCodec(encoding);
    source = &from;
    codec = found;
    codec->ReadHeader(from);
    stream = &from;
    position = 0;
    filled = 0;
    buffer.Resize(bufferSize);
}

// Position and buffered bytes stay, so the new codec takes over in mid-stream; no header is read.
void YTextReader::SetEncoding(const YString& encoding) { codec = YEncoding::FindCodec(encoding); }

void YTextWriter::Open(YByteStream& to, const YString& encoding) {
    YEncoding::Codec* found = YEncoding::FindCodec(encoding);
    target = &to;
    codec = found;
    codec->WriteHeader(to);
    used = 0;
    stream = &to;
    buffer.Resize(kBufferSize);
}
