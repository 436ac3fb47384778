/*
 * Archives a folder by listing its names, checking them all and then writing member after member,
 * followed by the end blocks. A member is a header padded to 512 bytes and, for a file, its data
 * padded likewise. The padding is counted from the stream's own position, so the archive has to
 * begin at a multiple of 512.
 */
#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YList.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"
#include "io/YStream.h"
#include "io/YTarWriter.h"

namespace {

[[noreturn]] void Throw(const char* pattern, const YString& argument, int32 code) {
    throw YException("", YFormat::Create(YTranslate(pattern)).Arg(argument).GetResult(), code);
}

void WriteMember(YStream& stream, const YString& base, const YString& name) {
    const YString full = YFile::JoinPath(base, name);
    const bool isFolder = YFile::IsDirectory(full);
    YFileStream file;
    int64 size = 0;
    if (!isFolder) {
        // Opened before the header is written, so a file that cannot be opened adds no bytes of
        // its own.
        file.Open(full, YFileStream::kRead);
        size = file.GetSize();
    }
    YTarHeader header;
    header.Init(name, size, isFolder, "0100774");
    header.SetChecksum();
    stream.Write(&header, int32(sizeof(header)));
    // The header has 257 bytes, so 255 zero bytes complete its block.
    YStream::PadTo512(stream);
    if (!isFolder) {
        const int64 start = stream.GetPosition();
        // Copies to the end of the file, so one that grew or shrank since GetSize gives another
        // count, and the headers after it would not be where a reader expects them.
        YStreamCopyAll(file, stream);
        // The header has promised exactly size bytes.
        if (stream.GetPosition() - start != size) {
            Throw("File \"{0}\" changed while it was archived.", full, YException::kDataFailure);
        }
        YStream::PadTo512(stream);
        file.Close();
    }
}

}  // namespace

void YTarWriteDirectory(const YString& path, YStream& stream, bool includeFolderName) {
    const YString base = includeFolderName ? YPath::GetParent(path) : path;
    const int64 start = stream.GetPosition();
    try {
        YList<YString> names;
        YFile::GetFileList(true, true, base, path, true, names);
        // Every name is checked before the first member goes out.
        for (int32 i = 0; i < names.count; ++i) {
            YTarHeader probe;
            // Size 0 and the folder flag leave only the name to be refused; a file that is too
            // large is noticed later, in WriteMember.
            probe.Init(names[i], 0, true, "0100774");
        }
        for (int32 i = 0; i < names.count; ++i) WriteMember(stream, base, names[i]);
        YTarWriteEndBlocks(stream);
    } catch (...) {
        // Back to where the archive stood before, ended properly; a stream
        // that cannot go back keeps what was written.
        try {
            stream.Seek(start, YStream::kBegin);
            // Written before Truncate, which cuts at the position: these 1024 bytes stay and
            // leftovers behind them go.
            YTarWriteEndBlocks(stream);
            stream.Truncate();
        } catch (...) {
        }
        // Passes on the first error, not one raised while the stream was put back.
        throw;
    }
}
