#pragma once

#include "core/YByteBuffer.h"
#include "core/YList.h"
#include "core/YString.h"
#include "core/YTypes.h"
#include "io/YMemoryStream.h"
#include "io/YXmlItem.h"
#include "io/YZLibStream.h"

// A resource pack: a small XML index and one data block,
//   [uint32 0][uint32 N][uint32 D][N bytes of index, zlib or plain][D bytes]
// all little-endian. The resources are the children of the index root's
// "resources" item whose names begin with "resource"; each names a slice
// ("offset", "size") of the data block, stored plain or, with "compressed"
// not 0, as one zlib stream.

// One resource of a loaded pack.
class YResourceEntry {
public:
    YResourceEntry() = default;
    YResourceEntry(const YResourceEntry&) = delete;
    YResourceEntry& operator=(const YResourceEntry&) = delete;

    // A stream at the start of the resource's data, owned by the entry: the
    // rewound memory stream, or for a compressed entry its inflater,
    // restarted over the memory stream from where that stands.
    YStream& Open();
    // The memory stream rewound, for use of the bytes in place; refused for
    // a compressed entry.
    YMemoryStream& OpenMemory();

    YString id;
    YMemoryStream memory;
    YZLibStream inflater;
    int32 compressed = 0;
    YXmlItem* item = nullptr;
};

// A loaded pack: the item holds the index; the entries and the data block
// (owned, or borrowed from the memory the pack was read from) go with it.
class YResourceLibrary : public YXmlItem {
public:
    YResourceLibrary() = default;
    YResourceLibrary(const YResourceLibrary&) = delete;
    YResourceLibrary& operator=(const YResourceLibrary&) = delete;

    // Deletes the entries, empties the index and lets go of the data block.
    void Clear();
    // Appends an entry for every resource of the index. A resource whose
    // slice does not lie inside the data block is refused.
    void BuildIndex();
    // The first entry whose id equals id without regard to case, its memory
    // stream rewound; throws "Cannot find requested resource ({0})." when
    // there is none.
    YResourceEntry& FindResource(const YString& id);
    // Whether an entry has that id, without regard to case.
    bool Contains(const YString& id) const;
    // A stream at the start of the entry's data, inflated when the entry is
    // compressed: the entry is rewound first, so it may be opened again
    // without a lookup. The stream is the entry's (see YResourceEntry::Open).
    static YStream& OpenEntry(YResourceEntry& entry);
    // The index holds nothing: no child and no attribute.
    bool IsIndexEmpty() const { return ChildCount() == 0 && AttributeCount() == 0; }

    int32 EntryCount() const { return entries_.count; }
    YResourceEntry& Entry(int32 index) { return *entries_[index]; }
    const YByteBuffer& Data() const { return data_; }
    YByteBuffer& Data() { return data_; }

    // Writes a pack built from a definition: every resource item names its
    // file in "filename" (absolute, or relative to folder), which is
    // replaced by "offset" and "size"; an item without "id" is given the
    // next number of a counter kept for the process. The index is stored
    // zlib-compressed.
    static void WritePack(const YString& folder, YXmlItem& definition, YStream& out);
    // Loads the definition file and writes its pack, the files taken from
    // the definition's folder.
    static void BuildPack(const YString& definitionPath, YStream& out);
    // The same into a file, created or replaced; closed also after a failure.
    static void BuildPack(const YString& definitionPath, const YString& outputPath);

private:
    YList<YResourceEntry, YItemType::Owned> entries_;
    YByteBuffer data_;
};

// Reads a pack at the stream's position without copying: the index is
// parsed where it lies and the data block is borrowed, so the stream's bytes
// must outlive the library.
void YLoadResourcePackFromMemory(YResourceLibrary& library, YMemoryStream& stream);
// Reads a pack from any stream, copying the index and the data block.
void YLoadResourcePackFromStream(YResourceLibrary& library, YStream& stream);
// Reads a pack from a file.
void YLoadResourcePackFromFile(YResourceLibrary& library, const YString& path);
