#pragma once

#include "core/YString.h"
#include "core/YTypes.h"

class YStream;
class YFileStream;

// The 257 bytes of a TAR member header, written as they stand; the rest of
// the 512-byte block is zero padding.
struct YTarHeader {
    char name[100];
    char mode[8];
    char uid[8];
    char gid[8];
    char size[12];
    char mtime[12];
    char checksum[8];
    char type[1];
    char linkName[100];

    // Clears the record and fills every field but the checksum; the time is
    // the current UTC time. A name of more than 100 bytes (in the 8-bit
    // form) or a size beyond 11 octal digits is refused.
    void Init(const YString& memberName, int64 memberSize, bool isFolder, const char* modeText);
    // The unsigned sum of the record with the checksum field as eight blanks,
    // as six octal digits, a 0 byte and a blank.
    void SetChecksum();
};
static_assert(sizeof(YTarHeader) == 257, "TAR header record");

// Writes every folder and file below path as members, then the end blocks.
// Names are relative to path, or to its parent with includeFolderName. When a
// member cannot be written, the stream is put back to where the archive
// began, properly ended, and the error is passed on.
void YTarWriteDirectory(const YString& path, YStream& stream, bool includeFolderName);
// Two blocks of 512 zero bytes.
void YTarWriteEndBlocks(YStream& stream);
// Opens the archive at path so that YTarWriteDirectory adds to it: a missing
// file is created; an existing one must be whole blocks ending with the two
// zero end blocks, which the next member replaces.
void YTarOpenForAppend(const YString& path, YFileStream& stream);
