/*
 * Reads and writes packed libraries of byte entries with an XML index at the end, and finds
 * entries by id. Loading goes backwards from the trailer to the index and then to the entries,
 * while writing lays them down front to back. An index must be loaded before entries are opened,
 * extracted or copied. Opened entries share the library's one source stream unless they ask for
 * their own, so each remembers its own position there. The id index keeps plain pointers to the
 * library's items and at most one open entry, and therefore leans on a living, unchanged library.
 */
#include "app/YLargeResourceLibrary.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>

#include "core/YException.h"
#include "core/YFormat.h"
#include "core/YTranslation.h"
#include "crypto/YMD5Stream.h"
#include "io/YBZIPStream.h"
#include "io/YFile.h"
#include "io/YMemoryStream.h"
#include "io/YZLibStream.h"

namespace {

YException Error(const char* message, int32 code) { return YException(YString(), YTranslate(YString(message)), code); }

// The message is translated with its "{0}" still in place and the argument filled in afterwards,
// so the translation lookup sees the constant text.
YException Error(const char* message, const YString& argument, int32 code) {
    return YException(YString(), YFormat::Create(YTranslate(YString(message))).Arg(argument).GetResult(), code);
}

// Treats a short read as an error, which suits fixed fields such as the trailer's length and
// flags.
void ReadExactly(YStream& stream, uint8* bytes, int32 count) {
    if (stream.Read(bytes, count) != count)
        YStream::ThrowReadError();
}

// Runs from the last byte to the first, since the last is the most significant: the bytes 34 12
// (hex) give 12, then 1234.
uint64 LittleEndian(const uint8* bytes, int32 count) {
    uint64 value = 0;
    for (int32 i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// The count may be at most 8, the size of the local array; higher bytes of the value are dropped.
void WriteLittleEndian(YStream& out, uint64 value, int32 count) {
    uint8 bytes[8];
    for (int32 i = 0; i < count; ++i)
        bytes[i] = uint8(value >> (8 * i));
    out.Write(bytes, count);
}

// A compressing (or inflating) stream of the library's kind, quality 100.
YStream* NewCompressionStream(YStream* inner, bool compress, bool bzip2) {
    if (bzip2)
        return new YBZIPStream(inner, compress, 100);
    return new YZLibStream(inner, compress, 100);
}

// The bzip2 flag must be the one the stream was created with, because the casts are unchecked.
void FinishCompression(YStream* stream, bool bzip2) {
    if (bzip2)
        static_cast<YBZIPStream*>(stream)->Finish();
    else
        static_cast<YZLibStream*>(stream)->Finish();
}

// Copies source into out, compressed as the flags say.
void CopyInto(YStream& source, YStream& out, bool compress, bool bzip2) {
    if (!compress) {
        YStreamCopyAll(source, out);
        return;
    }
    // Each call makes a compressor of its own, so every compressed entry can later be inflated
    // from its first byte without the entries before it.
    std::unique_ptr<YStream> compressor(NewCompressionStream(&out, true, bzip2));
    YStreamCopyAll(source, *compressor);
    // Finishing writes out what the compressor still holds. Write measures the stored length from
    // out's position right after this call, so the tail must be there by then.
    FinishCompression(compressor.get(), bzip2);
}

// Hashes the whole buffer wherever the stream's position stands, so callers need not rewind first.
// The result is zeroed beforehand and the copy limited to 16 bytes, which leaves no byte
// undefined.
void Digest(YMemoryStream& text, uint8 digest[16]) {
    YMD5Stream md5(0);
    md5.Write(text.GetBuffer().Data(), text.GetLength());
    md5.Finish();
    YMemoryStream out;
    md5.WriteDigest(out);
    std::memset(digest, 0, 16);
    std::memcpy(digest, out.GetBuffer().Data(), size_t(std::min(out.GetLength(), 16)));
}

// The items of a tree in document order: each item, then its children.
void CollectInOrder(YXmlItem* item, std::vector<YXmlItem*>& out) {
    YVisitInOrder(*item, [&out](YXmlItem& each) { out.push_back(&each); });
}

// Inflates the whole of inflater into out, refusing an index that grows
// beyond kMaxInflatedIndex on the way rather than after.
void InflateIndex(YStream& inflater, YMemoryStream& out) {
    uint8 area[65536];
    int64 total = 0;
    for (;;) {
        const int32 got = inflater.Read(area, int32(sizeof(area)));
        if (got <= 0)
            break;
        total += got;
        // Tested before the block is written, so out never holds more than the limit.
        if (total > YLargeResourceLibrary::kMaxInflatedIndex)
            throw Error("Invalid large resource library format.", 0);
        out.Write(area, got);
        // A block that was not filled is taken as the end of the data, which saves one more read.
        if (got < int32(sizeof(area)))
            break;
    }
}

bool SameName(const YString& name, const char* other) { return YXmlItem::CompareNames(name, YString(other)) == 0; }

// A path inside the target folder: relative, and never climbing out.
void CheckExtractPath(const YString& path) {
    // The empty path is tested first, which keeps path[0] from being read when there is none.
    bool refused = path.Length() == 0 || path[0] == u'/' || path[0] == u'\\' || path[0] == u'~';
    int32 start = 0;
    for (int32 i = 0; i <= path.Length() && !refused; ++i) {
        // The end of the path counts as a separator, so a closing ".." is caught too. In "a/../b"
        // the second part starts at 2 and ends at 4, is two dots long and is refused; names such
        // as "..." or "a..b" pass.
        if (i == path.Length() || path[i] == u'/' || path[i] == u'\\') {
            if (i - start == 2 && path[start] == u'.' && path[start + 1] == u'.')
                refused = true;
            start = i + 1;
        }
    }
    if (refused)
        throw Error("Resource library path \"{0}\" leaves the target folder.", path, 0);
}

}  // namespace

// --- Entry streams ---------------------------------------------------------

YLargeResourceLibraryStream::~YLargeResourceLibraryStream() {
    // The inflater goes before the streams it reads.
    ReleaseTarget();
    // The source itself is not deleted here: it is either the library's stream or the duplicate,
    // which goes last because the bounds read from it.
    delete bounds_;
    delete duplicate_;
}

// Another resource may have moved the shared source since this one last read. The seek is skipped
// when the position still fits, so reading a single entry straight through costs none.
void YLargeResourceLibraryStream::Restore() {
    if (source_ != nullptr && source_->GetPosition() != sourcePosition_)
        source_->Seek(sourcePosition_, kBegin);
}

void YLargeResourceLibraryStream::Remember() {
    if (source_ != nullptr)
        sourcePosition_ = source_->GetPosition();
}

// For a compressed entry the remembered position is where the inflater stopped taking input, not a
// place in the inflated data.
int32 YLargeResourceLibraryStream::Read(void* data, int32 count) {
    Restore();
    const int32 n = YSizeStream::Read(data, count);
    Remember();
    return n;
}

void YLargeResourceLibraryStream::Seek(int64 offset, int32 origin) {
    Restore();
    YSizeStream::Seek(offset, origin);
    Remember();
}

bool YLargeResourceLibraryStream::StoredRegion(int* fd, int64* offset, int64* left) {
    // Bounds exist just for compressed entries, whose stored bytes are not the bytes a caller
    // wants.
    if (bounds_ != nullptr) return false;
    auto* file = dynamic_cast<YFileStream*>(source_);
    // The offset given is the remembered one, not the file's current position, which another
    // resource may have moved.
    if (file == nullptr || file->Handle().Descriptor() < 0) return false;
    *fd = file->Handle().Descriptor();
    *offset = sourcePosition_;
    *left = GetSize() - GetPosition();
    return true;
}

// --- The library -------------------------------------------------------------

YStream* YLargeResourceLibrary::ItemResolver::Resolve(const YString& folder, YXmlItem& item) {
    if (item.Parent() == nullptr || !SameName(item.Name(), "file"))
        return nullptr;
    return new YFileStream(YFile::JoinPath(folder, item.GetRequiredAttribute(YString("path"))), 1);
}

YLargeResourceLibrary::~YLargeResourceLibrary() = default;

void YLargeResourceLibrary::OpenFile(const YString& path) {
    // The new file is loaded while a local owner holds it. If loading throws, it is closed and the
    // old one stays; if not, the swap keeps the stream's address, which source_ already holds, and
    // the old file goes with the local.
    std::unique_ptr<YFileStream> file(new YFileStream(path, 1));
    LoadIndex(*file);
    file_.swap(file);
}

void YLargeResourceLibrary::LoadIndex(YStream& stream) {
    // Everything is read and checked before the library changes.
    stream.Seek(-kTrailerLength, YStream::kEnd);
    uint8 storedDigest[16] = {};
    (void)stream.Read(storedDigest, 16);
    uint8 word[8];
    ReadExactly(stream, word, 8);
    const uint64 length = LittleEndian(word, 8);
    ReadExactly(stream, word, 4);
    const uint32 flags = uint32(LittleEndian(word, 4));
    // The length is compared as unsigned, so a negative stored value counts as huge and is
    // refused. After this check the casts to int32 and the negated seek below cannot overflow.
    if ((length >> 32) != 0 || length > uint64(kMaxIndexLength))
        throw Error("Invalid large resource library format.", 0);
    const bool compressed = (flags & kEntriesCompressed) != 0;
    const bool bzip2 = (flags & kBzip2) != 0;

    // The index ends where the trailer begins, and its start is the end of the entry data. With
    // 1000 bytes and an index of 100, the seek goes to 1000 - 100 - 28 = 872, which becomes
    // dataEnd_.
    stream.Seek(-int64(length) - kTrailerLength, YStream::kEnd);
    const int64 dataEnd = stream.GetPosition();
    // The extra byte keeps the buffer non-empty for a length of 0. A short read is not refused at
    // once; the digest check below judges what arrived.
    std::vector<uint8> bytes(size_t(length) + 1);
    const int32 got = stream.Read(bytes.data(), int32(length));
    YMemoryStream stored;
    if (got > 0)
        stored.Write(bytes.data(), got);
    stored.Seek(0, YStream::kBegin);

    YMemoryStream inflated;
    YMemoryStream* text = &stored;
    if ((flags & kIndexCompressed) != 0) {
        std::unique_ptr<YStream> inflater(NewCompressionStream(&stored, false, bzip2));
        InflateIndex(*inflater, inflated);
        inflated.Seek(0, YStream::kBegin);
        text = &inflated;
    }
    // The digest covers the plain text, so a compressed index must be inflated before it can be
    // checked.
    uint8 digest[16];
    Digest(*text, digest);
    if (std::memcmp(digest, storedDigest, 16) != 0)
        throw Error("Resource library file is corrupt.", 0);

    YXmlItem index;
    text->Seek(0, YStream::kBegin);
    index.Load(*text);

    // Parsing went into a local item, so malformed XML has already thrown by now and the old index
    // is still whole. The stream and flags follow only once the new items are in place.
    Assign(index);
    source_ = &stream;
    entriesCompressed_ = compressed;
    useBzip2_ = bzip2;
    dataEnd_ = dataEnd;
}

YLargeResourceLibraryStream* YLargeResourceLibrary::OpenResource(YXmlItem& item, bool duplicate) {
    if (source_ == nullptr)
        throw Error("Resource library has not been loaded.", YException::kNotInitialized);
    // The size is compared with dataEnd_ - start rather than added to start, which could overflow.
    // With dataEnd_ 872 and start 800, a plain entry may have up to 72 bytes. A compressed one may
    // state more, as its size is the inflated length.
    const int64 start = YString::ToInt64(item.GetRequiredAttribute(YString("filestart")), 10);
    const int64 size = YString::ToInt64(item.GetRequiredAttribute(YString("filesize")), 10);
    // An entry must lie inside the entry data; a compressed one is at least
    // kept from reading beyond it.
    if (start < 0 || size < 0 || start > dataEnd_ || (!entriesCompressed_ && size > dataEnd_ - start))
        throw Error("Resource library entry lies outside the library's data.", YException::kDataFailure);

    std::unique_ptr<YLargeResourceLibraryStream> result(new YLargeResourceLibraryStream);
    YStream* chosen = source_;
    if (duplicate) {
        // The source can differ from file_ when LoadIndex was called on another stream after
        // OpenFile; reopening file_'s path would then read the wrong library.
        if (!file_ || source_ != file_.get())
            throw Error("Cannot duplicate nonfile stream.", 0);
        result->duplicate_ = new YFileStream(file_->Path(), 1);
        chosen = result->duplicate_;
    }
    // Entries read in the order they are stored find the file where the one
    // before ended: no call to the system.
    if (chosen->GetPosition() != start)
        chosen->Seek(start, YStream::kBegin);
    result->source_ = chosen;
    if (!entriesCompressed_) {
        result->Init(chosen, size, true, false);
    } else {
        // The index does not record an entry's compressed length, so the window runs to the end of
        // the entry data and the inflater finds its own end within it.
        result->bounds_ = new YSizeStream;
        result->bounds_->Init(chosen, dataEnd_ - start, false, false);
        YStream* inflater = NewCompressionStream(result->bounds_, false, useBzip2_);
        result->Init(inflater, size, true, true);
    }
    // Without this the remembered position would still be 0, and the first read would seek back to
    // the start of the library.
    result->Remember();
    return result.release();
}

void YLargeResourceLibrary::ReleaseResource(YXmlItem* /*item*/, YStream* stream) { delete stream; }

void YLargeResourceLibrary::Extract(const YString& folder) {
    if (source_ == nullptr)
        throw Error("Resource library has not been loaded.", YException::kNotInitialized);
    // Folders are made in a pass of their own, so a file may come before its "dir" item in the
    // index. Just the direct children of the root are looked at.
    for (int32 i = 0; i < ChildCount(); ++i) {
        YXmlItem* child = Child(i);
        if (!SameName(child->Name(), "dir"))
            continue;
        const YString path = child->GetRequiredAttribute(YString("path"));
        CheckExtractPath(path);
        YFile::CreatePath(YFile::JoinPath(folder, path));
    }
    for (int32 i = 0; i < ChildCount(); ++i) {
        YXmlItem* child = Child(i);
        if (!SameName(child->Name(), "file"))
            continue;
        const YString path = child->GetRequiredAttribute(YString("path"));
        CheckExtractPath(path);
        const YString target = YFile::JoinPath(folder, path);
        YLargeResourceLibraryStream* entry = OpenResource(*child, false);
        // The entry is a plain pointer, so it has to be released on both ways out.
        try {
            YFileStream file(target, 6);
            YStreamCopyAll(*entry, file);
            file.Close();
        } catch (...) {
            ReleaseResource(child, entry);
            throw;
        }
        ReleaseResource(child, entry);
    }
}

void YLargeResourceLibrary::Write(const YString& folder, YXmlItem& definition, YStream& out, ItemResolver& resolver,
                                  uint32 flags) {
    const bool bzip2 = (flags & kBzip2) != 0;
    // Offsets count from here, so the library may be written behind other data in out; to load it,
    // its first byte must again be the stream's first.
    const int64 start = out.GetPosition();
    int64 offset = 0;
    std::vector<YXmlItem*> items;
    CollectInOrder(&definition, items);
    for (YXmlItem* item : items) {
        std::unique_ptr<YStream> entry(resolver.Resolve(folder, *item));
        if (!entry)
            continue;
        CopyInto(*entry, out, (flags & kEntriesCompressed) != 0, bzip2);
        // The size is that of the source stream, before compression, while the offset counts
        // stored bytes. Two entries stored in 40 and 25 bytes get "filestart" 0 and 40, and the
        // index then begins at 65.
        item->SetAttribute(YString("filestart"), YString::FromInt64(offset, 10, 0, u' '));
        item->SetAttribute(YString("filesize"), YString::FromInt64(entry->GetSize(), 10, 0, u' '));
        entry.reset();
        offset = out.GetPosition() - start;
    }
    // The index can be saved only now, when the items carry their offsets and sizes. These
    // attributes stay in the caller's definition.
    YMemoryStream index;
    definition.Save(index, true, YString("utf-8"));
    index.Seek(0, YStream::kBegin);
    CopyInto(index, out, (flags & kIndexCompressed) != 0, bzip2);
    const int64 length = out.GetPosition() - start - offset;
    uint8 digest[16];
    Digest(index, digest);
    // These 16 + 8 + 4 bytes make up kTrailerLength, in the order LoadIndex reads them.
    out.Write(digest, 16);
    WriteLittleEndian(out, uint64(length), 8);
    WriteLittleEndian(out, flags, 4);
}

void YLargeResourceLibrary::WriteCopy(YStream& out, uint32 flags) {
    if (source_ == nullptr)
        throw Error("Resource library has not been loaded.", YException::kNotInitialized);
    // Write changes the attributes of the tree it is given, so it works on a copy and the loaded
    // index keeps describing the loaded data.
    YXmlItem copy;
    copy.Assign(*this);
    std::vector<YXmlItem*> originals, copies;
    CollectInOrder(this, originals);
    CollectInOrder(&copy, copies);
    // Both trees have the same shape and are walked in the same order, so equal positions mean
    // matching items.
    std::unordered_map<YXmlItem*, YXmlItem*> originalOf;
    for (size_t i = 0; i < copies.size(); ++i)
        originalOf[copies[i]] = originals[i];

    // Each item of the copy that has an entry takes its bytes from the same
    // item of the loaded library.
    class CopyResolver : public ItemResolver {
    public:
        CopyResolver(YLargeResourceLibrary& library, std::unordered_map<YXmlItem*, YXmlItem*>& originalOf)
            : library_(library), originalOf_(originalOf) {}
        YStream* Resolve(const YString&, YXmlItem& item) override {
            if (!item.HasAttribute(YString("filestart")) || !item.HasAttribute(YString("filesize")))
                return nullptr;
            // Opens by the original item, whose offsets belong to the loaded library. The stream
            // passes to Write, which deletes it after copying.
            return library_.OpenResource(*originalOf_.at(&item), false);
        }

    private:
        YLargeResourceLibrary& library_;
        std::unordered_map<YXmlItem*, YXmlItem*>& originalOf_;
    } resolver(*this, originalOf);
    Write(YString(), copy, out, resolver, flags);
}

void YLargeResourceLibrary::BuildFile(const YString& folder, const YString& definitionPath,
                                      const YString& outputPath, ItemResolver& resolver, uint32 flags) {
    // The definition is loaded before the output is opened, so a definition that fails to load
    // leaves an existing output file untouched.
    YXmlItem definition;
    definition.LoadFile(definitionPath);
    YFileStream out(outputPath, 6);
    try {
        Write(folder, definition, out, resolver, flags);
    } catch (...) {
        out.Close();
        throw;
    }
    out.Close();
}

// --- Lookup by id --------------------------------------------------------------

void YResourceIdIndex::ReleaseHeld() {
    // A held stream goes back through the library, which must therefore outlive it. Clearing both
    // pointers afterwards makes a second call harmless.
    if (held_ != nullptr && library_ != nullptr)
        library_->ReleaseResource(heldItem_, held_);
    else
        delete held_;
    held_ = nullptr;
    heldItem_ = nullptr;
}

void YResourceIdIndex::Reset() {
    // Must come before library_ is cleared, because releasing goes through it.
    ReleaseHeld();
    for (std::vector<Record>& bucket : buckets_)
        bucket.clear();
    count_ = 0;
    library_ = nullptr;
}

void YResourceIdIndex::Insert(YXmlItem* item) {
    const YString id = item->GetAttribute(YString("id"), YString());
    // Masking with 31 gives one of the 32 buckets, so a hash of 70 lands in bucket 6. kBuckets and
    // this mask, here and in Find, must change together.
    std::vector<Record>& bucket = buckets_[YString::HashNoCase(id) & 31];
    // Keeps the bucket sorted for the binary search in Find. An id equal to one already there goes
    // before it, so of duplicates the one inserted last is found; both are counted.
    auto at = std::lower_bound(bucket.begin(), bucket.end(), id, [](const Record& r, const YString& key) {
        return YString::CompareNoCase(r.id, 0, key, 0, 0x7FFFFFFF) < 0;
    });
    bucket.insert(at, Record{id, item});
    ++count_;
}

void YResourceIdIndex::BuildFromResources(YLargeResourceLibrary& library) {
    Reset();
    library_ = &library;
    YXmlItem* resources = library.GetOrAddSubItem(YString("resources"));
    for (int32 i = 0; i < resources->ChildCount(); ++i) {
        YXmlItem* child = resources->Child(i);
        if (YXmlItem::HasPrefix(child->Name(), YString("resource")) && child->HasAttribute(YString("id")))
            Insert(child);
    }
}

void YResourceIdIndex::IndexTree(YXmlItem* item) {
    YVisitInOrder(*item, [this](YXmlItem& each) {
        if (each.HasAttribute(YString("id")))
            Insert(&each);
    });
}

void YResourceIdIndex::BuildFromTree(YLargeResourceLibrary& library) {
    Reset();
    library_ = &library;
    IndexTree(&library);
}

YLargeResourceLibraryStream* YResourceIdIndex::Find(const YString& id) {
    // Done before the search, so the stream from the previous Find is gone even when this id turns
    // out to be unknown.
    ReleaseHeld();
    std::vector<Record>& bucket = buckets_[YString::HashNoCase(id) & 31];
    // The comparison must order ids exactly as Insert does, or the binary search would miss them.
    auto at = std::lower_bound(bucket.begin(), bucket.end(), id, [](const Record& r, const YString& key) {
        return YString::CompareNoCase(r.id, 0, key, 0, 0x7FFFFFFF) < 0;
    });
    // The search gives the first id not less than the wanted one, which may be a different id or
    // the bucket's end; the end is tested before the record is touched.
    if (at == bucket.end() || YString::CompareNoCase(at->id, 0, id, 0, 0x7FFFFFFF) != 0 || library_ == nullptr)
        throw Error("Resource \"{0}\" does not exist.", id, 0);
    held_ = library_->OpenResource(*at->item, false);
    heldItem_ = at->item;
    return held_;
}
