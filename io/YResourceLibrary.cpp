/*
 * Builds resource packs and loads them back. Building appends each file to one memory block, notes
 * its slice in the XML index, and writes header, index and data in that order. Loading reads the
 * header, parses the index into the library item, fills the data block and only then calls
 * BuildIndex, which makes entries that point into that block. Entries therefore depend on both the
 * index and the data, and a failed load clears all three. Lookups hand out streams owned by the
 * entries, so two users of one entry share a position.
 */
#include "io/YResourceLibrary.h"

#include <atomic>
#include <cstring>
#include <limits>
#include <vector>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "io/YFile.h"
#include "io/YFileStream.h"
#include "io/YPath.h"

namespace {

uint32 ReadWord(YStream& stream) {
    uint8 b[4];
    // The word must arrive in a single Read; fewer than 4 bytes counts as a read error.
    if (stream.Read(b, 4) != 4)
        YStream::ThrowReadError();
    return uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
}

void WriteWord(YStream& stream, uint32 value) {
    const uint8 b[4] = {uint8(value), uint8(value >> 8), uint8(value >> 16), uint8(value >> 24)};
    stream.Write(b, 4);
}

// A length field of the header: more than a stream can hold is missing data.
int32 LengthOf(uint32 word) {
    // 0x7FFFFFFF is the largest length accepted; a greater one would turn negative in the int32
    // the callers calculate with.
    if (word > uint32(std::numeric_limits<int32>::max()))
        YStream::ThrowReadError();
    return int32(word);
}

// Reads length bytes into buffer, which grows with what has arrived: a
// header's length is not trusted for an allocation before the data is there.
void ReadGrowing(YStream& stream, YByteBuffer& buffer, int32 length) {
    buffer.Resize(0);
    int32 done = 0;
    while (done < length) {
        // The buffer starts at 1 MiB and then at most doubles: a length of 5 MiB is read up to 1,
        // 2, 4 and 5 MiB. Comparing the remainder with room before adding keeps done + room from
        // passing length, and so from overflowing.
        const int32 room = done < (1 << 20) ? (1 << 20) : done;
        const int32 target = length - done < room ? length : done + room;
        buffer.Resize(target);
        while (done < target) {
            const int32 n = stream.Read(buffer.Data() + done, target - done);
            if (n <= 0)
                YStream::ThrowReadError();
            done += n;
        }
    }
}

// Shared by all packs built in the process, and atomic so that builds on several threads draw
// different numbers. It is not compared with ids already present in a definition.
std::atomic<int32> gNextResourceId{0};

}  // namespace

YStream& YResourceEntry::Open() {
    if (compressed != 0) {
        // The inflater reads from wherever memory stands, so a caller must have rewound memory
        // first, as FindResource and OpenEntry do.
        inflater.Init(&memory, false, 100);
        return inflater;
    }
    memory.Seek(0, YStream::kBegin);
    return memory;
}

YMemoryStream& YResourceEntry::OpenMemory() {
    if (compressed != 0)
        throw YException(YString(), YTranslate("Attempt to attach compressed resource using memory-stream."), 0);
    memory.Seek(0, YStream::kBegin);
    return memory;
}

void YResourceLibrary::Clear() {
    // Entries go first because they point into both the index items and the data block released
    // after them.
    entries_.Clear();
    YXmlItem::Clear();
    data_ = YByteBuffer();
}

