/*
 * Fills TAR header records, writes the closing zero blocks and positions an existing archive for
 * more members. A header takes two steps, Init and then SetChecksum, since the sum covers the
 * other fields; a change after that needs a new sum. Numbers are stored as octal text, and sizes
 * and times too wide for their field are refused or clamped first.
 */
#include "io/YTarWriter.h"

#include <cstring>

#include "core/YDateTime.h"
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YSharedBuffer.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YStream.h"

namespace {

const char kInvalidArchive[] = "Invalid TAR archive to append.";
// 11 digits of 3 bits make 33 bits, so the limit is 8589934591.
const int64 kLargestSize = (int64(1) << 33) - 1;  // eleven octal digits
const int32 kMaxNameBytes = 100;

[[noreturn]] void Throw(const char* pattern, const YString& argument, int32 code) {
    throw YException("", YFormat::Create(YTranslate(pattern)).Arg(argument).GetResult(), code);
}

// digits octal digits with leading zeros, then a 0 byte.
void WriteOctal(char* field, uint64 value, int32 digits) {
    for (int32 i = digits - 1; i >= 0; --i) {
        // The lowest three bits give the last digit: 1000 with 11 digits becomes 00000001750. Bits
        // beyond the digits are dropped, so callers keep the value in range and field holds digits
        // + 1 bytes.
        field[i] = char('0' + (value & 7));
        value >>= 3;
    }
    field[digits] = 0;
}

void CheckName(const YString& name) {
    // Counts the bytes of the 8-bit form, which is the one Init stores; exactly 100 are accepted.
    if (name.ToAscii(false).Size() > kMaxNameBytes) Throw("TAR member name \"{0}\" is longer than 100 bytes.", name, YException::kGeneral);
}

}  // namespace

void YTarHeader::Init(const YString& memberName, int64 memberSize, bool isFolder, const char* modeText) {
    // Checked before anything changes, so a refused member leaves the record.
    CheckName(memberName);
    if (memberSize < 0 || memberSize > kLargestSize) {
        Throw("File \"{0}\" is too large for a TAR archive.", memberName, YException::kGeneral);
    }
    YDateTime now;
    now.SetNowUniversal();
    int64 seconds = now.ToSecondsSince(1970);
    // A clock set before 1970 would otherwise turn into a huge unsigned number in WriteOctal.
    if (seconds < 0) seconds = 0;
    if (seconds > kLargestSize) seconds = kLargestSize;

    std::memset(this, 0, sizeof(*this));
    const YSharedBuffer ascii = memberName.ToAscii(false);
    // A name of 100 bytes fills the field with no 0 byte after it; a shorter one is ended by the
    // cleared record.
    std::memcpy(name, ascii.Data(), size_t(ascii.Size()));
    // Copies at most seven characters, so the eighth byte stays 0.
    std::strncpy(mode, modeText, sizeof(mode) - 1);
    std::memcpy(uid, "0000000", 7);
    std::memcpy(gid, "0000000", 7);
    WriteOctal(size, uint64(isFolder ? 0 : memberSize), 11);
    WriteOctal(mtime, uint64(seconds), 11);
    type[0] = isFolder ? '5' : '0';
    linkName[0] = '0';
}

void YTarHeader::SetChecksum() {
    std::memset(checksum, ' ', sizeof(checksum));
    const uint8* bytes = reinterpret_cast<const uint8*>(this);
    uint32 sum = 0;
    // The zero padding adds nothing, so this is also the sum of the whole 512-byte block. It is at
    // most 257 * 255 = 65535, octal 177777, which fits six digits.
    for (size_t i = 0; i < sizeof(*this); ++i) sum += bytes[i];
    WriteOctal(checksum, sum, 6);  // the eighth byte keeps its blank
}

void YTarWriteEndBlocks(YStream& stream) { YStream::WriteBytes(stream, 0, 1024); }

void YTarOpenForAppend(const YString& path, YFileStream& stream) {
    if (!YFile::Exists(path)) {
        stream.Open(path, YFileStream::kWrite | YFileStream::kCreate);
        return;
    }
    stream.Open(path, YFileStream::kRead | YFileStream::kWrite);
    const int64 size = stream.GetSize();
    // An existing empty file is refused too. Whole blocks also keep the append position at a
    // multiple of 512, on which the padding of later members relies.
    if (size % 512 != 0 || size < 1024) Throw(kInvalidArchive, path, YException::kGeneral);
    // The next member overwrites the end blocks: anything else there would be
    // lost, so a file that does not end with them is no archive to add to.
    stream.Seek(size - 1024, YStream::kBegin);
    uint8 tail[1024];
    if (stream.Read(tail, 1024) != 1024) YStream::ThrowReadError();
    for (uint8 b : tail) {
        if (b != 0) Throw(kInvalidArchive, path, YException::kGeneral);
    }
    // Reading the tail moved the position to the end; this sets it back to the first end block.
    stream.Seek(size - 1024, YStream::kBegin);
}

