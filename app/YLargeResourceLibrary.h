#pragma once

#include <memory>
#include <vector>

#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YFileStream.h"
#include "io/YSizeStream.h"
#include "io/YXmlItem.h"

// A large resource library: many byte entries and an XML index in one file,
//   [entry data][index, plain or compressed]
//   [16-byte MD5 of the plain index][int64 stored index length][uint32 flags]
// all little-endian. Index items that own an entry carry "filestart" (the
// offset of its stored bytes) and "filesize" (its length once inflated).
// Items named "file" ("path" relative to a folder) and "dir" ("path" of a
// folder to create) are what extraction and the standard resolver know.

class YLargeResourceLibrary;

// The stream of one entry: a window over the library's source or over a
// stream that inflates it. A resource read from the shared source puts the
// source back where it left it before every read, so that resources opened
// side by side each read their own entry.
class YLargeResourceLibraryStream : public YSizeStream {
public:
    YLargeResourceLibraryStream() = default;
    ~YLargeResourceLibraryStream() override;

    int32 Read(void* data, int32 count) override;
    void Seek(int64 offset, int32 origin) override;
    // For a stored entry read from a file: the file's descriptor, where the
    // entry's next byte lies in it and how many bytes are left, so that a
    // caller can copy them inside the kernel (then Seek past them). False
    // for a compressed entry or one not read from a file.
    bool StoredRegion(int* fd, int64* offset, int64* left);

private:
    friend class YLargeResourceLibrary;

    void Restore();
    void Remember();

    YFileStream* duplicate_ = nullptr;  // the file stream of this resource alone, owned
    YSizeStream* bounds_ = nullptr;     // keeps an inflater within the entry data, owned
    YStream* source_ = nullptr;         // the stream the entry is read from
    int64 sourcePosition_ = 0;
};

class YLargeResourceLibrary : public YXmlItem {
public:
    enum Flags : uint32 {
        kEntriesCompressed = 1,  // every entry is a compressed stream of its own
        kIndexCompressed = 2,
        kBzip2 = 4,  // bzip2 instead of zlib, for entries and index alike
    };
    // The longest stored index a library may have.
    static constexpr int64 kMaxIndexLength = 2097152;
    // The longest index a compressed one may inflate to.
    static constexpr int64 kMaxInflatedIndex = 64 * 1048576;
    static constexpr int32 kTrailerLength = 28;

    // Gives the bytes to store for an item, or none.
    class ItemResolver {
    public:
        virtual ~ItemResolver() = default;
        // The standard answer: for an item named "file" (not the root), a
        // file stream on folder joined with its "path"; otherwise none. The
        // caller owns the stream.
        virtual YStream* Resolve(const YString& folder, YXmlItem& item);
    };

    YLargeResourceLibrary() = default;
    YLargeResourceLibrary(const YLargeResourceLibrary&) = delete;
    YLargeResourceLibrary& operator=(const YLargeResourceLibrary&) = delete;
    ~YLargeResourceLibrary();

    // Opens the file for reading and loads its index.
    void OpenFile(const YString& path);
    // Loads and checks the index of the library that begins at the stream's
    // first byte; the stream stays the caller's and is read for entries. A
    // failure leaves the library as it was.
    void LoadIndex(YStream& stream);
    bool IsLoaded() const { return source_ != nullptr; }
    bool EntriesCompressed() const { return entriesCompressed_; }
    bool UsesBzip2() const { return useBzip2_; }

    // A new stream at the start of the item's entry; give it back through
    // ReleaseResource. With duplicate, the resource reads a file stream of
    // its own (only for a library opened from a file).
    YLargeResourceLibraryStream* OpenResource(YXmlItem& item, bool duplicate);
    void ReleaseResource(YXmlItem* item, YStream* stream);

    // Creates the folders of the "dir" children, then writes the files of
    // the "file" children, below folder. Paths that are absolute or climb
    // with ".." are refused.
    void Extract(const YString& folder);

    // Writes a library to out: the entries the resolver gives for the items
    // of the definition, in document order, then the definition as index,
    // given "filestart" and "filesize".
    static void Write(const YString& folder, YXmlItem& definition, YStream& out, ItemResolver& resolver,
                      uint32 flags);
    // Writes the loaded library again with other flags; the loaded index
    // keeps its offsets.
    void WriteCopy(YStream& out, uint32 flags);
    // Loads the definition file and writes the library into a new file.
    static void BuildFile(const YString& folder, const YString& definitionPath, const YString& outputPath,
                          ItemResolver& resolver, uint32 flags);

private:
    std::unique_ptr<YFileStream> file_;
    YStream* source_ = nullptr;
    bool entriesCompressed_ = false;
    bool useBzip2_ = false;
    int64 dataEnd_ = 0;  // the entry data ends here
};

// Finds the items of a loaded library by their "id" attribute (without
// regard to case) and opens their entries.
class YResourceIdIndex {
public:
    static constexpr int32 kBuckets = 32;

    YResourceIdIndex() = default;
    YResourceIdIndex(const YResourceIdIndex&) = delete;
    YResourceIdIndex& operator=(const YResourceIdIndex&) = delete;
    ~YResourceIdIndex() { Reset(); }

    // Releases the held resource and forgets everything.
    void Reset();
    // Indexes the children of the index's "resources" item (added when
    // missing) whose names begin with "resource" and that have an "id".
    void BuildFromResources(YLargeResourceLibrary& library);
    // Indexes every item of the whole index that has an "id", the root too.
    void BuildFromTree(YLargeResourceLibrary& library);
    // Opens the entry of the item with that id; the stream stays the
    // index's until the next Find, ReleaseHeld or Reset. Throws "Resource
    // \"{0}\" does not exist." for an unknown id.
    YLargeResourceLibraryStream* Find(const YString& id);
    void ReleaseHeld();
    int32 Count() const { return count_; }

private:
    struct Record {
        YString id;
        YXmlItem* item;
    };
    void Insert(YXmlItem* item);
    void IndexTree(YXmlItem* item);

    YLargeResourceLibrary* library_ = nullptr;
    std::vector<Record> buckets_[kBuckets];
    int32 count_ = 0;
    YLargeResourceLibraryStream* held_ = nullptr;
    YXmlItem* heldItem_ = nullptr;
};