// The data block must be filled before this runs and must not be resized afterwards, since entries
// keep pointers into it. Entries are appended without clearing, so a second call would list each
// resource twice; the loaders call Clear beforehand.
void YResourceLibrary::BuildIndex() {
    YXmlItem* resources = GetOrAddSubItem(YString("resources"));
    for (int32 i = 0; i < resources->ChildCount(); ++i) {
        YXmlItem* child = resources->Child(i);
        if (!HasPrefix(child->Name(), YString("resource")))
            continue;
        // Until it is added to entries_ the entry belongs to nobody, so the catch below has to
        // delete it when an attribute is missing or the slice is refused.
        YResourceEntry* entry = new YResourceEntry;
        try {
            entry->id = child->GetRequiredAttribute(YString("id"));
            entry->item = child;
            entry->compressed = int32(YString::ToInt64(child->GetAttribute(YString("compressed"), YString("0")), 10));
            const int64 size = YString::ToInt64(child->GetRequiredAttribute(YString("size")), 10);
            const int64 offset = YString::ToInt64(child->GetRequiredAttribute(YString("offset")), 10);
            // A slice outside the data block would read memory that is not the pack's.
            if (offset < 0 || size < 0 || offset > data_.Size() || size > data_.Size() - offset) {
                throw YException(YString(),
                                 YFormat::Create(YTranslate("Resource \"{0}\" lies outside the data of its pack."))
                                     .Arg(entry->id)
                                     .GetResult(),
                                 YException::kDataFailure);
            }
            // An empty resource stays in the list with nothing attached to its memory stream.
            if (size > 0)
                entry->memory.AttachExternal(data_.Data() + offset, int32(size));
        } catch (...) {
            delete entry;
            throw;
        }
        entries_.Add(entry);
    }
}

YResourceEntry& YResourceLibrary::FindResource(const YString& id) {
    for (int32 i = 0; i < entries_.count; ++i) {
        YResourceEntry& entry = *entries_[i];
        // Lengths are compared as well, so that "log" does not match "logo". Among duplicate ids
        // the earliest in the index wins.
        if (entry.id.Length() == id.Length() && YString::CompareNoCase(entry.id, 0, id, 0, id.Length()) == 0) {
            entry.memory.Seek(0, YStream::kBegin);
            return entry;
        }
    }
    throw YException(YString(),
                     YFormat::Create(YTranslate("Cannot find requested resource ({0}).")).Arg(id).GetResult(), 0);
}

YStream& YResourceLibrary::OpenEntry(YResourceEntry& entry) {
    // Open rewinds a plain entry itself but not a compressed one; without this, opening a
    // compressed entry again would start inflating where the last reader stopped.
    entry.memory.Seek(0, YStream::kBegin);
    return entry.Open();
}

bool YResourceLibrary::Contains(const YString& id) const {
    for (int32 i = 0; i < entries_.count; ++i) {
        const YString& name = entries_[i]->id;
        // The same test as in FindResource, but no stream is moved.
        if (name.Length() == id.Length() && YString::CompareNoCase(name, 0, id, 0, id.Length()) == 0)
            return true;
    }
    return false;
}

// The definition is changed in place: it loses its "filename" attributes and becomes the index
// that is stored, so it cannot be passed in again to build a second pack.
void YResourceLibrary::WritePack(const YString& folder, YXmlItem& definition, YStream& out) {
    YMemoryStream data;
    YXmlItem* resources = definition.GetOrAddSubItem(YString("resources"));
    for (int32 i = 0; i < resources->ChildCount(); ++i) {
        YXmlItem* child = resources->Child(i);
        if (!HasPrefix(child->Name(), YString("resource")))
            continue;
        const YString fileName = child->GetRequiredAttribute(YString("filename"));
        child->RemoveAttribute(YString("filename"));
        const int64 compressed = YString::ToInt64(child->GetAttribute(YString("compressed"), YString("0")), 10);
        const YString path = YPath::IsAbsolute(fileName) ? fileName : YFile::JoinPath(folder, fileName);
        if (!child->HasAttribute(YString("id")))
            child->SetAttribute(YString("id"), YString::FromInt64(gNextResourceId++, 10, 0, u' '));
        // Files are laid end to end with no padding: plain files of 300 and 50 bytes get offsets 0
        // and 300.
        const int64 offset = data.GetPosition();
        child->SetAttribute(YString("offset"), YString::FromInt64(offset, 10, 0, u' '));
        YFileStream file(path, 1);
        if (compressed != 0) {
            YZLibStream deflater(&data, true, 100);
            YStreamCopyAll(file, deflater);
            // Finish must come before the size is taken below, because the deflater may still hold
            // output that belongs to this slice.
            deflater.Finish();
        } else {
            YStreamCopyAll(file, data);
        }
        // This is the stored size, so for a compressed resource it counts the deflated bytes, not
        // those of the file.
        child->SetAttribute(YString("size"), YString::FromInt64(data.GetPosition() - offset, 10, 0, u' '));
        file.Close();
    }
    YMemoryStream index;
    // The index can be saved only after the loop has set every offset and size. Its own length is
    // then known for the header: with 200 bytes of index, a resource at offset 0 begins at byte 12
    // + 200 = 212 of the pack.
    definition.SaveCompressed(index, YString("utf-8"));
    WriteWord(out, 0);
    WriteWord(out, uint32(index.GetLength()));
    WriteWord(out, uint32(data.GetLength()));
    index.Seek(0, YStream::kBegin);
    data.Seek(0, YStream::kBegin);
    YStreamCopyAll(index, out);
    YStreamCopyAll(data, out);
}

void YResourceLibrary::BuildPack(const YString& definitionPath, YStream& out) {
    YXmlItem definition;
    definition.LoadFile(definitionPath);
    WritePack(YPath::GetParent(definitionPath), definition, out);
}

void YResourceLibrary::BuildPack(const YString& definitionPath, const YString& outputPath) {
    // The pack is complete before the output file is touched, so a failure
    // leaves an earlier file as it was.
    YMemoryStream pack;
    BuildPack(definitionPath, pack);
    // Writing left the position at the end, and the copy starts from the current position.
    pack.Seek(0, YStream::kBegin);
    YFileStream file(outputPath, 6);
    try {
        YStreamCopyAll(pack, file);
    } catch (...) {
        file.Close();
        throw;
    }
    file.Close();
}

void YLoadResourcePackFromMemory(YResourceLibrary& library, YMemoryStream& stream) {
    library.Clear();
    try {
        (void)ReadWord(stream);
        const int32 indexLength = LengthOf(ReadWord(stream));
        const int32 dataLength = LengthOf(ReadWord(stream));
        // Both blocks are used in place: they must lie inside the stream.
        if (indexLength > stream.GetLength() - int32(stream.GetPosition()))
            YStream::ThrowReadError();
        YMemoryStream stored;
        if (indexLength > 0)
            stored.AttachExternal(const_cast<uint8*>(stream.GetData()), indexLength);
        library.LoadCompressed(stored);
        stored.Detach();
        // Parsing moved only stored, so the outer stream still stands at the index and has to be
        // stepped over it to reach the data.
        stream.Seek(indexLength, YStream::kCurrent);
        if (dataLength > stream.GetLength() - int32(stream.GetPosition()))
            YStream::ThrowReadError();
        if (dataLength > 0)
            library.Data().Attach(const_cast<uint8*>(stream.GetData()), dataLength);
        // Comes last because each slice is checked against the size of the data block.
        library.BuildIndex();
    } catch (...) {
        // Leaves an empty library rather than an index whose data or entries are incomplete.
        library.Clear();
        throw;
    }
}

void YLoadResourcePackFromStream(YResourceLibrary& library, YStream& stream) {
    library.Clear();
    try {
        (void)ReadWord(stream);
        const int32 indexLength = LengthOf(ReadWord(stream));
        const int32 dataLength = LengthOf(ReadWord(stream));
        // A damaged header must not make us allocate what the pack does not
        // hold: both blocks are checked against what is left of a stream
        // that knows its size, and read in growing pieces from any other.
        const int64 left = YStream::BytesLeft(stream);
        // Subtracting avoids an int32 overflow in the sum of the lengths. With 1000 bytes left and
        // an index of 400, a data length of 700 is refused, being over 600.
        if (left >= 0 && (indexLength > left || dataLength > left - indexLength))
            YStream::ThrowReadError();
        // Needed only while the index is parsed; the data block, in contrast, is read straight
        // into the library's own buffer.
        YByteBuffer index;
        ReadGrowing(stream, index, indexLength);
        YMemoryStream stored;
        if (indexLength > 0)
            stored.AttachExternal(index.Data(), indexLength);
        library.LoadCompressed(stored);
        stored.Detach();
        ReadGrowing(stream, library.Data(), dataLength);
        library.BuildIndex();
    } catch (...) {
        library.Clear();
        throw;
    }
}

void YLoadResourcePackFromFile(YResourceLibrary& library, const YString& path) {
    YFileStream file(path, 1);
    // The library holds copies of everything it needs, so the file can be closed straight after.
    YLoadResourcePackFromStream(library, file);
    file.Close();
}
